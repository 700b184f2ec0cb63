// The standard vertex attributes: kinds, shader names, fixed locations and GL component types.
#include "engine/render/VertexAttributes.h"

namespace hop {

// Maps attribute kinds to shader names and component types to byte sizes; ShaderProgram::link()
// walks the kinds by number and binds each name to that number, so a new kind needs a case here.
const char* getStandardAttributeName(VertexAttrib kind) {
    switch (kind) {
    case VertexAttrib::Position: return "a_position";
    case VertexAttrib::Color: return "a_color";
    case VertexAttrib::TexCoord: return "a_texCoord";
    case VertexAttrib::Normal: return "a_normal";
    case VertexAttrib::TexCoord1: return "a_texCoord1";
    case VertexAttrib::Tangent: return "a_tangent";
    case VertexAttrib::Binormal: return "a_binormal";
    case VertexAttrib::Instance: return "a_instance";
    case VertexAttrib::Count: break;
    }
    return "";
}

// Unlisted types give 0, so check the result before dividing by it or computing a stride.
int getComponentSizeInBytes(uint32_t type) {
    switch (type) {
    case vertexType::Byte:
    case vertexType::UnsignedByte: return 1;
    case vertexType::Short:
    case vertexType::UnsignedShort: return 2;
    case vertexType::UnsignedInt:
    case vertexType::Float: return 4;
    default: return 0;
    }
}

}  // namespace hop
