// Draws a scene or a node tree into an offscreen picture and saves it as PNG or JPG.
#include "engine/scene2d/RenderTexture.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/GLDevice.h"
#include "engine/render/RenderQueue.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cctype>

namespace hop {

// Draws into an offscreen target and writes the picture to disk. Both drawing methods put their
// work between the target's begin, which clears it, and its end, so each drawing replaces the one
// before. The pixels are read back only when the picture is asked for, as saving does.
RenderTexture* RenderTexture::create(int width, int height) {
    RenderTarget* target = RenderTarget::create(width, height);
    if (!target) return nullptr;
    auto* texture = new RenderTexture();
    texture->m_target = target;
    texture->autorelease();
    return texture;
}

void RenderTexture::drawWith(const std::function<void(GLDevice*)>& drawing, const Color4F& clear) {
    m_target->begin(clear.r, clear.g, clear.b, clear.a);
    if (drawing) drawing(m_target->isDrawable() ? GLDevice::getCurrent() : nullptr);
    m_target->end();
}

void RenderTexture::drawNode(Node& node, const Color4F& clear) {
    m_target->begin(clear.r, clear.g, clear.b, clear.a);
    GLDevice* device = GLDevice::getCurrent();
    if (device) {
        Director* director = Director::getInstance();
        Vec2 origin = director->getVisibleOrigin();
        Size size = director->getVisibleSize();
        // The visible design area fills the whole picture whatever its pixel size: an area 960
        // units wide lands on a 480 pixel picture at half scale. Width and height scale
        // separately.
        Mat4 projection = glm::ortho(origin.x, origin.x + size.width, origin.y, origin.y + size.height, -1024.0f, 1024.0f);
        RenderQueue queue;
        queue.beginPass(Mat4(1.0f), projection, CAMERA_FLAG_DEFAULT);
        node.visit(queue, CAMERA_FLAG_DEFAULT, Mat4(1.0f), 0);
        // The queued commands have to run before end(), while the target is still the one drawn
        // to.
        device->execute(queue);
    }
    m_target->end();
}

std::string RenderTexture::saveToFile(const std::string& fileName) const {
    size_t dot = fileName.find_last_of('.');
    // The dot stays in the extension and only this copy is lowered, so "Shot.PNG" is accepted as
    // ".png" and keeps its own spelling on disk.
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension != ".png" && extension != ".jpg") {
        logWarning("RenderTexture: [%s] can only be saved as JPG or PNG", fileName.c_str());
        return std::string();
    }
    std::string path = FileUtils::isAbsolutePath(fileName) ? fileName : FileUtils::getInstance().getWritablePath() + fileName;
    if (!getImage().saveToFile(path)) return std::string();  // Image logged why
    return path;
}

}  // namespace hop
