// A 2D particle emitter read from a property list with the usual emitter keys (gravity or radius mode).
#include "engine/scene2d/ParticleSystem.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene2d/EmbeddedTexture.h"

#include <algorithm>
#include <cmath>

namespace hop {
namespace {

// Simulates and draws a cloud of short-lived textured squares described by a property list.
// create() reads the list and hands it to initWithValues(), which stores the settings, picks a
// texture and settles the blending. Once the node has entered, update() emits particles at a
// steady rate, ages them and drops the dead ones. Each particle gets its random start and its
// per-second changes once, in emit(), so update() only adds them up. draw() then rebuilds one quad
// per live particle and queues them all as one command.
constexpr int kMaxParticles = 10000;
constexpr float kDegrees = 3.14159265f / 180.0f;

float number(const ValueMap& values, const char* key, float fallback = 0.0f) {
    auto found = values.find(key);
    return found == values.end() ? fallback : found->second.asFloat();
}

// Reads four keys made from the prefix, such as startColorRed to startColorAlpha. Each missing
// channel takes the fallback on its own, so a list may give only some of them.
Color4F colour(const ValueMap& values, const char* prefix, float fallback) {
    std::string p(prefix);
    return Color4F(number(values, (p + "Red").c_str(), fallback), number(values, (p + "Green").c_str(), fallback),
                   number(values, (p + "Blue").c_str(), fallback), number(values, (p + "Alpha").c_str(), fallback));
}

// A soft round dot, for systems whose texture is missing.
Texture2D* dotTexture() {
    // Built on first use and then shared by every system that falls back to it.
    static RefPtr<Texture2D> dot;
    if (!dot) {
        const int size = 16;
        std::vector<uint8_t> pixels(size * size * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // The half steps to pixel centres and maps 0 to 16 onto -1 to 1, so the dot is
                // symmetrical: pixel 7 lies at -0.0625 and pixel 8 at 0.0625.
                float dx = (x + 0.5f) / size * 2.0f - 1.0f, dy = (y + 0.5f) / size * 2.0f - 1.0f;
                // Alpha falls evenly from the centre to nothing at distance 1. Corner pixels lie
                // about 1.33 away and clamp to 0. The colour stays white so that the particle's
                // own colour shows.
                float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                uint8_t* p = &pixels[size_t(y * size + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(a * 255.0f);
            }
        }
        Image image;
        image.initWithPixels(size, size, 4, pixels.data());
        dot = Texture2D::createWithImage(image, true);
    }
    return dot.get();
}

}  // namespace

ParticleSystem::ParticleSystem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

ParticleSystem* ParticleSystem::create(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForName(file);
    if (path.empty()) return nullptr;  // FileUtils logged the name
    Value values = FileUtils::getInstance().readPropertyList(path);
    if (values.getType() != Value::Type::Map) {
        logWarning("ParticleSystem: [%s] is not a particle property list", path.c_str());
        return nullptr;
    }
    size_t slash = path.find_last_of('/');
    // The directory keeps its trailing slash because the texture name is simply appended:
    // "fx/fire.plist" gives "fx/", and a path without a slash gives an empty prefix.
    return createWithValues(values.asValueMap(), slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

ParticleSystem* ParticleSystem::createWithValues(const ValueMap& values, const std::string& directory) {
    return createAutoreleased(new ParticleSystem(),
                              [&](ParticleSystem* system) { return system->initWithValues(values, directory); });
}

bool ParticleSystem::initWithValues(const ValueMap& v, const std::string& directory) {
    if (!Node::init()) return false;
    // Must come before the emission rate below, which uses the clamped count.
    setTotalParticles(int(number(v, "maxParticles", 100)));
    m_duration = number(v, "duration", -1.0f);
    m_life = std::max(0.0f, number(v, "particleLifespan", 1.0f));
    m_lifeVar = number(v, "particleLifespanVariance");
    // At this rate the system just about stays full: 100 particles living 2 seconds need 50 a
    // second. A lifespan of zero gives a rate of zero, and update() then emits nothing.
    m_emissionRate = m_life > 0.0f ? float(m_maxParticles) / m_life : 0.0f;
    m_angle = number(v, "angle", 90.0f);
    m_angleVar = number(v, "angleVariance");
    // Only the value 1 selects radius mode; a missing key or another number means gravity mode.
    m_mode = int(number(v, "emitterType")) == 1 ? Mode::Radius : Mode::Gravity;
    m_speed = number(v, "speed");
    m_speedVar = number(v, "speedVariance");
    m_gravity = Vec2(number(v, "gravityx"), number(v, "gravityy"));
    m_radialAccel = number(v, "radialAcceleration");
    m_radialAccelVar = number(v, "radialAccelVariance");
    m_tangentialAccel = number(v, "tangentialAcceleration");
    m_tangentialAccelVar = number(v, "tangentialAccelVariance");
    m_maxRadius = number(v, "maxRadius");
    m_maxRadiusVar = number(v, "maxRadiusVariance");
    m_minRadius = number(v, "minRadius");
    m_rotatePerSecond = number(v, "rotatePerSecond");
    m_rotatePerSecondVar = number(v, "rotatePerSecondVariance");
    m_positionVar = Vec2(number(v, "sourcePositionVariancex"), number(v, "sourcePositionVariancey"));
    m_startSize = number(v, "startParticleSize", 8.0f);
    m_startSizeVar = number(v, "startParticleSizeVariance");
    // A negative end size, also the default, tells emit() to keep each particle at its starting
    // size.
    m_endSize = number(v, "finishParticleSize", -1.0f);
    m_endSizeVar = number(v, "finishParticleSizeVariance");
    m_startSpin = number(v, "rotationStart");
    m_startSpinVar = number(v, "rotationStartVariance");
    m_endSpin = number(v, "rotationEnd");
    m_endSpinVar = number(v, "rotationEndVariance");
    m_startColor = colour(v, "startColor", 1.0f);
    m_startColorVar = colour(v, "startColorVariance", 0.0f);
    m_endColor = colour(v, "finishColor", 1.0f);
    m_endColorVar = colour(v, "finishColorVariance", 0.0f);
    setPosition(number(v, "sourcePositionx"), number(v, "sourcePositiony"));

    // Texture: a plain file name beside the list or on the search paths; a dot when missing.
    auto textureName = v.find("textureFileName");
    std::string name = textureName == v.end() ? std::string() : textureName->second.asString();
    Texture2D* texture = nullptr;
    // A name with two dots in a row anywhere is not looked up as a file; the embedded picture or
    // the dot is used instead.
    if (!name.empty() && name.find("..") == std::string::npos) {
        std::string beside = directory + name;
        // A file beside the list wins over one of the same name on the search paths.
        texture = TextureCache::getInstance().addImage(FileUtils::getInstance().isFileExist(beside) ? beside : name);
    }
    auto embedded = v.find("textureImageData");
    // Embedded data is decoded only when the named file gave no texture.
    if (!texture && embedded != v.end() && !embedded->second.asString().empty()) {
        texture = decodeEmbeddedTexture(embedded->second.asString(), "ParticleSystem textureImageData");
    }
    if (!texture) {
        logWarning("ParticleSystem: no texture [%s]; drawing dots", name.c_str());
        texture = dotTexture();
    }
    m_texture = texture;
    m_programState = ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite));
    BlendFunc blend{uint32_t(number(v, "blendFuncSource", float(blend::One))),
                    uint32_t(number(v, "blendFuncDestination", float(blend::OneMinusSrcAlpha)))};
    // Textures are premultiplied: a source factor of SrcAlpha becomes One with premultiplied colours.
    m_premultiplyColors = blend.src == blend::SrcAlpha || blend.src == blend::One;
    // The alpha multiplication moves from the blend stage into draw(). A red of 1 at alpha 0.5 is
    // sent as 0.5, and a factor of One then adds what SrcAlpha would have added.
    if (blend.src == blend::SrcAlpha) blend.src = blend::One;
    m_blend = blend;
    return true;
}

void ParticleSystem::setTotalParticles(int count) {
    m_maxParticles = std::clamp(count, 0, kMaxParticles);
    // Shrinking cuts from the end of the array, where emit() adds, so the newest particles go
    // first. Growing creates none; update() fills the room over time.
    if (m_particles.size() > size_t(m_maxParticles)) m_particles.resize(size_t(m_maxParticles));
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Without this, update() would not be called each frame and nothing would move.
    scheduleUpdate();
}

// Restarts from an empty cloud, dropping particles still alive along with the elapsed time and any
// fraction of an emission owed.
void ParticleSystem::start() {
    m_active = true;
    m_elapsed = 0.0f;
    m_emitCounter = 0.0f;
    m_particles.clear();
}

// Ends emission only. Particles already out keep moving in update() until their life runs out.
void ParticleSystem::stop() { m_active = false; }

// Gives an even random offset between minus and plus the variance, so a lifespan of 2 with a
// variance of 0.5 lands between 1.5 and 2.5.
float ParticleSystem::spread(float variance) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    return variance * unit(m_random);
}

void ParticleSystem::emit() {
    Particle p;
    // The floor keeps life above zero whatever the variance, since the changes per second below
    // are divided by it.
    p.life = std::max(0.001f, m_life + spread(m_lifeVar));
    p.position = Vec2(spread(m_positionVar.x), spread(m_positionVar.y));
    p.start = Vec2(0.0f);
    auto clamp01 = [](Color4F c) {
        return Color4F(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
                       std::clamp(c.a, 0.0f, 1.0f));
    };
    // Both ends are clamped before the difference is taken, so the fade runs between two
    // displayable colours over the whole life.
    Color4F start = clamp01(Color4F(m_startColor.r + spread(m_startColorVar.r), m_startColor.g + spread(m_startColorVar.g),
                                    m_startColor.b + spread(m_startColorVar.b), m_startColor.a + spread(m_startColorVar.a)));
    Color4F end = clamp01(Color4F(m_endColor.r + spread(m_endColorVar.r), m_endColor.g + spread(m_endColorVar.g),
                                  m_endColor.b + spread(m_endColorVar.b), m_endColor.a + spread(m_endColorVar.a)));
    p.color = start;
    p.colorDelta = Color4F((end.r - start.r) / p.life, (end.g - start.g) / p.life, (end.b - start.b) / p.life,
                           (end.a - start.a) / p.life);
    p.size = std::max(0.0f, m_startSize + spread(m_startSizeVar));
    float endSize = m_endSize < 0.0f ? p.size : std::max(0.0f, m_endSize + spread(m_endSizeVar));
    p.sizeDelta = (endSize - p.size) / p.life;
    p.rotation = m_startSpin + spread(m_startSpinVar);
    // The end angle is reached just as life runs out: from 0 to 90 degrees over 2 seconds is 45
    // degrees a second.
    p.rotationDelta = (m_endSpin + spread(m_endSpinVar) - p.rotation) / p.life;
    const float angle = (m_angle + spread(m_angleVar)) * kDegrees;
    if (m_mode == Mode::Gravity) {
        // Angles run anticlockwise from the x axis, so the default of 90 sends particles straight
        // up.
        p.velocity = Vec2(std::cos(angle), std::sin(angle)) * (m_speed + spread(m_speedVar));
        p.radialAccel = m_radialAccel + spread(m_radialAccelVar);
        p.tangentialAccel = m_tangentialAccel + spread(m_tangentialAccelVar);
    } else {
        p.radius = m_maxRadius + spread(m_maxRadiusVar);
        p.radiusDelta = (m_minRadius - p.radius) / p.life;
        p.angle = angle;
        p.angleDelta = (m_rotatePerSecond + spread(m_rotatePerSecondVar)) * kDegrees;
        // Radius mode replaces the random position set earlier, so the source position variance
        // has no effect here.
        p.position = Vec2(std::cos(angle), std::sin(angle)) * p.radius;
    }
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt <= 0.0f) return;
    if (m_active && m_emissionRate > 0.0f) {
        const float interval = 1.0f / m_emissionRate;
        // Time not yet spent carries over between frames. With an interval of 0.01, a step of
        // 0.035 emits three particles and leaves 0.005 for the next one.
        m_emitCounter += dt;
        while (m_emitCounter > interval && m_particles.size() < size_t(m_maxParticles)) {
            emit();
            m_emitCounter -= interval;
        }
        // While the system is full, the time owed is capped at one interval. Otherwise it would
        // pile up and burst out as soon as particles died.
        if (m_particles.size() >= size_t(m_maxParticles)) m_emitCounter = std::min(m_emitCounter, interval);
        m_elapsed += dt;
        // A negative duration emits until stop() is called; zero stops after the first update.
        if (m_duration >= 0.0f && m_elapsed >= m_duration) stop();
    }
    size_t live = 0;
    // Survivors are packed towards the front in the same pass. The write index never passes the
    // read position, so no unread particle is overwritten, and the order is kept. Particles
    // emitted above are aged by this step as well.
    for (Particle& p : m_particles) {
        p.life -= dt;
        if (p.life <= 0.0f) continue;
        if (m_mode == Mode::Gravity) {
            Vec2 radial(0.0f);
            float length = glm::length(p.position);
            // A particle exactly at the origin has no outward direction, so radial and tangential
            // pull are left at zero instead of dividing by zero.
            if (length > 0.0f) radial = p.position / length;
            // The outward direction turned a quarter anticlockwise: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            // Velocity changes first and the new value moves the particle, so gravity already acts
            // on the position in this step.
            p.velocity += (m_gravity + radial * p.radialAccel + tangential * p.tangentialAccel) * dt;
            p.position += p.velocity * dt;
        } else {
            p.angle += p.angleDelta * dt;
            p.radius += p.radiusDelta * dt;
            p.position = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        p.color.r += p.colorDelta.r * dt;
        p.color.g += p.colorDelta.g * dt;
        p.color.b += p.colorDelta.b * dt;
        p.color.a += p.colorDelta.a * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        m_particles[live++] = p;
    }
    m_particles.resize(live);
}

void ParticleSystem::draw(RenderQueue& queue, const Mat4& transform, uint32_t /*flags*/) {
    if (m_particles.empty() || !m_texture || !m_programState) return;
    // Sized once before filling, because the command below receives a pointer into this array.
    m_quads.resize(m_particles.size());
    const Color4F tint(getDisplayedColor(), getDisplayedOpacity() / 255.0f);
    for (size_t i = 0; i < m_particles.size(); ++i) {
        const Particle& p = m_particles[i];
        const float half = p.size * 0.5f;
        // Rotation is clockwise in degrees, like a node's.
        const float c = std::cos(-p.rotation * kDegrees), s = std::sin(-p.rotation * kDegrees);
        auto corner = [&](float x, float y) { return glm::vec3(p.position.x + x * c - y * s, p.position.y + x * s + y * c, 0.0f); };
        // The node's colour and opacity scale each particle here, at draw time, so changing them
        // affects particles already in flight.
        Color4F k(std::clamp(p.color.r, 0.0f, 1.0f) * tint.r, std::clamp(p.color.g, 0.0f, 1.0f) * tint.g,
                  std::clamp(p.color.b, 0.0f, 1.0f) * tint.b, std::clamp(p.color.a, 0.0f, 1.0f) * tint.a);
        // Comes after the tint, so the node's opacity is multiplied into the colour channels too
        // and fading dims them together with alpha.
        if (m_premultiplyColors) k = Color4F(k.r * k.a, k.g * k.a, k.b * k.a, k.a);
        const glm::u8vec4 color(channelToByte(k.r), channelToByte(k.g), channelToByte(k.b), channelToByte(k.a));
        Quad& q = m_quads[i];
        q.bottomLeft = {corner(-half, -half), color, glm::vec2(0.0f, 1.0f)};
        q.bottomRight = {corner(half, -half), color, glm::vec2(1.0f, 1.0f)};
        q.topLeft = {corner(-half, half), color, glm::vec2(0.0f, 0.0f)};
        q.topRight = {corner(half, half), color, glm::vec2(1.0f, 0.0f)};
    }
    RenderState state;
    state.blendFunc = m_blend;
    // All particles share one texture and one blend state, so a single command covers the whole
    // system.
    m_command.init(getGlobalZOrder(), m_texture.get(), m_programState.get(), state, m_quads.data(), m_quads.size(),
                   transform);
    queue.addCommand(m_command);
}

}  // namespace hop
