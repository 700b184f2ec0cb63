// Real frames of a shipped run: lit cell tops show the run's colours unclipped, holes in the track
// stay at least three times darker than the cell tops next to them (in rainbow mode as well, with
// the terrain's ambient light tinted away), and the runner keeps its dark details under the band.
#include "tests/gl/GLTestContext.h"

#include "core/GameConstants.h"
#include "core/RoleManager.h"
#include "runner/MainScene.h"
#include "runner/PatternsManager.h"
#include "runner/RunController.h"
#include "runner/Runner.h"
#include "runner/TerrainCell.h"
#include "runner/TerrainLayer.h"
#include "runner/TerrainPatternLayer.h"
#include "ui/UIManager.h"
#include "world/Decorator.h"

#include "tests/game/core/GameTestSupport.h"

#include "engine/core/Layer.h"
#include "engine/core/Random.h"
#include "engine/core/Touch.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene3d/AABB.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/FrameRenderer.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Ray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 1080;
// Off the start and into the first drawn patterns of the shipped catalogue, where the track has gaps.
constexpr int kHopsToHoles = 6;

// Relative luminance of an 8-bit sRGB colour (linear light, no offset).
float luminance(const uint8_t* p) {
    auto linear = [](uint8_t c) {
        float v = c / 255.0f;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(p[0]) + 0.7152f * linear(p[1]) + 0.0722f * linear(p[2]);
}

// A pixel of the frame, by screen position with the origin at the bottom left (as the camera projects).
const uint8_t* pixel(const hop::Image& image, float x, float y) {
    int px = std::clamp(static_cast<int>(x), 0, image.getWidth() - 1);
    int py = std::clamp(image.getHeight() - 1 - static_cast<int>(y), 0, image.getHeight() - 1);
    return image.getPixel(px, py);
}

struct TopSample {
    hop::Vec2 screen;
    hop::Color3B tint;
    const uint8_t* rgb;
};

class RunnerLookGL : public gametest::ScratchWorldTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_gl = std::make_unique<hop::test::GLTestContext>(kWidth, kHeight);
        ASSERT_TRUE(m_gl->isReady()) << m_gl->getError();
        openScratchWorld();
        hop::KeyValueStore& store = hop::KeyValueStore::getInstance();
        store.setString(KEY_USER_DEFAULT_ROLE_ID, "role_girl1");
        for (const char* key : {KEY_LAST_REACH_DIFFICULT_LEVEL, KEY_USER_GOLD_NUM, KEY_USER_HEART_NUM}) {
            store.setString(key, "0");
        }
        store.setString(KEY_MAX_REACH_DIFFICULT_LEVEL, "1");  // no help overlay
        ASSERT_TRUE(RoleManager::getInstance()->init());
        ASSERT_TRUE(PatternsManager::getInstance()->init("patterns.plist"));  // the shipped catalogue
        hop::SpriteFrameCache::getInstance().loadSheet("common_ui.plist", "common_ui.png");
        hop::seedRandom(5);
        m_log.clear();
        hop::Director* director = hop::Director::getInstance();
        director->end();
        director->startAnimation();
        director->getEventDispatcher()->removeAllEventListeners();
        director->setDesignSize(hop::Size(960.0f, 1920.0f));
        m_scene = hop::Scene::create();
        m_host = hop::Layer::create();
        m_scene->addChild(m_host);
        director->runWithScene(m_scene);
        director->step(kFrame);
        m_host->addChild(MainScene::create());
        for (int i = 0; i < 240 && controller()->getGameState() != RunController::GAME_STATE_RUNNING; ++i) {
            stepFrames(1);
        }
        ASSERT_EQ(controller()->getGameState(), RunController::GAME_STATE_RUNNING);
    }

    void TearDown() override {
        if (m_host) m_host->removeAllChildren();
        if (controller()->getHostLayer()) controller()->destroy();
        hop::Director::getInstance()->end();
        hop::AutoreleasePool::getInstance().drain();
        closeScratchWorld();
        m_gl.reset();
    }

    static RunController* controller() { return RunController::getInstance(); }

    // Forward hops as a player taps them, each waited for until the runner is idle again.
    void hopForward(int hops) {
        hop::EventDispatcher* dispatcher = hop::Director::getInstance()->getEventDispatcher();
        const hop::Vec2 point(480.0f, 700.0f);
        for (int i = 0; i < hops; ++i) {
            hop::RefPtr<hop::Touch> touch(hop::Touch::create(100 + i));
            touch->begin(hop::Vec2(point.x, 1920.0f - point.y), point);
            dispatcher->dispatchTouchesBegan({touch.get()});
            stepFrames(1);
            dispatcher->dispatchTouchesEnded({touch.get()});
            stepFrames(3);
            for (int f = 0; f < 120 && controller()->getMainPlayer()->getState() != Runner::Idle; ++f) stepFrames(1);
        }
    }

    hop::Image frame(const std::string& name) {
        hop::RenderQueue queue;
        hop::renderScene(*m_scene, queue, m_gl->getDevice(), hop::Color4F(0, 0, 0, 1));
        hop::Image image = m_gl->capture();
        m_savedPath = hop::test::GLTestContext::save(image, m_scratch.path(), name);
        // The same frame without the HUD: where the two differ, a HUD widget (the skill ring
        // above the help button's row, say) covers the world, and the world is not judged there.
        hop::Node* hud = UIManager::getInstance()->getRunnerUI();
        if (hud && hud->isVisible()) {
            hud->setVisible(false);
            hop::RenderQueue bareQueue;
            hop::renderScene(*m_scene, bareQueue, m_gl->getDevice(), hop::Color4F(0, 0, 0, 1));
            m_bare = m_gl->capture();
            hud->setVisible(true);
        } else {
            m_bare = image;
        }
        return image;
    }

    // Whether a HUD widget covers a screen point of the frame last taken.
    bool underHud(const hop::Image& image, float x, float y) const {
        const uint8_t* shown = pixel(image, x, y);
        const uint8_t* bare = pixel(m_bare, x, y);
        return shown[0] != bare[0] || shown[1] != bare[1] || shown[2] != bare[2];
    }

    // Every box a ray can meet in the run's world: cells, their decorators, the runner.
    std::vector<hop::AABB> solidBoxes() const {
        std::vector<hop::AABB> boxes;
        TerrainLayer* terrain = controller()->getTerrainLayer();
        for (size_t i = 0; i < terrain->getPatternLayerCount(); ++i) {
            TerrainPatternLayer* layer = terrain->getPatternLayer(static_cast<int>(i));
            if (!layer) continue;
            for (const auto& cell : layer->getCells()) boxes.push_back(cell->getWorldBoundingBox());
            for (const auto& decorator : layer->getDecorators()) {
                if (decorator) boxes.push_back(decorator->getWorldBoundingBox());
            }
        }
        boxes.push_back(controller()->getMainPlayer()->getWorldBoundingBox());
        return boxes;
    }

    // The centre of every tinted cell top the camera sees unhidden, with the frame's pixel there.
    std::vector<TopSample> visibleTops(const hop::Image& image) const {
        std::vector<TopSample> tops;
        hop::Camera* camera = controller()->getMainCamera();
        const hop::Size view(static_cast<float>(kWidth), static_cast<float>(kHeight));
        const std::vector<hop::AABB> boxes = solidBoxes();
        TerrainLayer* terrain = controller()->getTerrainLayer();
        for (size_t i = 0; i < terrain->getPatternLayerCount(); ++i) {
            TerrainPatternLayer* layer = terrain->getPatternLayer(static_cast<int>(i));
            if (!layer) continue;
            for (const auto& cell : layer->getCells()) {
                const hop::Color3B tint = cell->getColor();
                if (tint.r == 255 && tint.g == 255 && tint.b == 255) continue;  // the white start
                if (cell->getNumberOfRunningActions() > 0 || !cell->getChildren().empty()) continue;
                const hop::AABB box = cell->getWorldBoundingBox();
                const hop::Vec3 top((box.getMin().x + box.getMax().x) * 0.5f, box.getMax().y, (box.getMin().z + box.getMax().z) * 0.5f);
                const hop::Vec3 at = camera->project(top, view);
                if (at.z <= 0.0f || at.z >= 1.0f || at.x < 0.1f * kWidth || at.x > 0.9f * kWidth ||
                    at.y < 0.15f * kHeight || at.y > 0.85f * kHeight) {
                    continue;  // off screen or under the top and bottom rows of the HUD
                }
                if (underHud(image, at.x, at.y)) continue;
                const hop::Ray ray = camera->getRayThroughScreenPoint(hop::Vec2(at.x, at.y), view);
                float own = 0.0f;
                if (!ray.intersects(box, &own)) continue;
                bool hidden = false;
                for (const hop::AABB& other : boxes) {
                    float d = 0.0f;
                    if (!(other.getMin() == box.getMin() && other.getMax() == box.getMax()) && ray.intersects(other, &d) && d < own - 0.01f) {
                        hidden = true;
                        break;
                    }
                }
                if (!hidden) tops.push_back({hop::Vec2(at.x, at.y), tint, pixel(image, at.x, at.y)});
            }
        }
        return tops;
    }

    // Screen points whose ray passes through the track (between the rails, along the built
    // patterns) and meets no box at all, grown by half a unit for the outline: the void shows there.
    std::vector<hop::Vec2> holePoints(const hop::Image& image) const {
        std::vector<hop::Vec2> holes;
        hop::Camera* camera = controller()->getMainCamera();
        const hop::Size view(static_cast<float>(kWidth), static_cast<float>(kHeight));
        std::vector<hop::AABB> boxes = solidBoxes();
        float nearZ = -std::numeric_limits<float>::max(), farZ = std::numeric_limits<float>::max();
        TerrainLayer* terrain = controller()->getTerrainLayer();
        for (size_t i = 0; i < terrain->getPatternLayerCount(); ++i) {
            TerrainPatternLayer* layer = terrain->getPatternLayer(static_cast<int>(i));
            if (!layer) continue;
            for (const auto& cell : layer->getCells()) {
                const hop::AABB box = cell->getWorldBoundingBox();
                nearZ = std::max(nearZ, box.getMax().z);
                farZ = std::min(farZ, box.getMin().z);
            }
        }
        for (hop::AABB& box : boxes) {
            box = hop::AABB(box.getMin() - hop::Vec3(0.5f), box.getMax() + hop::Vec3(0.5f));
        }
        for (int y = static_cast<int>(0.15f * kHeight); y < static_cast<int>(0.85f * kHeight); y += 6) {
            for (int x = static_cast<int>(0.1f * kWidth); x < static_cast<int>(0.9f * kWidth); x += 6) {
                const hop::Ray ray = camera->getRayThroughScreenPoint(hop::Vec2(x + 0.5f, y + 0.5f), view);
                float toTop = 0.0f;
                if (!ray.intersectsPlane(hop::Vec3(0.0f, 1.0f, 0.0f), 2.4f, &toTop)) continue;
                const hop::Vec3 onTop = ray.origin + ray.direction * toTop;
                if (std::fabs(onTop.x) > 19.0f || onTop.z > nearZ - 1.0f || onTop.z < farZ + 1.0f) continue;
                bool meets = false;
                for (const hop::AABB& box : boxes) {
                    if (ray.intersects(box)) {
                        meets = true;
                        break;
                    }
                }
                if (!meets && !underHud(image, x + 0.5f, y + 0.5f)) holes.emplace_back(x + 0.5f, y + 0.5f);
            }
        }
        return holes;
    }

    // Every hole point against the nearest visible cell top: the top must be 3 times as bright.
    void expectHolesReadable(const hop::Image& image, const char* when) {
        const std::vector<TopSample> tops = visibleTops(image);
        const std::vector<hop::Vec2> holes = holePoints(image);
        ASSERT_GT(tops.size(), 10u) << when;
        ASSERT_GT(holes.size(), 20u) << when << ": the shipped run at seed 5 shows holes";
        float worst = std::numeric_limits<float>::max();
        hop::Vec2 worstAt(0.0f, 0.0f);
        for (const hop::Vec2& hole : holes) {
            const TopSample* nearest = nullptr;
            float best = std::numeric_limits<float>::max();
            for (const TopSample& top : tops) {
                const float d = glm::length(top.screen - hole);
                if (d < best) {
                    best = d;
                    nearest = &top;
                }
            }
            const float ratio = luminance(nearest->rgb) / std::max(luminance(pixel(image, hole.x, hole.y)), 1e-4f);
            if (ratio < worst) {
                worst = ratio;
                worstAt = hole;
            }
        }
        const uint8_t* p = pixel(image, worstAt.x, worstAt.y);
        EXPECT_GE(worst, 3.0f) << when << ": the hole at (" << worstAt.x << ", " << worstAt.y << ") shows ("
                               << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ") in " << m_savedPath;
    }

    std::unique_ptr<hop::test::GLTestContext> m_gl;
    hop::Scene* m_scene = nullptr;
    hop::Layer* m_host = nullptr;
    std::string m_savedPath;
    hop::Image m_bare;  // the frame last taken, drawn without the HUD
};

TEST_F(RunnerLookGL, LitTopsShowTheRunColoursAndHolesStayDark) {
    hopForward(kHopsToHoles);
    stepSeconds(2.0f);  // every rising cell has come up
    hop::Image image = frame("runner_tops_and_holes");
    const std::vector<TopSample> tops = visibleTops(image);
    ASSERT_GT(tops.size(), 10u);
    // The run's colours, each checked where the camera sees its tops (the five columns at least).
    std::vector<int> tints;
    for (const TopSample& top : tops) tints.push_back(top.tint.r << 16 | top.tint.g << 8 | top.tint.b);
    std::sort(tints.begin(), tints.end());
    EXPECT_GE(std::unique(tints.begin(), tints.end()) - tints.begin(), 5);
    float worstShare = 0.0f;
    std::ostringstream worst;
    for (const TopSample& top : tops) {
        const int want[3] = {top.tint.r, top.tint.g, top.tint.b};
        for (int c = 0; c < 3; ++c) {
            // At most 5 % under the colour the preview shows (the tint itself) and never over it: a
            // top lit brighter than its colour is overexposed (3 levels of rounding allowed).
            const int over = int(top.rgb[c]) - want[c];
            const float share = over > 3 ? 1.0f : std::max(-over - 3, 0) / float(want[c]);
            if (share > worstShare) {
                worstShare = share;
                worst.str("");
                worst << "the top at (" << top.screen.x << ", " << top.screen.y << ") tinted (" << want[0] << ", "
                      << want[1] << ", " << want[2] << ") shows (" << int(top.rgb[0]) << ", " << int(top.rgb[1])
                      << ", " << int(top.rgb[2]) << ")";
            }
        }
    }
    EXPECT_LE(worstShare, 0.05f) << worst.str() << " in " << m_savedPath;
    expectHolesReadable(image, "in a plain run");
}

TEST_F(RunnerLookGL, HolesStayDarkAndTheRunnerKeepsItsDetailsInRainbowMode) {
    hopForward(kHopsToHoles);
    stepSeconds(2.0f);
    hop::Image plain = frame("runner_before_rainbow");
    controller()->showRainbow();
    ASSERT_TRUE(controller()->isRainbowShown());
    stepSeconds(1.5f);  // the terrain's ambient light is tinted away and the band lies over the track
    ASSERT_EQ(controller()->getTintLight()->getColor().r, 0);
    hop::Image image = frame("runner_rainbow_darkened");
    expectHolesReadable(image, "in rainbow mode");

    // The runner's darkest pixels (eyes, outline) stay dark under the band: an added band washed
    // the whole figure towards the band's colour.
    hop::Camera* camera = controller()->getMainCamera();
    const hop::Size view(static_cast<float>(kWidth), static_cast<float>(kHeight));
    const hop::AABB box = controller()->getMainPlayer()->getWorldBoundingBox();
    auto darkest = [&](const hop::Image& shot) {
        float low = 1.0f;
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (int k = 0; k < 8; ++k) {
            const hop::Vec3 corner(k & 1 ? box.getMax().x : box.getMin().x, k & 2 ? box.getMax().y : box.getMin().y,
                                   k & 4 ? box.getMax().z : box.getMin().z);
            const hop::Vec3 at = camera->project(corner, view);
            x0 = std::min(x0, at.x), x1 = std::max(x1, at.x), y0 = std::min(y0, at.y), y1 = std::max(y1, at.y);
        }
        for (float y = y0 + 2; y < y1 - 2; y += 1.0f) {
            for (float x = x0 + 2; x < x1 - 2; x += 1.0f) low = std::min(low, luminance(pixel(shot, x, y)));
        }
        return low;
    };
    const float before = darkest(plain);
    const float during = darkest(image);
    EXPECT_LT(before, 0.1f);
    EXPECT_LT(during, 0.25f) << "the runner's darkest pixel washes out under the band in " << m_savedPath;
}

}  // namespace
