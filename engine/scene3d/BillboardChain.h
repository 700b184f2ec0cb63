// A ribbon trail: textured bands, facing the camera, that follow nodes through their recent positions.
#pragma once

#include "engine/core/Node.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderState.h"

#include <deque>
#include <string>
#include <vector>

namespace hop {

class RenderQueue;

/// Each chain follows one node: update(dt) samples the node's world position into the moving head
/// of the band, leaving a fixed point (an element) each time the node has gone a step (trail length
/// / (maximum elements - 1)) further, keeping at most the maximum of fixed points behind the head
/// and cutting the band at exactly the trail length. The band has the chain's width at each element, turned to
/// face the camera, and runs along the texture's u from the head (0) to the full trail length (1),
/// v across. With vertex colours each element takes the chain's initial colour, changed by the
/// colour change per second of its age and faded towards the tail along the trail length.
/// Followed nodes are not held: stop following (removeNode) before a followed node goes away.
class BillboardChain : public RefCounted {
public:
    /// A chain set with a name (for logs), a texture file (found through the search paths; a
    /// missing one is logged and drawn white), elements per chain and chains. Null when the counts
    /// are not positive (logged).
    static BillboardChain* create(const std::string& name, const std::string& textureFile, int maxElements = 20,
                                  int numberOfChains = 1, bool useTextureCoords = true, bool useVertexColours = true);

    // ---- Settings --------------------------------------------------------------------------------
    /// Changes the number of chains (each keeps its settings; new ones follow nothing); 1 .. 64.
    void setNumberOfChains(int count);
    int getNumberOfChains() const { return int(m_chains.size()); }
    /// Most points of a chain (2 .. 10,000); a shorter limit drops the oldest points.
    void setMaxChainElements(int count);
    int getMaxChainElements() const { return m_maxElements; }
    /// World length of the band behind the node (above 0).
    void setTrailLength(float length);
    float getTrailLength() const { return m_trailLength; }
    void setUseVertexColours(bool use) { m_useVertexColours = use; }
    bool isUsingVertexColours() const { return m_useVertexColours; }
    void setUseTextureCoords(bool use) { m_useTextureCoords = use; }
    /// Whether the band fades out towards the end of the trail length (true by default).
    void setFadeAlongTrail(bool fade) { m_fadeAlongTrail = fade; }
    /// Colour of new points of a chain (0..1); out-of-range chains are logged and ignored.
    void setInitialColour(int chain, const Color4F& colour);
    Color4F getInitialColour(int chain) const;
    /// Width of new points of a chain (world units).
    void setInitialWidth(int chain, float width);
    float getInitialWidth(int chain) const;
    /// Colour added per second of a point's age (negative values fade it).
    void setColourChange(int chain, const Color4F& perSecond);
    /// Width added per second of a point's age (a point never gets narrower than 0).
    void setWidthChange(int chain, float perSecond);
    void setDepthTest(bool test) { m_state.depthTest = test; }
    void setDepthWrite(bool write) { m_state.depthWrite = write; }
    bool isDepthTest() const { return m_state.depthTest; }
    bool isDepthWrite() const { return m_state.depthWrite; }
    Texture2D* getTexture() const { return m_texture.get(); }
    const std::string& getName() const { return m_name; }

    // ---- Following --------------------------------------------------------------------------------
    /// Follows a node with the first chain that follows nothing; false (logged) when none is free.
    bool addNode(Node* node);
    /// Stops following the node; its band stays and runs out as it ages. Unknown nodes are ignored.
    void removeNode(Node* node);
    /// Index of the chain following the node, or -1.
    int getChainIndexForNode(const Node* node) const;
    /// Drops every point of a chain (or all chains with -1).
    void clearChain(int chain = -1);

    // ---- Running and drawing ------------------------------------------------------------------------
    /// Ages the points by dt and samples the followed nodes' world positions.
    void update(float dt);
    /// Queues the bands as quads. Points are kept in world space; `transform` is the space the
    /// quads are queued in (the drawing node's), so the band stays where the nodes went. They sort
    /// just after the other commands of `globalZ`, over the opaque scene.
    void render(RenderQueue& queue, const Mat4& transform, const BlendFunc& blend, float globalZ = 0.0f);

    // ---- Reading back (tests, tools) ------------------------------------------------------------------
    struct Element {
        Vec3 position{0.0f};
        float width = 1.0f;
        Color4F colour;
        float age = 0.0f;
    };
    /// The points of a chain, head (newest) first.
    const std::deque<Element>& getElements(int chain) const;
    /// The world length of a chain's band.
    float getChainLength(int chain) const;
    /// The quads the last render queued, in world space.
    const std::vector<Quad>& getQuads() const { return m_quads; }

private:
    struct Chain {
        Node* node = nullptr;  // followed, not held (see removeNode)
        std::deque<Element> elements;
        Color4F initialColour;
        float initialWidth = 1.0f;
        Color4F colourChange{0, 0, 0, 0};
        float widthChange = 0.0f;
    };

    BillboardChain() = default;
    bool validChain(int chain, const char* what) const;
    void sample(Chain& chain);
    void trim(Chain& chain);

    std::string m_name;
    RefPtr<Texture2D> m_texture;
    RefPtr<ProgramState> m_programState;
    std::vector<Chain> m_chains;
    int m_maxElements = 20;
    float m_trailLength = 100.0f;
    bool m_useVertexColours = true;
    bool m_useTextureCoords = true;
    bool m_fadeAlongTrail = true;
    RenderState m_state;
    std::vector<Quad> m_quads;       // world space, for reading back
    std::vector<Quad> m_localQuads;  // in the space of the last render's transform
    // Both sides of the ribbon at each element, worked out by render().
    struct Edge {
        Vec3 plus, minus;
        glm::u8vec4 colour;
        float u;
    };
    std::vector<Edge> m_edges;
    void reserveStorage();
    QuadCommand m_command;
};

}  // namespace hop
