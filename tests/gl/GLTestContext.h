// A small offscreen GL fixture for GL tests: an SDL window with a GLES 2 context and a device.
#pragma once

#include "engine/core/Log.h"
#include "engine/render/GLDevice.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace hop::test {

class GLTestContext {
public:
    /// Opens a hidden window of width × height pixels on SDL's offscreen driver (unless another
    /// driver is set) with a GLES 2 context and a depth buffer; isReady() says whether it worked.
    GLTestContext(int width, int height) : m_width(width), m_height(height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            m_error = std::string("SDL video: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        m_window = SDL_CreateWindow("gl test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_window) {
            m_error = std::string("window: ") + SDL_GetError();
            return;
        }
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            m_error = std::string("GL context: ") + SDL_GetError();
            return;
        }
        m_device = GLDevice::createForCurrentContext();
        if (!m_device) {
            m_error = "no GL device";
            return;
        }
        m_device->setViewport(0, 0, width, height);
    }

    ~GLTestContext() {
        m_device.reset();
        if (m_context) SDL_GL_DeleteContext(m_context);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool isReady() const { return m_device != nullptr; }
    const std::string& getError() const { return m_error; }
    GLDevice* getDevice() const { return m_device.get(); }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

    /// Reads the whole frame (rows from the top).
    Image capture() const { return m_device->readPixels(0, 0, m_width, m_height); }

    /// Saves an image as NAME.png in `folder` (the test's scratch folder, kept when it fails) and
    /// returns the path.
    static std::string save(const Image& image, const std::string& folder, const std::string& name) {
        std::string path = folder + "/" + name + ".png";
        image.saveToFile(path);
        return path;
    }

private:
    int m_width, m_height;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::unique_ptr<GLDevice> m_device;
    std::string m_error;
};

}  // namespace hop::test
