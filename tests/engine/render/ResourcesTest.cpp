// Tests the CPU side of render resources: images, textures and their cache, meshes, program states.
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Image.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TextureCube.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hop {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    // The texture cache is shared by the whole process, so textures left in it would upset the
    // counts in later tests. It is emptied first, then the pool drops what is still waiting there.
    void TearDown() override {
        TextureCache::getInstance().removeAll();
        AutoreleasePool::getInstance().drain();
    }
    test::ScratchFolder m_scratch;
    // Built from m_scratch, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    const std::string m_dir{m_scratch.path() + "/"};  // the scratch folder, ending with '/'
    test::LogCapture m_log;
};

TEST_F(ResourcesTest, ImagesRoundTripThroughPngAndJpg) {
    Image image;
    image.initFilled(8, 4, 200, 100, 50, 255);
    ASSERT_TRUE(image.saveToFile(m_dir + "a.png"));
    ASSERT_TRUE(image.saveToFile(m_dir + "a.jpg"));
    // The ending of the name picks the format, and one that is not supported is reported as a
    // failure.
    EXPECT_FALSE(image.saveToFile(m_dir + "a.bmp"));
    for (const char* name : {"a.png", "a.jpg"}) {
        Image back;
        ASSERT_TRUE(back.initWithFile(m_dir + name));
        EXPECT_EQ(back.getWidth(), 8);
        EXPECT_EQ(back.getHeight(), 4);
        // JPG is lossy, so the colours may be off by up to 3. PNG would give them back exactly,
        // but both share one check.
        EXPECT_NEAR(back.getPixel(3, 2)[0], 200, 3);
        EXPECT_NEAR(back.getPixel(3, 2)[2], 50, 3);
    }
}

TEST_F(ResourcesTest, BrokenImagesAreRefusedWithALogLine) {
    {
        // The inner block closes the stream, so the bytes are in the file before it is loaded.
        std::ofstream out(m_dir + "broken.png", std::ios::binary);
        // The text begins with a correct PNG signature, so the file looks like an image at first
        // and has to fail on the content after it.
        out << "\x89PNG\r\n\x1a\n garbage";
    }
    EXPECT_EQ(Texture2D::createWithFile(m_dir + "broken.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance().addImage(m_dir + "missing.png"), nullptr);
    EXPECT_TRUE(m_log.contains("broken.png"));
    EXPECT_TRUE(m_log.contains("missing.png"));
    // A failed load must not leave an empty entry under its path, or a later request would find
    // that in place of trying the file.
    EXPECT_EQ(TextureCache::getInstance().getCount(), 0u);
}

TEST_F(ResourcesTest, TexturesArePremultipliedCachedByPathAndHeldByReference) {
    Image image;
    image.initFilled(2, 2, 200, 100, 0, 128);
    ASSERT_TRUE(image.saveToFile(m_dir + "half.png"));
    TextureCache& cache = TextureCache::getInstance();
    Texture2D* texture = cache.addImage(m_dir + "half.png");
    ASSERT_NE(texture, nullptr);
    // The second request returns the same object, which shows that the path is the key and the
    // file is not turned into a second texture.
    EXPECT_EQ(cache.addImage(m_dir + "half.png"), texture);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getImage().getPixel(1, 1)[0], 100);  // 200 × 128 / 255
    // Only the colours are multiplied; the alpha itself keeps its value.
    EXPECT_EQ(texture->getImage().getPixel(1, 1)[3], 128);

    // A holder keeps drawing with the texture after the cache lets it go.
    RefPtr<Texture2D> holder(texture);
    // Emptying the pool first drops any references waiting there, so it is the holder that keeps
    // the texture in use when the cache clears the unused ones.
    AutoreleasePool::getInstance().drain();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getCount(), 1u);
    // Unlike the clearing above, removal by path takes the entry out even though the texture is
    // still held elsewhere.
    cache.removeTexture(m_dir + "half.png");
    EXPECT_EQ(cache.getTexture(m_dir + "half.png"), nullptr);
    EXPECT_EQ(holder->getWidth(), 2);
    EXPECT_EQ(holder->getGLName(), 0u);  // headless: nothing uploaded
}

TEST_F(ResourcesTest, CubeFacesAreMadeSquareAndEqual) {
    std::array<Image, 6> faces;
    // Face 2 is 16x8 and the others are 8x8, so one is not square and the sizes differ. The blue
    // value, 0 to 200 in steps of 40, marks each face and still fits a byte.
    for (size_t i = 0; i < 6; ++i) faces[i].initFilled(i == 2 ? 16 : 8, i == 2 ? 8 : 8, 0, 0, uint8_t(i * 40), 255);
    TextureCube* cube = TextureCube::createWithImages(faces);
    ASSERT_NE(cube, nullptr);
    // The longest side of any face decides, so every face is brought to 16x16.
    EXPECT_EQ(cube->getSize(), 16);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cube->getFace(i).getWidth(), 16);
        EXPECT_EQ(cube->getFace(i).getHeight(), 16);
        // A face of one flat colour keeps it when scaled, so the blue value shows that the faces
        // stayed in order.
        EXPECT_EQ(cube->getFace(i).getPixel(5, 5)[2], i * 40);
    }
    std::array<Image, 6> withHole = faces;
    // An image without pixels cannot be scaled into a face, and one such face refuses the whole
    // cube.
    withHole[4] = Image();
    EXPECT_EQ(TextureCube::createWithImages(withHole), nullptr);
}

TEST_F(ResourcesTest, MeshesCheckTheirLayoutAndIndices) {
    // Three position floats and two texture floats make 5 per vertex, or 20 bytes. The 15 numbers
    // below are therefore 3 vertices, and the texture coordinates start at byte 12.
    std::vector<MeshVertexAttribute> layout = {{VertexAttrib::Position, 3}, {VertexAttrib::TexCoord, 2}};
    std::vector<float> vertices = {0, 0, 0, 0, 0, 4, 1, -2, 1, 0, 0, 5, 3, 1, 1};
    Mesh* mesh = Mesh::create(vertices, layout, {0, 1, 2});
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getVertexCount(), 3);
    EXPECT_EQ(mesh->getVertexSizeInBytes(), 20);
    EXPECT_EQ(mesh->getAttributeOffset(VertexAttrib::TexCoord), 12);
    // A missing attribute gives -1 because 0 is a real offset, that of the first attribute.
    EXPECT_EQ(mesh->getAttributeOffset(VertexAttrib::Normal), -1);
    // The bounds are taken for each axis by itself: no vertex lies at (0, 0, -2). The texture
    // coordinates stored between the positions must not enter them.
    EXPECT_EQ(mesh->getBoundsMin(), glm::vec3(0, 0, -2));
    EXPECT_EQ(mesh->getBoundsMax(), glm::vec3(4, 5, 3));
    EXPECT_EQ(Mesh::create(vertices, layout, {0, 1, 3}), nullptr);                       // index past the end
    EXPECT_EQ(Mesh::create({0, 0, 0, 0}, layout, {}), nullptr);                          // does not fit
    EXPECT_EQ(Mesh::create(vertices, {{VertexAttrib::Position, 5}}, {}), nullptr);       // 5 components

    // 70,000 vertices are more than a 16-bit index can address (65,536), so the mesh has to choose
    // the wider format by itself.
    std::vector<float> many(70000 * 3, 0.0f);
    Mesh* big = Mesh::create(many, {{VertexAttrib::Position, 3}}, {0, 69999, 1});
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getIndexFormat(), vertexType::UnsignedInt);
    // Cut to 16 bits this index would come back as 69999 - 65536 = 4463, so the check shows that
    // it was stored whole.
    EXPECT_EQ(big->getIndex(1), 69999u);
}

TEST_F(ResourcesTest, AMeshOfCopiesRepeatsTheVerticesTaggedWithTheirCopy) {
    std::vector<MeshVertexAttribute> layout = {{VertexAttrib::Position, 3}, {VertexAttrib::TexCoord, 2}};
    std::vector<float> vertices = {0, 0, 0, 0, 0, 4, 1, -2, 1, 0, 0, 5, 3, 1, 1, 1, 1, 1, 0.5f, 0.5f};
    Mesh* mesh = Mesh::create(vertices, layout, {0, 1, 2, 2, 1, 3}, primitiveType::Triangles, "quad");
    ASSERT_NE(mesh, nullptr);
    Mesh* copies = Mesh::createCopies(*mesh, 3);
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->getVertexCount(), 12);
    EXPECT_EQ(copies->getIndexCount(), 18u);
    // The copy number goes behind the five source floats, 5 * 4 = 20 bytes in, so the offsets of
    // the source's own attributes stay as they were.
    EXPECT_EQ(copies->getAttributeOffset(VertexAttrib::Instance), 20) << "after the source's attributes";
    // Vertex v of a copy has the number copy * 4 + v. In copy 2 the last index is entry 2 * 6 + 5
    // = 17; the source holds 3 there, so it becomes 3 + 4 * 2 = 11.
    for (int copy = 0; copy < 3; ++copy) {
        for (int v = 0; v < 4; ++v) {
            float in[4], out[4], instance[4];
            ASSERT_TRUE(mesh->getAttributeValue(VertexAttrib::TexCoord, v, in));
            ASSERT_TRUE(copies->getAttributeValue(VertexAttrib::TexCoord, copy * 4 + v, out));
            ASSERT_TRUE(copies->getAttributeValue(VertexAttrib::Instance, copy * 4 + v, instance));
            // Only two floats are compared because the texture coordinate has two components; the
            // arrays have room for four.
            EXPECT_EQ(out[0], in[0]);
            EXPECT_EQ(out[1], in[1]);
            EXPECT_EQ(instance[0], float(copy));
        }
        // Copy k's triangles are the source's, moved to its vertices: the first k × 6 indices
        // draw the first k copies.
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(copies->getIndex(size_t(copy) * 6 + i), mesh->getIndex(i) + 4u * copy);
    }
    // Copies lie on top of each other, since only their number differs, so the bounds do not grow
    // with the count.
    EXPECT_EQ(copies->getBoundsMin(), mesh->getBoundsMin());
    EXPECT_EQ(copies->getBoundsMax(), mesh->getBoundsMax());

    EXPECT_EQ(Mesh::createCopies(*mesh, 0), nullptr);
    EXPECT_EQ(Mesh::createCopies(*copies, 2), nullptr) << "copies of copies would mix up their numbers";
    // Without indices there is nothing to shift for each copy, so such a mesh is accepted by
    // create but refused by createCopies.
    Mesh* unindexed = Mesh::create(vertices, layout, {});
    ASSERT_NE(unindexed, nullptr);
    EXPECT_EQ(Mesh::createCopies(*unindexed, 2), nullptr);
}

TEST_F(ResourcesTest, ProgramsFromFilesAreReadOnceAndCachedByName) {
    ProgramCache& cache = ProgramCache::getInstance();
    // The files do not exist yet. The failure must return null, name the file in the log and cache
    // nothing, or the second attempt under the same name could not succeed.
    EXPECT_EQ(cache.loadProgram("test_rim", m_dir + "rim.vert", m_dir + "rim.frag"), nullptr);
    EXPECT_TRUE(m_log.contains("rim.vert"));
    EXPECT_EQ(cache.getProgram("test_rim"), nullptr);
    {
        // Each stream is a temporary that closes at the end of its statement, so both sources are
        // complete before they are loaded.
        std::ofstream(m_dir + "rim.vert") << "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
        std::ofstream(m_dir + "rim.frag") << "void main() { gl_FragColor = vec4(1.0); }\n";
    }
    ShaderProgram* program = cache.loadProgram("test_rim", m_dir + "rim.vert", m_dir + "rim.frag");
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getVertexSource().find("a_position"), std::string::npos);
    // Later requests take the cached program and do not read the files again.
    std::filesystem::remove(m_dir + "rim.vert");
    // With rim.vert deleted, reading again would fail as the first call did. The same pointer can
    // only come from the cache.
    EXPECT_EQ(cache.loadProgram("test_rim", m_dir + "rim.vert", m_dir + "rim.frag"), program);
    EXPECT_EQ(cache.getProgram("test_rim"), program);
    // The program cache is shared too, and TearDown does not clear it, so the test takes its own
    // program out.
    cache.removeProgram("test_rim");
    EXPECT_EQ(cache.getProgram("test_rim"), nullptr);
}

TEST_F(ResourcesTest, ProgramStatesKeepUniformsAndBindMeshAttributes) {
    ShaderProgram* program = ProgramCache::getInstance().getProgram(builtinProgram::Model);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(ProgramCache::getInstance().getProgram(builtinProgram::Model), program);
    EXPECT_EQ(ProgramCache::getInstance().getProgram("no such program"), nullptr);
    // Everyone who asks for the shared state of a program gets the same object, while create makes
    // a separate one. A value set on one must not appear in the other.
    ProgramState* shared = ProgramState::getShared(program);
    EXPECT_EQ(ProgramState::getShared(program), shared);
    ProgramState* own = ProgramState::create(program);
    EXPECT_NE(own, shared);

    shared->setUniformVec3("u_outlineColor", glm::vec3(0.3f));
    shared->setUniformVec3("u_outlineColor", glm::vec3(0.4f));  // the last value wins
    shared->setUniformFloat("u_outlineWidth", 0.03f);
    ASSERT_NE(shared->getUniform("u_outlineColor"), nullptr);
    EXPECT_FLOAT_EQ(shared->getUniform("u_outlineColor")->floats[2], 0.4f);
    EXPECT_EQ(own->getUniform("u_outlineColor"), nullptr);
    int calls = 0;
    // Setting a callback only stores it. It counts its calls so that the end of the test can show
    // that none was made without something to apply to.
    shared->setUniformCallback("u_hue", [&calls](ShaderProgram*, int) { ++calls; });
    EXPECT_EQ(shared->getUniform("u_hue")->kind, UniformValue::Kind::Callback);
    // A slot found once sets the same uniform as its name, and outlives a removal.
    UniformSlot width = shared->findUniformSlot("u_outlineWidth");
    EXPECT_EQ(shared->findUniformSlot("u_outlineWidth").index, width.index);
    // Looking up a name that was never set still gives a usable slot. It reserves a place without
    // a value, so getUniform goes on returning null until something is set through it.
    UniformSlot tint = shared->findUniformSlot("u_tint");
    EXPECT_EQ(shared->getUniform("u_tint"), nullptr);  // found, but no value yet
    shared->setUniformVec4(tint, glm::vec4(1, 2, 3, 4));
    ASSERT_NE(shared->getUniform("u_tint"), nullptr);
    EXPECT_FLOAT_EQ(shared->getUniform("u_tint")->floats[3], 4.0f);
    shared->removeUniform("u_outlineWidth");
    EXPECT_EQ(shared->getUniform("u_outlineWidth"), nullptr);
    // The slot was found before the removal and still leads to the same name. The new value also
    // changes the kind from a float to a Vec3, so a slot is not tied to the kind it first held.
    shared->setUniformVec3(width, glm::vec3(7.0f));
    ASSERT_NE(shared->getUniform("u_outlineWidth"), nullptr);
    EXPECT_EQ(shared->getUniform("u_outlineWidth")->kind, UniformValue::Kind::Vec3);
    shared->removeUniform("u_outlineWidth");
    EXPECT_EQ(shared->getUniform("u_outlineWidth"), nullptr);
    // Applying reports failure when there is no GL program to apply to, and must return before it
    // runs the uniform callbacks.
    EXPECT_FALSE(shared->apply(glm::mat4(1.0f)));  // headless: nothing to apply to
    EXPECT_EQ(calls, 0);

    std::vector<MeshVertexAttribute> layout = {
        {VertexAttrib::Position, 3}, {VertexAttrib::Normal, 3}, {VertexAttrib::TexCoord, 2}, {VertexAttrib::Color, 4}};
    // The four attributes take 3 + 3 + 2 + 4 = 12 floats, so twelve zeros are exactly one vertex
    // of 48 bytes. Fewer would not fit the layout and give no mesh.
    Mesh* mesh = Mesh::create(std::vector<float>(12, 0.0f), layout, {});
    ASSERT_NE(mesh, nullptr);
    own->setVertexAttribsFromMesh(*mesh);
    const auto& bound = own->getVertexAttribs();
    ASSERT_EQ(bound.size(), 4u);
    const char* names[] = {"a_position", "a_normal", "a_texCoord", "a_color"};
    // Each offset adds the bytes before it: 3 floats make 12, 3 more make 24, 2 more make 32. The
    // stride is the whole vertex, 48, for all four.
    const size_t offsets[] = {0, 12, 24, 32};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bound[i].name, names[i]);
        EXPECT_EQ(bound[i].offset, offsets[i]);
        EXPECT_EQ(bound[i].stride, 48);
    }
    // The shared state outlives the test unless it is cleared, and its u_hue callback refers to
    // the local variable calls, which is gone once this function returns.
    ProgramState::clearShared();
    AutoreleasePool::getInstance().drain();
}

}  // namespace
}  // namespace hop
