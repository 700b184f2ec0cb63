// Interleaved vertices and indices on the CPU, with GL buffers made on first draw.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/render/VertexAttributes.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace hop {

/// One attribute of an interleaved vertex; attributes follow each other in the mesh's order.
struct MeshVertexAttribute {
    VertexAttrib kind = VertexAttrib::Position;
    int size = 3;                        ///< components
    uint32_t type = vertexType::Float;   ///< mesh attributes are always floats
    int getSizeInBytes() const { return size * getComponentSizeInBytes(type); }
};

class Mesh : public RefCounted {
public:
    /// Builds a mesh from interleaved float vertices laid out as `attributes` say; null and a log
    /// line when the sizes do not fit or an index points past the vertices.
    static Mesh* create(std::vector<float> vertices, std::vector<MeshVertexAttribute> attributes,
                        std::vector<uint32_t> indices, uint32_t primitive = primitiveType::Triangles,
                        const std::string& name = {});
    /// `copies` copies of a mesh one after the other, each vertex with an `Instance` attribute
    /// added (its copy's number, 0 …), for drawing many placements of one model in one call
    /// (GLES 2 has no instancing): drawing the first n × getIndexCount() of the source's indices
    /// draws the first n copies. Null and a log line when the source is not indexed triangles,
    /// already has copies, or `copies` is below 1.
    static Mesh* createCopies(const Mesh& source, int copies);
    ~Mesh() override;

    // Layout
    const std::string& getName() const { return m_name; }
    const std::vector<MeshVertexAttribute>& getVertexAttributes() const { return m_attributes; }
    /// Bytes per vertex (the stride).
    int getVertexSizeInBytes() const { return m_vertexSize; }
    int getVertexCount() const { return m_vertexCount; }
    const std::vector<float>& getVertices() const { return m_vertices; }
    bool hasAttribute(VertexAttrib kind) const { return getAttributeOffset(kind) >= 0; }
    /// Byte offset of an attribute in a vertex, −1 when the mesh has none.
    int getAttributeOffset(VertexAttrib kind) const;
    /// One attribute of vertex i as up to 4 floats (missing components 0); false when absent.
    bool getAttributeValue(VertexAttrib kind, int vertex, float out[4]) const;

    // Indices
    /// GL index type: vertexType::UnsignedShort for up to 65,536 vertices, UnsignedInt above.
    uint32_t getIndexFormat() const { return m_indices16.empty() && !m_indices32.empty() ? vertexType::UnsignedInt : vertexType::UnsignedShort; }
    size_t getIndexCount() const { return m_indices16.empty() ? m_indices32.size() : m_indices16.size(); }
    /// The index at position i, whatever its format.
    uint32_t getIndex(size_t i) const { return m_indices16.empty() ? m_indices32[i] : m_indices16[i]; }
    uint32_t getPrimitiveType() const { return m_primitive; }

    // Bounds of the positions in mesh space (min > max when the mesh has no vertices)
    const glm::vec3& getBoundsMin() const { return m_boundsMin; }
    const glm::vec3& getBoundsMax() const { return m_boundsMax; }

    // GL side (only while drawing)
    /// Uploads the buffers if this context has not seen them; 0 headless.
    uint32_t getVertexBuffer();
    uint32_t getIndexBuffer();
    /// Binds both buffers (GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER); false headless.
    bool bindBuffers();

private:
    Mesh() = default;
    void upload();

    std::string m_name;
    std::vector<float> m_vertices;
    std::vector<MeshVertexAttribute> m_attributes;
    std::vector<uint16_t> m_indices16;
    std::vector<uint32_t> m_indices32;
    int m_vertexSize = 0;
    int m_vertexCount = 0;
    uint32_t m_primitive = primitiveType::Triangles;
    glm::vec3 m_boundsMin{1.0f};
    glm::vec3 m_boundsMax{-1.0f};
    uint32_t m_vertexBuffer = 0;
    uint32_t m_indexBuffer = 0;
    uint32_t m_glGeneration = 0;
};

}  // namespace hop
