// A ribbon trail: textured bands, facing the camera, that follow nodes through their recent positions.
#include "engine/scene3d/BillboardChain.h"

#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hop {

namespace {
// Turns the recent world positions of followed nodes into quads that face the camera. update()
// ages each chain's points, drops spent ones from the tail, then samples the node into a moving
// head, while trim() holds the chain to its point and length limits. render() only reads the
// points: it works out two edge positions per point, joins neighbours into quads and converts
// those to the space of the draw transform. Node pointers are plain, so a node has to be removed
// before it is destroyed.
constexpr int kMaxChains = 64;
constexpr int kMaxElements = 10000;

// A rate times a growing age has no bound, so channels are brought back to 0..1 before they are
// premultiplied and packed into bytes.
Color4F clampColour(const Vec4& c) {
    Vec4 k = glm::clamp(c, Vec4(0.0f), Vec4(1.0f));
    return Color4F(k.r, k.g, k.b, k.a);
}
}  // namespace

BillboardChain* BillboardChain::create(const std::string& name, const std::string& textureFile, int maxElements,
                                       int numberOfChains, bool useTextureCoords, bool useVertexColours) {
    // Two elements are the least that work: sample() divides the trail length by the maximum minus
    // one.
    if (maxElements < 2 || numberOfChains < 1 || maxElements > kMaxElements || numberOfChains > kMaxChains) {
        logWarning("BillboardChain: [%s] needs 2..%d elements and 1..%d chains (asked %d, %d)", name.c_str(), kMaxElements,
            kMaxChains, maxElements, numberOfChains);
        return nullptr;
    }
    auto* chain = new BillboardChain();
    chain->m_name = name;
    chain->m_maxElements = maxElements;
    chain->m_useTextureCoords = useTextureCoords;
    chain->m_useVertexColours = useVertexColours;
    chain->m_chains.resize(size_t(numberOfChains));
    chain->reserveStorage();
    Texture2D* texture = nullptr;
    if (!textureFile.empty() && FileUtils::getInstance().isFileExist(textureFile)) {
        texture = TextureCache::getInstance().addImage(textureFile);
    }
    // An empty name, a file that is not found and a null from the cache all end here.
    if (!texture) {
        logWarning("BillboardChain: [%s] no texture [%s]; drawing white", name.c_str(), textureFile.c_str());
        texture = TextureCache::getInstance().getWhiteTexture();
    }
    chain->m_texture = RefPtr<Texture2D>(texture);
    chain->m_programState =
        RefPtr<ProgramState>(ProgramState::getShared(ProgramCache::getInstance().getProgram(builtinProgram::Sprite)));
    chain->autorelease();
    return chain;
}

// ---- Settings ------------------------------------------------------------------------------------------

bool BillboardChain::validChain(int chain, const char* what) const {
    if (chain >= 0 && chain < int(m_chains.size())) return true;
    logWarning("BillboardChain: [%s] %s of chain %d, which does not exist", m_name.c_str(), what, chain);
    return false;
}

void BillboardChain::setNumberOfChains(int count) {
    count = std::clamp(count, 1, kMaxChains);
    // Shrinking drops the highest-numbered chains with their points and followed nodes; the
    // remaining chains keep their indexes.
    m_chains.resize(size_t(count));
    reserveStorage();
}

void BillboardChain::reserveStorage() {
    // The most a frame can draw (each chain's elements plus its moving head), sized whenever the
    // limits change: rendering a trail then never allocates.
    const size_t elements = size_t(m_maxElements) + 1;
    // n points make n - 1 quads: 3 chains of 20 elements hold up to 21 points each, so 60 quads
    // are reserved.
    const size_t mostQuads = m_chains.size() * (elements - 1);
    m_quads.reserve(mostQuads);
    m_localQuads.reserve(mostQuads);
    m_edges.reserve(elements);
}

void BillboardChain::setMaxChainElements(int count) {
    m_maxElements = std::clamp(count, 2, kMaxElements);
    // Existing chains are cut at once instead of at the next update. Later samples use the new
    // step, for example 100 / 4 = 25 for five elements.
    for (Chain& c : m_chains) trim(c);
    reserveStorage();
}

void BillboardChain::setTrailLength(float length) {
    // The negated comparison also refuses NaN, for which every comparison is false. The length
    // must stay above 0 because render() divides by it.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        logWarning("BillboardChain: [%s] trail length must be above 0 (asked %g)", m_name.c_str(), double(length));
        return;
    }
    m_trailLength = length;
    for (Chain& c : m_chains) trim(c);
}

void BillboardChain::setInitialColour(int chain, const Color4F& colour) {
    if (validChain(chain, "initial colour")) m_chains[size_t(chain)].initialColour = colour;
}

Color4F BillboardChain::getInitialColour(int chain) const {
    return chain >= 0 && chain < int(m_chains.size()) ? m_chains[size_t(chain)].initialColour : Color4F();
}

void BillboardChain::setInitialWidth(int chain, float width) {
    // Points already in the band, the head included, keep the width they were made with. With 0 as
    // the first argument, a NaN width also becomes 0.
    if (validChain(chain, "initial width")) m_chains[size_t(chain)].initialWidth = std::max(0.0f, width);
}

float BillboardChain::getInitialWidth(int chain) const {
    return chain >= 0 && chain < int(m_chains.size()) ? m_chains[size_t(chain)].initialWidth : 0.0f;
}

void BillboardChain::setColourChange(int chain, const Color4F& perSecond) {
    // The rate is multiplied by each point's age whenever it is needed, so a new rate changes
    // existing points as if it had applied since they were made.
    if (validChain(chain, "colour change")) m_chains[size_t(chain)].colourChange = perSecond;
}

void BillboardChain::setWidthChange(int chain, float perSecond) {
    if (validChain(chain, "width change")) m_chains[size_t(chain)].widthChange = perSecond;
}

// ---- Following -----------------------------------------------------------------------------------------

bool BillboardChain::addNode(Node* node) {
    if (!node) return false;
    // A node that is already followed counts as success, so it does not take a second chain.
    if (getChainIndexForNode(node) >= 0) return true;
    for (Chain& c : m_chains) {
        if (!c.node) {
            c.node = node;
            // Points left by an earlier node have to go, or the band would stretch from that old
            // trail to the new node.
            c.elements.clear();
            sample(c);
            return true;
        }
    }
    logWarning("BillboardChain: [%s] every chain follows a node already", m_name.c_str());
    return false;
}

void BillboardChain::removeNode(Node* node) {
    for (Chain& c : m_chains) {
        // The points stay. update() goes on ageing them, but removes them only where alpha or
        // width has a negative rate.
        if (node && c.node == node) c.node = nullptr;
    }
}

int BillboardChain::getChainIndexForNode(const Node* node) const {
    for (size_t i = 0; i < m_chains.size(); ++i) {
        if (node && m_chains[i].node == node) return int(i);
    }
    return -1;
}

void BillboardChain::clearChain(int chain) {
    for (size_t i = 0; i < m_chains.size(); ++i) {
        // A cleared chain keeps its node, so the next sample() starts its band again.
        if (chain < 0 || int(i) == chain) m_chains[i].elements.clear();
    }
}

const std::deque<BillboardChain::Element>& BillboardChain::getElements(int chain) const {
    // Static, so the reference returned for a bad index stays valid after the call.
    static const std::deque<Element> none;
    return chain >= 0 && chain < int(m_chains.size()) ? m_chains[size_t(chain)].elements : none;
}

float BillboardChain::getChainLength(int chain) const {
    const auto& e = getElements(chain);
    float length = 0.0f;
    for (size_t i = 1; i < e.size(); ++i) length += glm::length(e[i].position - e[i - 1].position);
    return length;
}

// ---- Running -------------------------------------------------------------------------------------------

void BillboardChain::sample(Chain& c) {
    if (!c.node) return;
    const Vec3 p = Vec3(c.node->getNodeToWorldTransform() * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // N points span N - 1 gaps: a length of 100 with 20 elements gives a step of about 5.26.
    const float step = m_trailLength / float(m_maxElements - 1);
    Element fresh;
    fresh.position = p;
    fresh.width = c.initialWidth;
    fresh.colour = c.initialColour;
    // The head follows the node. Once it is a step from the last fixed point it is left there as
    // a fixed point and a new head starts from the same place, so fixed points lie a step apart.
    if (c.elements.empty()) {
        // Two copies are needed: one stays as the first fixed point, the other moves on as the
        // head, and the distance test measures from element 1.
        c.elements.push_front(fresh);
        c.elements.push_front(fresh);
    } else if (glm::length(p - c.elements[std::min<size_t>(1, c.elements.size() - 1)].position) >= step) {
        // The old head is fixed at p with the age, width and colour it already has. One sample
        // leaves at most one fixed point, so with a step of 5 a jump of 40 makes a single long
        // segment.
        c.elements[0].position = p;
        c.elements.push_front(fresh);
    } else {
        // Only the position changes; the head's age runs on. Under a negative rate the band of a
        // node standing still can empty completely, and the next sample starts a fresh pair.
        c.elements[0].position = p;
    }
    trim(c);
}

void BillboardChain::trim(Chain& c) {
    while (int(c.elements.size()) > m_maxElements + 1) c.elements.pop_back();  // + the moving head
    // Length is summed from the head, so the cut falls on the oldest end.
    float length = 0.0f;
    for (size_t i = 1; i < c.elements.size(); ++i) {
        const Vec3 a = c.elements[i - 1].position, b = c.elements[i].position;
        const float segment = glm::length(b - a);
        if (length + segment > m_trailLength) {
            // Cut the band at exactly the trail length.
            const float keep = m_trailLength - length;
            // With a limit of 100, 95 already used and a segment of 10, keep is 5 and the point
            // moves to the middle of its segment; everything behind it is dropped.
            c.elements[i].position = a + (b - a) * (segment > 0.0f ? keep / segment : 0.0f);
            c.elements.resize(i + 1);
            break;
        }
        length += segment;
    }
}

void BillboardChain::update(float dt) {
    // A negative dt counts as 0, so ages do not run backwards.
    dt = std::max(0.0f, dt);
    for (Chain& c : m_chains) {
        // Ageing comes before sampling, so a point made in this update starts at age 0.
        for (Element& e : c.elements) e.age += dt;
        // Points that faded out or shrank to nothing at the tail go.
        while (!c.elements.empty()) {
            const Element& tail = c.elements.back();
            const float alpha = tail.colour.a + c.colourChange.a * tail.age;
            const float width = tail.width + c.widthChange * tail.age;
            // A channel counts only when its rate is negative, so a chain that starts at width 0
            // without shrinking keeps its points. Alpha 1 at -0.5 per second goes after 2 seconds.
            // The loop stops at the first tail point that still shows, even if a newer one is
            // spent.
            if ((c.colourChange.a < 0.0f && alpha <= 0.0f) || (c.widthChange < 0.0f && width <= 0.0f)) {
                c.elements.pop_back();
            } else {
                break;
            }
        }
        sample(c);
    }
}

void BillboardChain::render(RenderQueue& queue, const Mat4& transform, const BlendFunc& blend, float globalZ) {
    m_quads.clear();
    const Vec3 eye = queue.getCameraPosition();
    for (const Chain& c : m_chains) {
        const auto& el = c.elements;
        if (el.size() < 2) continue;
        std::vector<Edge>& edges = m_edges;  // reused: a ribbon drawn every frame allocates nothing
        edges.resize(el.size());
        float along = 0.0f;
        Vec3 lastSide(0.0f, 1.0f, 0.0f);
        for (size_t i = 0; i < el.size(); ++i) {
            if (i > 0) along += glm::length(el[i].position - el[i - 1].position);
            // Points run head first, so i - 1 is the newer neighbour. An end point stands in for
            // its missing neighbour and takes the direction of its one segment.
            const Vec3 ahead = el[i > 0 ? i - 1 : 0].position, behind = el[std::min(i + 1, el.size() - 1)].position;
            // The cross product is at right angles to both the band and the line to the eye, which
            // turns the flat of the band to the camera.
            Vec3 side = glm::cross(ahead - behind, eye - el[i].position);
            const float len = glm::length(side);
            // The cross product vanishes when the neighbours coincide or the band points at the
            // eye. Reusing the previous side avoids a division by zero; the first point falls back
            // to the y axis.
            side = len > 1e-6f ? side / len : lastSide;
            lastSide = side;
            const float width = std::max(0.0f, el[i].width + c.widthChange * el[i].age);
            Color4F colour = Color4F::WHITE;
            if (m_useVertexColours) {
                colour = clampColour(el[i].colour.toVec4() + c.colourChange.toVec4() * el[i].age);
                // This fade goes by distance and multiplies the fade by age: 25 along a trail of
                // 100 leaves three quarters of the alpha.
                if (m_fadeAlongTrail) colour.a *= std::max(0.0f, 1.0f - along / m_trailLength);
            }
            const float a = colour.a;
            // Half the width goes to each side. Colour is multiplied by alpha here, so red 1 at
            // alpha 0.5 is stored as 0.5.
            edges[i] = {el[i].position + side * (width * 0.5f), el[i].position - side * (width * 0.5f),
                        glm::u8vec4(channelToByte(colour.r * a), channelToByte(colour.g * a),
                                    channelToByte(colour.b * a), channelToByte(a)),
                        m_useTextureCoords ? along / m_trailLength : 0.0f};
        }
        for (size_t i = 0; i + 1 < edges.size(); ++i) {
            // Neighbouring quads take their shared side from the same Edge, so no gap opens at a
            // bend.
            const Edge& h = edges[i];
            const Edge& t = edges[i + 1];
            if (glm::length(el[i].position - el[i + 1].position) < 1e-6f) continue;  // a head just left behind
            Quad q;
            q.topLeft = {h.plus, h.colour, glm::vec2(h.u, 0.0f)};
            q.bottomLeft = {h.minus, h.colour, glm::vec2(h.u, 1.0f)};
            q.topRight = {t.plus, t.colour, glm::vec2(t.u, 0.0f)};
            q.bottomRight = {t.minus, t.colour, glm::vec2(t.u, 1.0f)};
            m_quads.push_back(q);
        }
    }
    if (m_quads.empty() || !m_programState) return;
    // The points are in world space; the command applies `transform`, so queue them in its space.
    const Mat4 toLocal = glm::inverse(transform);
    m_localQuads.resize(m_quads.size());
    for (size_t i = 0; i < m_quads.size(); ++i) {
        Quad q = m_quads[i];
        for (QuadVertex* v : {&q.bottomLeft, &q.bottomRight, &q.topLeft, &q.topRight}) {
            // The command's transform cancels this inverse, returning the vertex to its world
            // position. That needs an invertible transform, so no axis may be scaled to 0.
            v->position = Vec3(toLocal * Vec4(v->position, 1.0f));
        }
        m_localQuads[i] = q;
    }
    RenderState state = m_state;
    state.blendFunc = blend;
    // Colours are premultiplied like the textures: a source factor of SrcAlpha becomes One.
    if (state.blendFunc.src == blend::SrcAlpha) state.blendFunc.src = blend::One;
    // Just above the given global z, so the band blends over the opaque draws of that z.
    const float z = std::nextafter(globalZ, std::numeric_limits<float>::infinity());
    // The command and the vertices passed by pointer are members, so both outlive this call; the
    // next render() overwrites them.
    m_command.init(z, m_texture.get(), m_programState.get(), state, m_localQuads.data(), m_localQuads.size(),
                   transform);
    queue.addCommand(m_command);
}

}  // namespace hop
