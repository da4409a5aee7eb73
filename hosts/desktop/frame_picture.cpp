/*
 * Redraws the running scene outside the normal frame loop, into a picture file or onto the window.
 * Both paths share drawScene, which begins the renderer's frame but leaves it open, so each caller
 * must call endFrame itself. Only the window path swaps buffers.
 */
#include "frame_picture.h"

#include "core/director.h"
#include "core/gl_view.h"
#include "nodes/scene.h"
#include "platform/file_utils.h"
#include "render/renderer.h"

namespace skyhop {

namespace {

// As the Director draws a frame: the running scene above the host's strip.
void drawScene(kit::Director* director, kit::Renderer* renderer) {
    const kit::GLView* view = director->getOpenGLView();
    renderer->beginFrame(view->getFrameSizeInPoints(), view->getFrameSize());
    // With no running scene the frame is still begun, so the caller's endFrame keeps its match.
    if (kit::Scene* scene = director->getRunningScene()) {
        scene->visit(renderer, kit::AffineTransform::translation(0.f, view->getHostStripPoints()));
    }
}

}  // namespace

bool saveFramePicture(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // For "out/a.png" the slash is at 3 and "out" is made; "a.png" and "/a.png" need no folder.
    if (slash != std::string::npos && slash > 0) kit::FileUtils::createDirectories(path.substr(0, slash));
    // Nothing advances: the picture is the frame just drawn.
    kit::Director* director = kit::Director::getInstance();
    kit::Renderer* renderer = kit::Renderer::getInstance();
    // Requested before the frame is drawn and ended; the result is read only after endFrame.
    renderer->requestScreenshot(path);
    drawScene(director, renderer);
    renderer->endFrame();
    return renderer->lastScreenshotSaved();
}

void showStillFrame() {
    kit::Director* director = kit::Director::getInstance();
    kit::Renderer* renderer = kit::Renderer::getInstance();
    drawScene(director, renderer);
    renderer->endFrame();
    director->getOpenGLView()->swapBuffers();
}

}  // namespace skyhop
