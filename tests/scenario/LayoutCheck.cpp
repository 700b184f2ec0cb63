// The layout check: what the player sees, read from the node tree, against the rules of a screen.
#include "LayoutCheck.h"

#include "ui/BasePopUpUI.h"
#include "ui/UIManager.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/scene2d/BitmapLabel.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/TextLabel.h"
#include "engine/ui/Widget.h"

#include <cxxabi.h>  // readable class names in the report

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace layoutcheck {

namespace {

// Half a design pixel of slack: boxes that only touch are not faults.
constexpr float kSlack = 0.5f;

std::string className(const hop::Node* node) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : typeid(*node).name();
}

// The nearest ancestors that say what a node is part of, e.g. "ShopPopUpUI/ImageButton/Sprite".
std::string describe(const hop::Node* node) {
    std::vector<std::string> parts;
    for (const hop::Node* n = node; n && parts.size() < 6; n = n->getParent()) {
        std::string c = className(n);
        if (c.rfind("hop::", 0) == 0) c = c.substr(5);
        if (parts.empty() || c != parts.back()) parts.push_back(c);
        if (c.find("UI") != std::string::npos && c != "UIManager") break;  // the screen or popup class
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
    return out;
}

float worldScaleOf(const hop::Node* node) {
    return glm::length(hop::Vec3(node->getNodeToWorldTransform()[0]));
}

hop::Rect worldBox(const hop::Node* node) {
    const hop::Size size = node->getContentSize();
    // A picture spinning about its centre (the skill button's ring) is round: what shows of it is
    // its box unturned, not the box of its turned corners.
    if (node->getRotation() != 0.0f && node->getAnchorPoint() == hop::Vec2(0.5f, 0.5f)) {
        const hop::Vec4 c = node->getNodeToWorldTransform() * hop::Vec4(0.5f * size.width, 0.5f * size.height, 0, 1);
        const float k = worldScaleOf(node);
        return hop::Rect(c.x - 0.5f * size.width * k, c.y - 0.5f * size.height * k, size.width * k, size.height * k);
    }
    const hop::Mat4 m = node->getNodeToWorldTransform();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int k = 0; k < 4; ++k) {
        const hop::Vec4 p = m * hop::Vec4(k & 1 ? size.width : 0.0f, k & 2 ? size.height : 0.0f, 0.0f, 1.0f);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return hop::Rect(x0, y0, x1 - x0, y1 - y0);
}

float worldScale(const hop::Node* node) {
    const hop::Mat4 m = node->getNodeToWorldTransform();
    return glm::length(hop::Vec3(m[0]));
}

bool insideRect(const hop::Rect& inner, const hop::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
           inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
}

// Boxes that share more than a sliver of area.
bool overlapping(const hop::Rect& a, const hop::Rect& b) {
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > kSlack && h > kSlack;
}

float overlapArea(const hop::Rect& a, const hop::Rect& b) {
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

bool containsPoint(const hop::Rect& r, hop::Vec2 p) {
    return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
}

hop::Rect inset(const hop::Rect& r, float left, float right, float bottom, float top) {
    return hop::Rect(r.getMinX() + left, r.getMinY() + bottom, r.size.width - left - right,
                     r.size.height - top - bottom);
}

std::string text(const hop::Rect& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.0f, %.0f)-(%.0f, %.0f)", r.getMinX(), r.getMinY(), r.getMaxX(),
                  r.getMaxY());
    return buffer;
}

std::string nameOf(const Item& item) {
    return item.label ? "label \"" + item.name + "\" of " + describe(item.node) : "picture " + describe(item.node);
}

bool ancestorOf(const hop::Node* a, const hop::Node* b) {
    for (const hop::Node* n = b ? b->getParent() : nullptr; n; n = n->getParent()) {
        if (n == a) return true;
    }
    return false;
}

struct Walker {
    std::vector<Item> items;
    std::map<const hop::Node*, int> popupGroups;

    void walk(hop::Node* node, int group, const hop::Rect* clip) {
        if (!node->isVisible() || node->getDisplayedOpacity() == 0) return;
        if ((node->getCameraMask() & 1) == 0) return;  // the 3D world of a mode, drawn by its own camera
        auto popup = popupGroups.find(node);
        if (popup != popupGroups.end()) group = popup->second;
        hop::Rect clipped;
        if (auto* widget = dynamic_cast<hop::Widget*>(node); widget && widget->isClippingEnabled()) {
            clipped = worldBox(node);
            clip = &clipped;
        }
        Item item;
        item.node = node;
        item.group = group;
        item.box = worldBox(node);
        bool take = false;
        if (auto* bitmap = dynamic_cast<hop::BitmapLabel*>(node)) {
            item.label = true;
            item.name = bitmap->getString();
            take = !item.name.empty();
        } else if (auto* label = dynamic_cast<hop::TextLabel*>(node)) {
            item.label = true;
            item.name = label->getString();
            take = !item.name.empty();
        } else if (dynamic_cast<hop::Sprite*>(node)) {
            take = true;
        }
        // What a scrolling list has moved out of its window is not seen, and what it cuts at its
        // edge is the list's business.
        if (take && clip && !insideRect(item.box, *clip)) take = false;
        item.inList = clip != nullptr;
        if (take && item.box.size.width > 0.0f && item.box.size.height > 0.0f) items.push_back(item);
        for (hop::Node* child : node->getChildren()) walk(child, group, clip);
    }
};

}  // namespace

hop::Rect panelInner(const hop::Rect& panel, float scale) {
    // A popup panel's picture: a 12 px margin for its shadow, a 6 px rim, and a faint inner frame
    // 14 px further in that marks where the content may go; the lip at the bottom is 9 px deep.
    return inset(panel, 32.0f * scale, 32.0f * scale, 41.0f * scale, 27.0f * scale);
}

std::vector<Item> collect() {
    Walker walker;
    const auto& stack = UIManager::getInstance()->getPopUpStack();
    for (size_t i = 0; i < stack.size(); ++i) walker.popupGroups[stack[i].get()] = static_cast<int>(i) + 1;
    if (hop::Scene* scene = hop::Director::getInstance()->getRunningScene()) walker.walk(scene, 0, nullptr);
    return walker.items;
}

std::vector<std::string> check(const std::string& where) {
    std::vector<std::string> faults;
    const std::vector<Item> items = collect();
    const hop::Size visible = hop::Director::getInstance()->getVisibleSize();
    const hop::Vec2 origin = hop::Director::getInstance()->getVisibleOrigin();
    const hop::Rect screen(origin.x, origin.y, visible.width, visible.height);
    auto fault = [&](const std::string& what) { faults.push_back(where + ": " + what); };

    // The panels of the open popups, by group.
    std::map<int, const Item*> panels;
    const auto& stack = UIManager::getInstance()->getPopUpStack();
    for (const Item& item : items) {
        if (item.group <= 0 || item.group > static_cast<int>(stack.size())) continue;
        if (item.node == stack[static_cast<size_t>(item.group - 1)]->getContentPanel()) panels[item.group] = &item;
    }

    for (const Item& item : items) {
        // Nothing the player needs may leave the screen. A backdrop wider than the screen may, and
        // so may a piece that shows less than half of itself on purpose (the skill ring round its
        // corner) or waits wholly outside to slide in.
        const bool backdrop = item.box.size.width >= screen.size.width - 1.0f &&
                              item.box.size.height >= screen.size.height * 0.5f;
        const float onScreen = overlapArea(item.box, screen) / (item.box.size.width * item.box.size.height);
        if (!backdrop && onScreen >= 0.5f && !insideRect(item.box, screen)) {
            fault(nameOf(item) + " at " + text(item.box) + " leaves the screen " + text(screen));
        }
        // Inside a popup's panel, everything stays within the panel's inner edge.
        auto panel = panels.find(item.group);
        // (A scrolling list keeps its own window inside the panel: its rows are measured by it.)
        if (panel != panels.end() && panel->second->node != item.node && !item.inList &&
            containsPoint(panel->second->box, hop::Vec2(item.box.getMidX(), item.box.getMidY()))) {
            const hop::Rect inner = panelInner(panel->second->box, worldScale(panel->second->node));
            if (!insideRect(item.box, inner)) {
                fault(nameOf(item) + " at " + text(item.box) + " crosses the inner edge " + text(inner) +
                      " of its panel");
            }
        }
    }

    for (const Item& label : items) {
        if (!label.label || overlapArea(label.box, screen) <= 0.0f) continue;  // not on the screen
        // The picture a label sits on (the smallest one of its group under its centre): the label
        // keeps inside its face, a tenth of the picture's short side in from every edge.
        const Item* base = nullptr;
        const hop::Vec2 centre(label.box.getMidX(), label.box.getMidY());
        for (const Item& other : items) {
            if (other.label || other.group != label.group || !containsPoint(other.box, centre)) continue;
            auto panel = panels.find(label.group);
            if (panel != panels.end() && panel->second == &other) continue;  // checked above
            if (other.box.size.width >= screen.size.width - 1.0f) continue;    // a backdrop
            if (!base || other.box.size.width * other.box.size.height < base->box.size.width * base->box.size.height) {
                base = &other;
            }
        }
        if (base) {
            const float edge = 0.1f * std::min(base->box.size.width, base->box.size.height);
            const hop::Rect face = inset(base->box, edge, edge, edge, edge);
            if (!insideRect(label.box, face)) {
                fault(nameOf(label) + " at " + text(label.box) + " sticks out of the face " + text(face) + " of " +
                      nameOf(*base) + " it sits on");
            }
        }
        // A label never runs into another label, nor into a picture of its group it does not sit on.
        for (const Item& other : items) {
            if (&other == &label || other.group != label.group || !overlapping(label.box, other.box)) continue;
            if (ancestorOf(label.node, other.node) || ancestorOf(other.node, label.node)) continue;
            if (!other.label && (&other == base || insideRect(label.box, other.box))) continue;
            if (other.label && &other < &label) continue;  // each pair of labels once
            if (!other.label && panels.count(label.group) && panels.at(label.group) == &other) continue;
            fault(nameOf(label) + " at " + text(label.box) + " runs into " + nameOf(other) + " at " + text(other.box));
        }
    }

    // A popup's panel covers what lies under it, but a large picture it cuts in half (a title, a
    // banner) reads as a mistake: the character list over the lower half of the title.
    for (const auto& [group, panel] : panels) {
        for (const Item& item : items) {
            if (item.group >= group || !overlapping(item.box, panel->box)) continue;
            if (item.box.size.width < 0.4f * screen.size.width) continue;  // a button or icon, not a title
            if (insideRect(item.box, panel->box) || insideRect(panel->box, item.box)) continue;
            const float w = std::min(item.box.getMaxX(), panel->box.getMaxX()) -
                            std::max(item.box.getMinX(), panel->box.getMinX());
            const float h = std::min(item.box.getMaxY(), panel->box.getMaxY()) -
                            std::max(item.box.getMinY(), panel->box.getMinY());
            const float covered = w * h / (item.box.size.width * item.box.size.height);
            if (covered > 0.15f && covered < 0.85f) {
                fault(nameOf(item) + " at " + text(item.box) + " is cut by the panel of " + nameOf(*panel) + " at " +
                      text(panel->box));
            }
        }
    }
    return faults;
}

}  // namespace layoutcheck
