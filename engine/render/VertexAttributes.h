// The standard vertex attributes: kinds, shader names, fixed locations and GL component types.
#pragma once

#include <cstdint>

namespace hop {

/// GL component types, with their OpenGL ES 2 values.
namespace vertexType {
constexpr uint32_t Byte = 0x1400;
constexpr uint32_t UnsignedByte = 0x1401;
constexpr uint32_t Short = 0x1402;
constexpr uint32_t UnsignedShort = 0x1403;
constexpr uint32_t UnsignedInt = 0x1405;
constexpr uint32_t Float = 0x1406;
}  // namespace vertexType

/// GL primitive types.
namespace primitiveType {
constexpr uint32_t Points = 0x0000;
constexpr uint32_t Lines = 0x0001;
constexpr uint32_t Triangles = 0x0004;
constexpr uint32_t TriangleStrip = 0x0005;
}  // namespace primitiveType

/// What a vertex attribute holds. The value is also the attribute location every program binds
/// the standard name to before linking, so one buffer layout fits every program.
enum class VertexAttrib : uint8_t {
    Position = 0,   ///< "a_position"
    Color = 1,      ///< "a_color"
    TexCoord = 2,   ///< "a_texCoord"
    Normal = 3,     ///< "a_normal"
    TexCoord1 = 4,  ///< "a_texCoord1"
    Tangent = 5,    ///< "a_tangent"
    Binormal = 6,   ///< "a_binormal"
    Instance = 7,   ///< "a_instance": which copy of a repeated mesh a vertex belongs to (Mesh::createCopies)
    Count = 8
};

/// The shader name of an attribute kind ("a_position", ...); "" for Count.
const char* getStandardAttributeName(VertexAttrib kind);

/// Bytes of one component of a GL type (4 for Float); 0 for an unknown type.
int getComponentSizeInBytes(uint32_t type);

}  // namespace hop
