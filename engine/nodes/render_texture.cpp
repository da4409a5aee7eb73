/*
 * Wraps an off-screen render target as a node: initialisation makes the target, a begin/end pair
 * redirects the renderer into it, and the node then shows the result as one quad or writes its
 * pixels to an image file. The flag drawing_ ties these together. It is set while the target is
 * pushed on the renderer, so pushes and pops stay paired, clear() knows whether to open a pair
 * itself, and draw() stays silent in between.
 */
#include "nodes/render_texture.h"

#include "base/log.h"
#include "core/director.h"
#include "platform/file_utils.h"
#include "platform/image.h"
#include "render/image_io.h"
#include "render/render_target.h"
#include "render/texture2d.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace kit {
namespace {

// Both phones and Mesa take textures this large; a bigger request is a mistake, not a picture.
constexpr int kMaxSidePixels = 4096;

}  // namespace

RenderTexture* RenderTexture::create(int widthPoints, int heightPoints) {
    auto* rt = new RenderTexture();
    return autoreleasedOrNull(rt, rt->initWithWidthAndHeight(widthPoints, heightPoints));
}

bool RenderTexture::initWithWidthAndHeight(int widthPoints, int heightPoints) {
    if (!Node::init()) return false;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Rounded to the nearest pixel, halves upwards: 3 points at a scale of 1.5 are 4.5, so 5
    // pixels. Zero, negative or tiny sizes end below 1 and are refused.
    const int pw = int(std::lround(widthPoints * scale)), ph = int(std::lround(heightPoints * scale));
    if (pw < 1 || ph < 1 || pw > kMaxSidePixels || ph > kMaxSidePixels) {
        log("RenderTexture: size %dx%d points (%dx%d pixels) refused", widthPoints, heightPoints, pw, ph);
        return false;
    }
    RenderTarget* t = RenderTarget::create(pw, ph);
    if (!t) return false;
    safeAssign(target_, t);
    // Keeps the points asked for, not the rounded pixels, so the quad made in draw() has exactly
    // the requested size.
    setContentSize(Size(float(widthPoints), float(heightPoints)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

RenderTexture::~RenderTexture() {
    // The renderer still holds the target of an open pair, so it is popped before the reference is
    // given up.
    if (drawing_) end();
    safeRelease(target_);
}

Texture2D* RenderTexture::getTexture() const { return target_ ? target_->getTexture() : nullptr; }
int RenderTexture::getPixelsWide() const { return target_ ? target_->getPixelsWide() : 0; }
int RenderTexture::getPixelsHigh() const { return target_ ? target_->getPixelsHigh() : 0; }

void RenderTexture::begin() {
    // drawing_ remembers a single push; a second one would leave a target on the renderer after
    // the matching end().
    if (drawing_) {
        log("RenderTexture: begin() twice without end()");
        return;
    }
    Renderer::getInstance()->pushRenderTarget(target_, contentSize_);
    drawing_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    Renderer::getInstance()->clear(Color4F(r, g, b, a));
}

void RenderTexture::end() {
    // Popping here without a push of our own would take off a target that someone else put there.
    if (!drawing_) {
        log("RenderTexture: end() without begin()");
        return;
    }
    Renderer::getInstance()->popRenderTarget();
    drawing_ = false;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (drawing_) {
        Renderer::getInstance()->clear(Color4F(r, g, b, a));
        return;
    }
    // Outside a pair, one is opened just for the clear, and the renderer then goes back to its
    // former target.
    beginWithClear(r, g, b, a);
    end();
}

std::string RenderTexture::pathForFile(const std::string& fileName) {
    // A leading slash marks a full path, taken as it is. An empty name would give the writable
    // folder itself, which is why saveToFile() refuses it first.
    if (!fileName.empty() && fileName[0] == '/') return fileName;
    return FileUtils::getInstance()->getWritablePath() + fileName;
}

bool RenderTexture::saveToFile(const std::string& fileName) {
    std::string lower = fileName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The length test comes first because size() - 4 would wrap around for a name such as "a". The
    // lower-cased copy makes "Shot.PNG" a PNG too, while the file keeps its own spelling.
    const bool png = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".png") == 0;
    return saveToFile(fileName, png ? ImageFormat::PNG : ImageFormat::JPEG);
}

bool RenderTexture::saveToFile(const std::string& fileName, ImageFormat format) {
    if (fileName.empty()) return false;
    const std::string path = pathForFile(fileName);
    std::vector<uint8_t> rgba;
    if (!target_ || !target_->readPixels(rgba)) {
        log("RenderTexture: no GL context, %s not saved", path.c_str());
        return false;
    }
    // JPEG has no alpha: premultiplied colours are the picture over black, as on screen.
    if (format == ImageFormat::PNG) image_io::unpremultiply(rgba);
    const int w = target_->getPixelsWide(), h = target_->getPixelsHigh();
    // The encoders get a bare pointer with w and h, so the buffer must hold exactly four bytes per
    // pixel: 80 for 5 x 4.
    if (rgba.size() != size_t(w) * size_t(h) * 4) return false;
    return format == ImageFormat::PNG ? Image::savePNG(path, rgba.data(), w, h)
                                      : Image::saveJPEG(path, rgba.data(), w, h, 90);
}

void RenderTexture::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!target_ || drawing_) return;  // a picture cannot be drawn into itself
    const uint8_t o = getDisplayedOpacity();
    const Color3B& c = getDisplayedColor();
    // The tint is premultiplied to suit the blend function used below: a channel of 200 at opacity
    // 128 becomes 25600 / 255, cut to 100.
    const Color4B col(uint8_t(c.r * o / 255), uint8_t(c.g * o / 255), uint8_t(c.b * o / 255), o);
    const float w = contentSize_.width, h = contentSize_.height;
    // Target rows come from the bottom: v grows upwards.
    Quad q;
    q.bl = {nodeToWorld.apply(Vec2(0, 0)), col, 0.f, 0.f};
    q.br = {nodeToWorld.apply(Vec2(w, 0)), col, 1.f, 0.f};
    q.tl = {nodeToWorld.apply(Vec2(0, h)), col, 0.f, 1.f};
    q.tr = {nodeToWorld.apply(Vec2(w, h)), col, 1.f, 1.f};
    renderer->drawQuads(target_->getTexture(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, shaderKind_, alphaThreshold_);
}

}  // namespace kit
