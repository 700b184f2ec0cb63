// Interleaved vertices and indices on the CPU, with GL buffers made on first draw.
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"
#include "engine/render/GLResource.h"

#include <GLES2/gl2.h>

#include <glm/common.hpp>

#include <limits>
#include <string>

namespace hop {

// Checks vertex and index data, keeps it in CPU arrays and copies it to GL buffers when drawing
// first asks for them. Both ways of building a mesh end in create, which settles the layout, the
// index width and the bounds, so later code can rely on whole vertices and in-range indices. The
// getters and bindBuffers go through upload, which compares the mesh's stored context generation
// with the current one and makes new buffers when they differ. The CPU arrays stay after an
// upload, so a new context can be filled from them again.
Mesh* Mesh::create(std::vector<float> vertices, std::vector<MeshVertexAttribute> attributes,
                   std::vector<uint32_t> indices, uint32_t primitive, const std::string& name) {
    int vertexSize = 0;
    for (const MeshVertexAttribute& a : attributes) {
        if (a.type != vertexType::Float || a.size < 1 || a.size > 4) {
            logWarning("Mesh: [%s] has an attribute that is not 1 to 4 floats", name.c_str());
            return nullptr;
        }
        vertexSize += a.getSizeInBytes();
    }
    // The zero test comes first because it also protects the modulo. With 3 + 2 floats a vertex
    // takes 20 bytes, so 10 floats (40 bytes) make 2 vertices and 11 floats are refused.
    if (vertexSize == 0 || (vertices.size() * sizeof(float)) % size_t(vertexSize) != 0) {
        logWarning("Mesh: [%s] vertex data does not fit its layout", name.c_str());
        return nullptr;
    }
    size_t vertexCount = vertices.size() * sizeof(float) / size_t(vertexSize);
    if (vertexCount > size_t(std::numeric_limits<int>::max() / 2)) {
        logWarning("Mesh: [%s] has too many vertices", name.c_str());
        return nullptr;
    }
    // With no vertices, any index at all is refused here; an empty mesh without indices passes.
    for (uint32_t index : indices) {
        if (index >= vertexCount) {
            logWarning("Mesh: [%s] index %u points past its %zu vertices", name.c_str(), index, vertexCount);
            return nullptr;
        }
    }
    auto* mesh = new Mesh();
    mesh->m_name = name;
    mesh->m_vertices = std::move(vertices);
    mesh->m_attributes = std::move(attributes);
    mesh->m_vertexSize = vertexSize;
    mesh->m_vertexCount = int(vertexCount);
    mesh->m_primitive = primitive;
    // With 65,536 vertices the highest index is 65,535, which still fits 16 bits. Just one of the
    // two index arrays is filled, and the getters tell the format by which one is empty.
    if (vertexCount <= 65536) {
        mesh->m_indices16.assign(indices.begin(), indices.end());
    } else {
        mesh->m_indices32 = std::move(indices);
    }
    int positionOffset = mesh->getAttributeOffset(VertexAttrib::Position);
    if (positionOffset >= 0) {
        size_t stride = size_t(vertexSize) / sizeof(float);
        size_t at = size_t(positionOffset) / sizeof(float);
        for (size_t v = 0; v < vertexCount; ++v) {
            const float* p = &mesh->m_vertices[v * stride + at];
            glm::vec3 position(p[0], p[1], p[2]);
            // The first vertex replaces the inverted starting bounds (1 and -1), which would
            // otherwise be merged into the result.
            if (v == 0) {
                mesh->m_boundsMin = mesh->m_boundsMax = position;
            } else {
                mesh->m_boundsMin = glm::min(mesh->m_boundsMin, position);
                mesh->m_boundsMax = glm::max(mesh->m_boundsMax, position);
            }
        }
    }
    mesh->autorelease();
    return mesh;
}

Mesh* Mesh::createCopies(const Mesh& source, int copies) {
    // A source that already has copies is refused because its vertices would end up with two
    // Instance attributes.
    if (copies < 1 || source.getIndexCount() == 0 || source.getPrimitiveType() != primitiveType::Triangles ||
        source.hasAttribute(VertexAttrib::Instance)) {
        logWarning("Mesh: no copies of [%s] (%d asked; indexed triangles without copies are needed)",
                   source.getName().c_str(), copies);
        return nullptr;
    }
    std::vector<MeshVertexAttribute> attributes = source.getVertexAttributes();
    MeshVertexAttribute instance;
    instance.kind = VertexAttrib::Instance;
    instance.size = 1;
    attributes.push_back(instance);
    // Counted in floats, not bytes, since it steps through a float array; each output vertex is
    // one float longer for the copy number.
    const size_t stride = size_t(source.getVertexSizeInBytes()) / sizeof(float);
    const size_t vertexCount = size_t(source.getVertexCount());
    const size_t indexCount = source.getIndexCount();
    std::vector<float> vertices;
    vertices.reserve((stride + 1) * vertexCount * size_t(copies));
    std::vector<uint32_t> indices;
    indices.reserve(indexCount * size_t(copies));
    for (int copy = 0; copy < copies; ++copy) {
        for (size_t v = 0; v < vertexCount; ++v) {
            const float* in = &source.m_vertices[v * stride];
            vertices.insert(vertices.end(), in, in + stride);
            vertices.push_back(float(copy));
        }
        // Shifts the indices to this copy's own vertices: with 100 source vertices, index 5 of
        // copy 2 becomes 205.
        const uint32_t base = uint32_t(size_t(copy) * vertexCount);
        for (size_t i = 0; i < indexCount; ++i) indices.push_back(base + source.getIndex(i));
    }
    // Going through create picks the index width for the combined size: 3 copies of 30,000
    // vertices make 90,000, so the result gets 32-bit indices even though the source had 16-bit
    // ones.
    return create(std::move(vertices), std::move(attributes), std::move(indices), primitiveType::Triangles,
                  source.getName() + " x" + std::to_string(copies));
}

Mesh::~Mesh() {
    // Buffer names belong to the context that made them. After a context change the same numbers
    // may name another object's buffers, so they are deleted only while the generation still
    // matches; 0 means nothing was uploaded.
    if (m_glGeneration != 0 && m_glGeneration == getGLContextGeneration()) {
        GLuint buffers[2] = {m_vertexBuffer, m_indexBuffer};
        glDeleteBuffers(2, buffers);
    }
}

// Sums the sizes of the attributes before the wanted one: after a 3-float position and a 3-float
// normal, the next starts at byte 24.
int Mesh::getAttributeOffset(VertexAttrib kind) const {
    int offset = 0;
    for (const MeshVertexAttribute& a : m_attributes) {
        if (a.kind == kind) return offset;
        offset += a.getSizeInBytes();
    }
    return -1;
}

bool Mesh::getAttributeValue(VertexAttrib kind, int vertex, float out[4]) const {
    int offset = getAttributeOffset(kind);
    if (offset < 0 || vertex < 0 || vertex >= m_vertexCount) return false;
    int size = 0;
    for (const MeshVertexAttribute& a : m_attributes)
        if (a.kind == kind) size = a.size;
    // Byte position turned into a float index: vertex 2 with a 24-byte stride and offset 12 gives
    // (48 + 12) / 4 = 15.
    const float* p = &m_vertices[(size_t(vertex) * m_vertexSize + offset) / sizeof(float)];
    for (int i = 0; i < 4; ++i) out[i] = i < size ? p[i] : 0.0f;
    return true;
}

void Mesh::upload() {
    if (!hasGLContext()) return;
    // Makes repeated calls cheap and leaves the buffer bindings alone once the data is in this
    // context.
    if (m_glGeneration == getGLContextGeneration()) return;
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(float)), m_vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    if (!m_indices16.empty()) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_indices16.size() * 2), m_indices16.data(), GL_STATIC_DRAW);
    } else if (!m_indices32.empty()) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_indices32.size() * 4), m_indices32.data(), GL_STATIC_DRAW);
    }
    m_vertexBuffer = buffers[0];
    m_indexBuffer = buffers[1];
    m_glGeneration = getGLContextGeneration();
}

uint32_t Mesh::getVertexBuffer() {
    upload();
    return hasGLContext() ? m_vertexBuffer : 0;
}

uint32_t Mesh::getIndexBuffer() {
    upload();
    return hasGLContext() ? m_indexBuffer : 0;
}

bool Mesh::bindBuffers() {
    if (!hasGLContext()) return false;
    upload();
    // Binds again even after upload, which returns without binding anything when the buffers
    // already exist.
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    return true;
}

}  // namespace hop
