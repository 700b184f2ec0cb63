// The hue sprite's colour matrix at the telling angles, its opacity scaling, its own program
// state per sprite, the missing frame, and its fragment shader checked as GLSL ES 1.00.
#include "effects/HueSprite.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

using Rows = std::array<std::array<float, 3>, 3>;

// hueMatrix writes into a plain C array, which can be neither returned nor passed on by value, so
// the nine numbers are copied into a nested std::array that the tests can build in place and hand
// to expectRows.
Rows hueRows(float angle) {
    float m[3][3];
    HueSprite::hueMatrix(m, angle);
    Rows rows;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rows[i][j] = m[i][j];
    return rows;
}

// Each element is compared by itself, so a failure names the angle through what and the row and
// column that are off, and the remaining elements are still checked.
void expectRows(const Rows& got, const Rows& expected, float tolerance, const char* what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(got[i][j], expected[i][j], tolerance) << what << " [" << i << "][" << j << "]";
}

// What the shader draws for a colour: the uploaded nine floats read column by column, Mᵀ · rgb.
std::array<float, 3> shaded(const std::array<float, 9>& rowMajor, std::array<float, 3> rgb) {
    std::array<float, 3> out{};
    // The index i picks a column and the three terms walk down its rows. With the third-turn
    // matrix {0,1,0}, {0,0,1}, {1,0,0}, red (1,0,0) keeps only row 0 and comes out as (0,1,0),
    // which is green.
    for (int i = 0; i < 3; ++i)
        out[i] = rowMajor[0 * 3 + i] * rgb[0] + rowMajor[1 * 3 + i] * rgb[1] + rowMajor[2 * 3 + i] * rgb[2];
    return out;
}

class HueSpriteTest : public gametest::GameTest {
protected:
    HueSprite* sprite() {
        HueSprite* s = HueSprite::create("particle_star.png");
        // Only a sprite that was really made joins the scene. A null is handed back as it is, so
        // that the calling test reports it through its own assertion.
        if (s) m_scene->addChild(s);
        return s;
    }
};

TEST_F(HueSpriteTest, HueMatricesAtZeroAThirdAndHalfATurn) {
    const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
    expectRows(hueRows(0.0f), Rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-6f, "0");
    // Half a turn gives −1/3 on the diagonal and 2/3 elsewhere. Each row still adds up to 1 (−1/3
    // + 2/3 + 2/3), so white and the greys pass through unchanged.
    expectRows(hueRows(float(M_PI)), Rows{{{-third, twoThirds, twoThirds}, {twoThirds, -third, twoThirds},
                                           {twoThirds, twoThirds, -third}}},
               1e-6f, "pi");
    // A third of a turn is a pure exchange of channels, with a single 1 in each row, one column to
    // the right of the diagonal and wrapping round in the last row.
    expectRows(hueRows(float(2 * M_PI / 3)), Rows{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, 1e-6f, "2pi/3");
}

TEST_F(HueSpriteTest, MatrixMultiplicationTakesItsOperandsInTheDocumentedOrder) {
    // c = b × a, and c may be the same array as an operand.
    float a[3][3] = {{1, 2, 0}, {0, 1, 0}, {0, 0, 1}};
    float b[3][3] = {{1, 0, 0}, {3, 1, 0}, {0, 0, 1}};
    float c[3][3];
    // Of the three entries checked below, only c[1][1] tells the order of the operands: b × a
    // gives 7 there and a × b would give 1. The 3 and the 2 come out the same either way.
    HueSprite::matrixMult(a, b, c);
    EXPECT_EQ(c[1][0], 3.0f);
    EXPECT_EQ(c[1][1], 7.0f);  // b row 1 · a column 1 = 3·2 + 1·1
    EXPECT_EQ(c[0][1], 2.0f);
    // The result goes into the array that is also the second operand, so b holds the product
    // afterwards and its centre changes from 1 to 7.
    HueSprite::matrixMult(a, b, b);
    EXPECT_EQ(b[1][1], 7.0f);
}

TEST_F(HueSpriteTest, ThirdTurnDrawsRedAsGreenGreenAsBlueBlueAsRed) {
    HueSprite* s = sprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getHue(), 0.0f);
    s->setHue(float(2 * M_PI / 3));
    const std::array<float, 9>& m = s->getColorMatrix();
    // Each case sends one pure channel through shaded, which reads the uploaded floats in the
    // shader's order. Reading them row by row would turn the cycle round and draw red as blue.
    struct Case {
        std::array<float, 3> in, out;
    } cases[] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}};
    for (const Case& c : cases) {
        std::array<float, 3> got = shaded(m, c.in);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.out[i], 1e-5f);
    }
}

TEST_F(HueSpriteTest, OpacityScalesTheMatrixAndTheAlphaAlike) {
    HueSprite* s = sprite();
    ASSERT_NE(s, nullptr);
    // The hue stays at zero, so the matrix is the identity times the opacity: 128/255, about
    // 0.502, on the diagonal and nothing elsewhere.
    s->setOpacity(128);
    const float alpha = 128.0f / 255.0f;
    EXPECT_FLOAT_EQ(s->getAlpha(), alpha);
    const std::array<float, 9>& m = s->getColorMatrix();
    // In a flat array of nine the diagonal sits at 0, 4 and 8, the indices that 4 divides.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], (i % 4 == 0) ? alpha : 0.0f, 1e-6f) << i;
    const hop::UniformValue* uAlpha = s->getProgramState()->getUniform("u_alpha");
    ASSERT_NE(uAlpha, nullptr);
    EXPECT_FLOAT_EQ(uAlpha->floats.at(0), alpha);
    ASSERT_NE(s->getProgramState()->getUniform("u_hue"), nullptr);
    // The hue uniform is held as a callback and not as stored floats, so only its kind is checked
    // here. The numbers themselves are read through getColorMatrix.
    EXPECT_EQ(s->getProgramState()->getUniform("u_hue")->kind, hop::UniformValue::Kind::Callback);

    // Through a parent that passes its opacity down, the displayed opacity counts.
    hop::Node* parent = hop::Node::create();
    // The parent has to be told to pass its opacity on. The child's own opacity is never set here,
    // yet its first matrix element must become 51/255 = 0.2.
    parent->setCascadeOpacityEnabled(true);
    m_scene->addChild(parent);
    HueSprite* child = HueSprite::create("particle_star.png");
    ASSERT_NE(child, nullptr);
    parent->addChild(child);
    parent->setOpacity(51);
    EXPECT_NEAR(child->getColorMatrix()[0], 51.0f / 255.0f, 1e-6f);
}

TEST_F(HueSpriteTest, EverySpriteHasItsOwnStateOnTheCachedProgram) {
    HueSprite* a = sprite();
    HueSprite* b = sprite();
    ASSERT_TRUE(a && b);
    // The state objects differ while the program is one and the same, the one the cache holds
    // under kProgramName. Uniform values set for one sprite therefore cannot leak into another.
    EXPECT_NE(a->getProgramState(), b->getProgramState());
    EXPECT_EQ(a->getProgramState()->getProgram(), b->getProgramState()->getProgram());
    EXPECT_EQ(hop::ProgramCache::getInstance().getProgram(HueSprite::kProgramName), a->getProgramState()->getProgram());
    a->setHue(float(M_PI));
    // After half a turn the first element of a would be −1/3, so a matrix shared by the two
    // sprites would show up here as something other than 1.
    EXPECT_NEAR(b->getColorMatrix()[0], 1.0f, 1e-6f) << "the other keeps its hue";
}

TEST_F(HueSpriteTest, MissingFrameOrTextureGivesNull) {
    // These factories log a failed assertion and return null, and execution goes on, so the
    // message and the result can both be checked.
    EXPECT_EQ(HueSprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    EXPECT_TRUE(m_log.contains("Assert failed: Invalid spriteFrameName: no_such_frame.png"));
    EXPECT_EQ(HueSprite::createWithTexture(nullptr), nullptr);
    EXPECT_TRUE(m_log.contains("Assert failed: Invalid texture for sprite"));
    EXPECT_EQ(HueSprite::createWithSpriteFrame(nullptr), nullptr);
    // The sheet has to be loaded before a frame can be found by its name. Otherwise the next call
    // would end like the missing frame above.
    ASSERT_TRUE(loadSheet("game_ui.plist"));
    HueSprite* framed = HueSprite::createWithSpriteFrameName("btn_skill_normal.png");
    ASSERT_NE(framed, nullptr);
    EXPECT_GT(framed->getContentSize().width, 0.0f);
}

TEST_F(HueSpriteTest, FragmentShaderIsGlslEs100) {
    const std::string file = (m_dir / "hue.frag").string();
    // The stream is a temporary that closes at the end of the statement, so the whole shader is on
    // disk before the validator opens it. The version directive must come first in GLSL source,
    // and the .frag ending tells the validator which stage to check.
    std::ofstream(file) << "#version 100\n" << HueSprite::shaderBody();
    // Standard error is joined to standard output, so whatever the tool prints ends up in the
    // failure message.
    FILE* pipe = popen(("glslangValidator " + file + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr) << "glslangValidator (glslang-tools) is needed";
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
    // The pipe is read to its end before it is closed, so the output is complete. A shell that
    // cannot find the command exits with a non-zero status, which fails the check below as well.
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // Wrapping one side in std::string makes this a comparison of the text and not of two
    // pointers.
    EXPECT_EQ(std::string(HueSprite::colorRotationShaderBody()), HueSprite::shaderBody());
}

}  // namespace
