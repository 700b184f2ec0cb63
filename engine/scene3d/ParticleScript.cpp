// The 3D particle script: our small text format of emitters (see engine/scene3d/README.md), and its reader.
#include "engine/scene3d/ParticleScript.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/TextParse.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>

namespace hop {

namespace {

// Parses particle script text line by line into emitter descriptions, and samples their colour and
// size keys over a particle's life. The cache looks up a resolved path first and on a miss loads
// the file, whose text goes through one Reader that stops at the first bad line. The Reader keeps
// a pointer to the open emitter between lines, so its finish step must follow the last line: it
// rejects an unclosed emitter and sorts the keys that the sampling functions need in time order.
// Parse errors come back as text, and the file loader logs them.
constexpr size_t kMaxScriptBytes = 1u << 20;
constexpr float kMaxMagnitude = 1e6f;  // positions, speeds and times beyond this are refused

// Splits on any whitespace, so tabs and a trailing carriage return vanish, and a name can never
// contain a space.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Holds references to the caller's script and error text, so both must outlive it. A failed line
// leaves in the script whatever was read before it.
class Reader {
public:
    Reader(ParticleScript& script, std::string& error) : m_script(script), m_error(error) {}

    bool readLine(int number, const std::string& raw) {
        m_line = number;
        // With no '#', find gives npos and substr keeps the whole line. A '#' inside a name also
        // starts a comment.
        std::string line = raw.substr(0, raw.find('#'));
        std::vector<std::string> w = words(line);
        if (w.empty()) return true;
        const std::string& key = w[0];
        // Accepted anywhere, even inside an emitter; a later system line replaces the name.
        if (key == "system") {
            if (w.size() != 2) return fail("system takes one name");
            m_script.name = w[1];
            return true;
        }
        if (key == "emitter") {
            if (m_emitter) return fail("emitter inside an emitter (missing 'end')");
            if (w.size() != 2) return fail("emitter takes one name");
            if (int(m_script.emitters.size()) >= ParticleScript::kMaxEmitters) return fail("too many emitters");
            m_script.emitters.emplace_back();
            // This pointer into the vector stays good because another emitter can be added only
            // after 'end' has cleared it; growing the vector while it is set could leave it
            // dangling.
            m_emitter = &m_script.emitters.back();
            m_emitter->name = w[1];
            return true;
        }
        if (key == "end") {
            if (!m_emitter) return fail("'end' without an emitter");
            if (w.size() != 1) return fail("'end' takes nothing");
            m_emitter = nullptr;
            return true;
        }
        if (!m_emitter) return fail("'" + key + "' outside an emitter");
        return readEmitterKey(key, w);
    }

    // Runs once after the last line, for checks that need the whole script. Its errors carry the
    // number of the last line read, or 0 for empty text.
    bool finish() {
        if (m_emitter) return fail("emitter '" + m_emitter->name + "' has no 'end'");
        if (m_script.emitters.empty()) return fail("no emitter");
        for (ParticleEmitterDesc& e : m_script.emitters) {
            auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
            // Keys may be written in any order. The stable sort keeps keys of equal time in file
            // order, so two colours at 0.5 make a sudden step: the first is reached at 0.5 and the
            // second is blended from just after it.
            std::stable_sort(e.colours.begin(), e.colours.end(), byTime);
            std::stable_sort(e.sizes.begin(), e.sizes.end(), byTime);
            // Waits until here because quota and burst may come in either order. A quota of 100
            // with a burst of 250 becomes 250, still within kMaxQuota since both were checked
            // against it.
            if (e.burst > e.quota) e.quota = e.burst;
        }
        return true;
    }

private:
    // Always returns false, so a caller can record the error and give up in one statement.
    bool fail(const std::string& what) {
        m_error = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }

    bool number(const std::string& text, float& out) {
        // The isfinite test is needed for NaN, which compares false with everything and would slip
        // past the magnitude test.
        if (!parseWholeNumber(text, out) || !std::isfinite(out) || std::fabs(out) > kMaxMagnitude) {
            return fail("bad number '" + text + "'");
        }
        return true;
    }
    // Goes through float, which holds every whole number up to the limits used here exactly. "12"
    // passes, while "2.5" and "-1" are refused.
    bool count(const std::string& text, int limit, int& out) {
        float v = 0;
        if (!number(text, v)) return false;
        if (v < 0 || v > float(limit) || v != std::floor(v)) return fail("count out of 0.." + std::to_string(limit));
        out = int(v);
        return true;
    }
    /// Reads words [first, first + n) as numbers.
    bool numbers(const std::vector<std::string>& w, size_t first, size_t n, float* out) {
        // The match is exact, so extra words fail too: velocity needs 4 words, the key and three
        // numbers.
        if (w.size() != first + n) return fail("'" + w[0] + "' takes " + std::to_string(n) + " numbers");
        for (size_t i = 0; i < n; ++i) {
            if (!number(w[first + i], out[i])) return false;
        }
        return true;
    }
    // One number stands for both ends: "life 2" gives 2 and 2, "life 1 3" gives 1 and 3. The
    // outputs are written only once both values have passed.
    bool range(const std::vector<std::string>& w, float& lo, float& hi) {
        float v[2];
        if (w.size() == 2) {
            if (!number(w[1], v[0])) return false;
            v[1] = v[0];
        } else if (!numbers(w, 1, 2, v)) {
            return false;
        }
        if (v[0] < 0 || v[1] < v[0]) return fail("'" + w[0] + "' needs 0 <= min <= max");
        lo = v[0];
        hi = v[1];
        return true;
    }

    // Repeating a key overwrites its earlier value, except palette, colour and size, which add an
    // entry each time up to kMaxKeys.
    bool readEmitterKey(const std::string& key, const std::vector<std::string>& w) {
        ParticleEmitterDesc& e = *m_emitter;
        // Five is the longest list read here: a colour key's time plus its four channels.
        float v[5];
        if (key == "texture") {
            if (w.size() != 2) return fail("texture takes one file name");
            // Refuses two dots anywhere in the name, so "a..b.png" fails as well.
            if (w[1].find("..") != std::string::npos) return fail("texture name may not climb folders");
            e.texture = w[1];
        } else if (key == "blend") {
            if (w.size() != 2 || (w[1] != "additive" && w[1] != "alpha")) return fail("blend is additive or alpha");
            e.blend = w[1] == "additive" ? ParticleEmitterDesc::Blend::Additive : ParticleEmitterDesc::Blend::Alpha;
        } else if (key == "quota") {
            if (w.size() != 2) return fail("quota takes one count");
            if (!count(w[1], ParticleScript::kMaxQuota, e.quota)) return false;
        } else if (key == "burst") {
            if (w.size() != 2) return fail("burst takes one count");
            if (!count(w[1], ParticleScript::kMaxQuota, e.burst)) return false;
        } else if (key == "rate") {
            if (!numbers(w, 1, 1, v)) return false;
            if (v[0] < 0 || v[0] > ParticleScript::kMaxRate) return fail("rate out of range");
            e.rate = v[0];
        } else if (key == "duration") {
            if (!numbers(w, 1, 1, v)) return false;
            // No sign check, since a negative duration means endless emission.
            e.duration = v[0];
        } else if (key == "delay") {
            if (!numbers(w, 1, 1, v)) return false;
            if (v[0] < 0) return fail("delay may not be negative");
            e.delay = v[0];
        } else if (key == "shape") {
            if (w.size() == 2 && w[1] == "point") {
                e.shape = ParticleEmitterDesc::Shape::Point;
            } else if (w.size() == 3 && w[1] == "sphere") {
                if (!number(w[2], v[0])) return false;
                if (v[0] < 0) return fail("sphere radius may not be negative");
                e.shape = ParticleEmitterDesc::Shape::Sphere;
                e.radius = v[0];
            } else {
                return fail("shape is 'point' or 'sphere RADIUS'");
            }
        } else if (key == "life") {
            if (!range(w, e.lifeMin, e.lifeMax)) return false;
            if (e.lifeMax <= 0) return fail("life must be above 0");
        } else if (key == "speed") {
            if (!range(w, e.speedMin, e.speedMax)) return false;
        } else if (key == "velocity" || key == "gravity") {
            if (!numbers(w, 1, 3, v)) return false;
            (key == "velocity" ? e.velocity : e.gravity) = Vec3(v[0], v[1], v[2]);
        } else if (key == "drag") {
            if (!numbers(w, 1, 1, v)) return false;
            if (v[0] < 0) return fail("drag may not be negative");
            e.drag = v[0];
        } else if (key == "palette") {
            if (!numbers(w, 1, 3, v)) return false;
            if (int(e.palette.size()) >= ParticleScript::kMaxKeys) return fail("too many palette colours");
            // Palette lines give no alpha; it is fixed at 1.
            e.palette.push_back(Color4F(v[0], v[1], v[2], 1.0f));
        } else if (key == "colour") {
            if (!numbers(w, 1, 5, v)) return false;
            if (v[0] < 0 || v[0] > 1) return fail("colour time is 0..1");
            if (int(e.colours.size()) >= ParticleScript::kMaxKeys) return fail("too many colour keys");
            e.colours.push_back({v[0], Color4F(v[1], v[2], v[3], v[4])});
        } else if (key == "size") {
            if (!numbers(w, 1, 2, v)) return false;
            if (v[0] < 0 || v[0] > 1 || v[1] < 0) return fail("size takes a time 0..1 and a size >= 0");
            if (int(e.sizes.size()) >= ParticleScript::kMaxKeys) return fail("too many size keys");
            e.sizes.push_back({v[0], v[1]});
        } else {
            return fail("unknown key '" + key + "'");
        }
        return true;
    }

    ParticleScript& m_script;
    std::string& m_error;
    ParticleEmitterDesc* m_emitter = nullptr;  // the emitter being read, in m_script
    int m_line = 0;
};

// Expects keys sorted by time, which finish ensures for parsed scripts; a description filled in by
// code must sort its own. Times before the first key or after the last take that key's value. With
// sizes 1 at 0.2 and 3 at 0.6, t = 0.3 gives k = 0.1 / 0.4 = 0.25 and a size of 1 * 0.75 + 3 *
// 0.25 = 1.5.
template <typename Key, typename Value, typename Get>
Value interpolate(const std::vector<Key>& keys, float t, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            float k = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
            return get(keys[i - 1]) * (1.0f - k) + get(keys[i]) * k;
        }
    }
    return get(keys.back());
}

}  // namespace

Color4F ParticleEmitterDesc::colourAt(float t) const {
    Vec4 c = interpolate(colours, t, Vec4(1.0f), [](const ColourKey& k) { return k.colour.toVec4(); });
    return Color4F(c.r, c.g, c.b, c.a);
}

float ParticleEmitterDesc::sizeAt(float t) const {
    return interpolate(sizes, t, 1.0f, [](const SizeKey& k) { return k.size; });
}

bool parseParticleScript(const std::string& text, ParticleScript& out, std::string& error) {
    // Clears what a reused script held, since the reader only appends emitters.
    out = ParticleScript();
    if (text.size() > kMaxScriptBytes) {
        error = "script larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    Reader reader(out, error);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        if (!reader.readLine(++number, line)) return false;
    }
    return reader.finish();
}

bool loadParticleScript(const std::string& file, ParticleScript& out, std::string* fullPath) {
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(file)) {
        logWarning("ParticleScript: cannot read [%s]: no such file", file.c_str());
        return false;
    }
    // The full path is reported to the caller only after a successful parse, while the script may
    // be partly filled on failure.
    std::string path = files.fullPathForName(file);
    std::string text;
    if (!files.readText(path, text)) {
        logWarning("ParticleScript: cannot read [%s]: unreadable file", file.c_str());
        return false;
    }
    std::string error;
    if (!parseParticleScript(text, out, error)) {
        logWarning("ParticleScript: cannot read [%s]: %s", file.c_str(), error.c_str());
        return false;
    }
    if (fullPath) *fullPath = path;
    return true;
}

namespace {
// Built on the first call, so it is ready even if used during static initialisation.
std::unordered_map<std::string, ParticleScript>& scriptCache() {
    static std::unordered_map<std::string, ParticleScript> cache;
    return cache;
}
}  // namespace

const ParticleScript* getCachedParticleScript(const std::string& file, std::string* fullPath) {
    FileUtils& files = FileUtils::getInstance();
    // Keyed by full path, so two names that resolve to one file share an entry. A missing file
    // leaves the path empty, skips the lookup and lets the loader log the failure.
    const std::string path = files.isFileExist(file) ? files.fullPathForName(file) : std::string();
    if (!path.empty()) {
        auto it = scriptCache().find(path);
        if (it != scriptCache().end()) {
            if (fullPath) *fullPath = path;
            return &it->second;
        }
    }
    ParticleScript script;
    std::string loadedFrom;
    if (!loadParticleScript(file, script, &loadedFrom)) return nullptr;
    if (fullPath) *fullPath = loadedFrom;
    // The returned pointer survives later insertions, because an unordered_map does not move its
    // elements when it grows.
    return &scriptCache().insert_or_assign(loadedFrom, std::move(script)).first->second;
}

// Invalidates every pointer getCachedParticleScript has handed out, so nothing may still be using
// one.
void clearParticleScriptCache() { scriptCache().clear(); }

}  // namespace hop
