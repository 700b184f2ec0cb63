// A 3D particle system from a particle script: emitters of camera-facing billboards in world space.
#include "engine/scene3d/ParticleSystem3D.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hop {

namespace {

// A round glow (alpha falls with the square of the distance), for emitters without a texture.
Texture2D* glowTexture() {
    // Built on the first call and kept by this static reference, so the raw pointer handed out
    // stays valid and every emitter without a texture shares one image.
    static RefPtr<Texture2D> glow;
    if (!glow) {
        const int size = 32;
        Image image;
        image.initFilled(size, size, 255, 255, 255, 0);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Pixel centres are mapped to -1..1 across the image: x = 0 gives -0.969 and x =
                // 16 gives 0.031.
                float dx = (x + 0.5f) / size * 2.0f - 1.0f, dy = (y + 0.5f) / size * 2.0f - 1.0f;
                // Outside the circle d would pass 1 (about 1.88 in a corner) and make the alpha
                // negative, which does not fit a byte; capped at 1, the corners become fully
                // transparent.
                float d = std::min(1.0f, dx * dx + dy * dy);
                image.getPixels()[size_t(y * size + x) * 4 + 3] = uint8_t((1.0f - d) * 255.0f);
            }
        }
        glow = RefPtr<Texture2D>(Texture2D::createWithImage(image, true));
    }
    return glow.get();
}

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.txt" gives
// "fx/". A path without a slash gives an empty string, which initWithScript() takes as no
// directory to look in.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

ParticleSystem3D* ParticleSystem3D::create(const std::string& scriptFile) {
    std::string path;
    const ParticleScript* script = getCachedParticleScript(scriptFile, &path);
    if (!script) return nullptr;
    return createWithScript(*script, directoryOf(path));
}

ParticleSystem3D* ParticleSystem3D::createWithScript(const ParticleScript& script, const std::string& directory) {
    return createAutoreleased(new ParticleSystem3D(), [&](ParticleSystem3D* p) {
        return p->init() && p->initWithScript(script, directory);
    });
}

bool ParticleSystem3D::initWithScript(const ParticleScript& script, const std::string& directory) {
    // The system keeps its own copy, because each emitter's desc points into it. Changing the size
    // of m_script.emitters after this would leave those pointers dangling.
    m_script = script;
    m_programState = ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite));
    m_emitters.resize(m_script.emitters.size());
    for (size_t i = 0; i < m_emitters.size(); ++i) {
        Emitter& e = m_emitters[i];
        e.desc = &m_script.emitters[i];
        // Room for the most particles alive at once, taken now: a system that is running or being
        // drawn never allocates.
        e.particles.reserve(static_cast<size_t>(e.desc->quota));
        e.quads.reserve(static_cast<size_t>(e.desc->quota));
        const std::string& name = e.desc->texture;
        Texture2D* texture = nullptr;
        if (!name.empty()) {
            FileUtils& files = FileUtils::getInstance();
            std::string beside = directory + name;
            // A texture beside the script wins over one of the same name found by the plain name.
            if (!directory.empty() && files.isFileExist(beside)) {
                texture = TextureCache::getInstance().addImage(beside);
            } else if (files.isFileExist(name)) {
                texture = TextureCache::getInstance().addImage(name);
            }
        }
        // Reached with null when the emitter names no texture, when no file was found or when
        // loading failed. Only a named texture is worth a warning.
        if (!texture) {
            if (!name.empty()) logWarning("ParticleSystem3D: no texture [%s]; drawing glows", name.c_str());
            texture = glowTexture();
        }
        e.texture = RefPtr<Texture2D>(texture);
    }
    // Scheduled while still stopped: update() returns at once until start() sets m_started.
    scheduleUpdate();
    return true;
}

// ---- Running -----------------------------------------------------------------------------------------

void ParticleSystem3D::start() {
    m_started = true;
    m_emitting = true;
    // A restart drops the particles still alive. clear() keeps the reserved capacity, so emitting
    // again does not allocate.
    for (Emitter& e : m_emitters) {
        e.particles.clear();
        e.clock = 0.0f;
        e.pending = 0.0f;
        e.burstDone = false;
    }
    update(0.0f);  // bursts without delay come out now
}

// Only emission ends here. update() goes on ageing the live particles and removes the node, if
// asked to, once the last one has died.
void ParticleSystem3D::stop() { m_emitting = false; }

size_t ParticleSystem3D::getParticleCount() const {
    size_t n = 0;
    for (const Emitter& e : m_emitters) n += e.particles.size();
    return n;
}

float ParticleSystem3D::uniform(float lo, float hi) {
    return lo + (hi - lo) * std::uniform_real_distribution<float>(0.0f, 1.0f)(m_random);
}

Vec3 ParticleSystem3D::randomDirection() {
    // Uniform on the sphere: z uniform in [-1, 1], angle uniform around it.
    float z = uniform(-1.0f, 1.0f), a = uniform(0.0f, 6.2831853f);
    // Rounding could push 1 - z * z slightly below zero, and the square root would then be NaN.
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vec3(r * std::cos(a), r * std::sin(a), z);
}

// Adds up to count particles and stops at the quota; the rest are dropped, not owed. With a quota
// of 100 and 95 alive, a count of 10 yields 5.
void ParticleSystem3D::emit(Emitter& emitter, int count, const Vec3& origin) {
    const ParticleEmitterDesc& d = *emitter.desc;
    for (int i = 0; i < count && int(emitter.particles.size()) < d.quota; ++i) {
        Particle p;
        // One direction serves both the place in the sphere and the velocity, so particles born
        // off centre fly outwards from the origin, apart from the emitter's common velocity.
        Vec3 dir = randomDirection();
        p.position = origin;
        // The cube root spreads births evenly through the volume: a draw of 0.125 lands at half
        // the radius, and the inner half-radius ball holds one eighth of the volume. Without it
        // they would crowd the centre.
        if (d.shape == ParticleEmitterDesc::Shape::Sphere) p.position += dir * (d.radius * std::cbrt(uniform(0, 1)));
        p.velocity = d.velocity + dir * uniform(d.speedMin, d.speedMax);
        p.life = uniform(d.lifeMin, d.lifeMax);
        if (!d.palette.empty()) {
            // Each palette entry is equally likely: with 3 entries a draw of 2.7 picks index 2.
            // The min guards against a draw that rounds up to the size itself.
            p.tint = d.palette[std::min(d.palette.size() - 1, size_t(uniform(0.0f, float(d.palette.size()))))];
        }
        emitter.particles.push_back(p);
    }
}

// Tells whether an emitter has nothing more to give: its burst is out and its rate is zero or has
// run its time. A negative duration never ends. With delay 1 and duration 2, the rate is done when
// the clock reaches 3.
bool ParticleSystem3D::emitterDone(const Emitter& e) const {
    const ParticleEmitterDesc& d = *e.desc;
    if (d.burst > 0 && !e.burstDone) return false;
    if (d.rate <= 0.0f) return true;
    return d.duration >= 0.0f && e.clock >= d.delay + d.duration;
}

void ParticleSystem3D::update(float dt) {
    if (!m_started) return;
    dt = std::max(0.0f, dt);
    // Taken once per update, so everything born in this step starts from the node's present world
    // position.
    const Vec3 origin = Vec3(getNodeToWorldTransform() * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    bool anyEmitting = false;
    for (Emitter& e : m_emitters) {
        const ParticleEmitterDesc& d = *e.desc;
        // Age and move what lives; the dead go (order kept, so drawing does not flicker).
        for (Particle& p : e.particles) {
            p.age += dt;
            p.velocity += d.gravity * dt;
            // The factor stops at zero: drag 5 over 0.3 s would give -0.5 and throw the particle
            // backwards.
            if (d.drag > 0.0f) p.velocity *= std::max(0.0f, 1.0f - d.drag * dt);
            p.position += p.velocity * dt;
        }
        // The dead go before emission, which frees their places in the quota for this step's
        // births. Newborns are first moved in the next update.
        e.particles.erase(std::remove_if(e.particles.begin(), e.particles.end(),
                                         [](const Particle& p) { return p.age >= p.life; }),
                          e.particles.end());
        if (!m_emitting) continue;
        const float before = e.clock;
        e.clock += dt;
        // An emitter still waiting for its delay counts as emitting, or the system could finish
        // before it has begun.
        if (e.clock < d.delay) {
            anyEmitting = true;
            continue;
        }
        if (d.burst > 0 && !e.burstDone) {
            emit(e, d.burst, origin);
            e.burstDone = true;
        }
        if (d.rate > 0.0f) {
            // Only the part of the step inside the emission window counts. With delay 1, a step
            // from 0.9 to 1.1 at rate 50 owes 0.1 s, so 5 particles.
            float from = std::max(before, d.delay);
            float to = d.duration >= 0.0f ? std::min(e.clock, d.delay + d.duration) : e.clock;
            if (to > from) e.pending += (to - from) * d.rate;
            // The fraction is carried over, so low rates hold at any frame rate: rate 20 with
            // steps of 0.02 s owes 0.4, 0.8, then 1.2, which emits one and keeps 0.2.
            int whole = int(e.pending);
            e.pending -= float(whole);
            emit(e, whole, origin);
        }
        if (!emitterDone(e)) anyEmitting = true;
    }
    // Without this isFinished() would stay false after the emitters had run out by themselves.
    if (m_emitting && !anyEmitting) m_emitting = false;
    if (m_autoRemove && isFinished() && getParent()) {
        // Runs inside this node's own update: the scheduler holds the node until the call returns.
        removeFromParent();
    }
}

void ParticleSystem3D::getParticleBounds(Vec3& min, Vec3& max) const {
    min = Vec3(1e30f);
    max = Vec3(-1e30f);
    for (const Emitter& e : m_emitters) {
        for (const Particle& p : e.particles) {
            min = glm::min(min, p.position);
            max = glm::max(max, p.position);
        }
    }
}

// ---- Drawing -----------------------------------------------------------------------------------------

void ParticleSystem3D::draw(RenderQueue& queue, const Mat4& /*transform*/, uint32_t /*flags*/) {
    if (!m_programState) return;
    // Billboards face the camera: its right and up axes are the first two rows of the view matrix.
    const Mat4& view = queue.getViewMatrix();
    // GLM indexes the column first, so a fixed second index walks along a row.
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    const Vec3 up(view[0][1], view[1][1], view[2][1]);
    const float opacity = getDisplayedOpacity() / 255.0f;
    const Color3B nodeColour = getDisplayedColor();
    for (Emitter& e : m_emitters) {
        if (e.particles.empty()) continue;
        const ParticleEmitterDesc& d = *e.desc;
        // The quota bounds the particle count, so this stays within the capacity reserved at init.
        // Every quad is rewritten below.
        e.quads.resize(e.particles.size());
        for (size_t i = 0; i < e.particles.size(); ++i) {
            const Particle& p = e.particles[i];
            const float t = std::min(1.0f, p.age / p.life);
            const Color4F c = d.colourAt(t);
            const float a = std::clamp(c.a * p.tint.a * opacity, 0.0f, 1.0f);
            // Premultiplied: the textures are, and additive blending adds colour × alpha.
            auto channel = [a](float v, float tint, uint8_t node) {
                // Adding 0.5 rounds to the nearest byte: full white at alpha 0.5 gives 127.5,
                // stored as 128.
                return uint8_t(std::clamp(v * tint * (node / 255.0f) * a, 0.0f, 1.0f) * 255.0f + 0.5f);
            };
            const glm::u8vec4 colour(channel(c.r, p.tint.r, nodeColour.r), channel(c.g, p.tint.g, nodeColour.g),
                                     channel(c.b, p.tint.b, nodeColour.b),
                                     d.blend == ParticleEmitterDesc::Blend::Additive ? 0 : uint8_t(a * 255.0f + 0.5f));
            const float half = d.sizeAt(t) * 0.5f;
            const Vec3 r = right * half, u = up * half;
            Quad& q = e.quads[i];
            q.bottomLeft = {p.position - r - u, colour, glm::vec2(0, 1)};
            q.bottomRight = {p.position + r - u, colour, glm::vec2(1, 1)};
            q.topLeft = {p.position - r + u, colour, glm::vec2(0, 0)};
            q.topRight = {p.position + r + u, colour, glm::vec2(1, 0)};
        }
        RenderState state;
        // Premultiplied colours: additive adds them (alpha 0 keeps the destination), alpha covers.
        state.blendFunc = BlendFunc::AlphaPremultiplied;
        state.depthTest = true;
        state.depthWrite = false;
        // Just above the node's global z: after the opaque draws of the same z, which then show
        // through (the particles write no depth).
        const float z = std::nextafter(getGlobalZOrder(), std::numeric_limits<float>::infinity());
        // The corners are already in world space, hence the identity matrix. The command is given
        // a pointer into e.quads, not a container of its own.
        e.command.init(z, e.texture.get(), m_programState.get(), state, e.quads.data(), e.quads.size(),
                       Mat4(1.0f));
        queue.addCommand(e.command);
    }
}

}  // namespace hop
