#pragma once
// An off-screen destination: an FBO with an RGBA8888 colour texture and a depth 24 / stencil 8
// buffer. Its contents survive a deliberate context loss (read back before the context goes,
// uploaded again after); after a sudden loss it comes back cleared.

#include "base/geometry.h"
#include "base/ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class Texture2D;

class RenderTarget : public Ref {
public:
    /// A target of the given pixel size; null for a size below 1.
    static RenderTarget* create(int pixelsWide, int pixelsHigh);

    /// The colour texture (rows from the bottom, as GL draws them).
    Texture2D* getTexture() const { return texture_; }
    /// Width in pixels.
    int getPixelsWide() const { return width_; }
    /// Height in pixels.
    int getPixelsHigh() const { return height_; }
    /// The FBO in the current context (made on demand); 0 without a context.
    unsigned int ensureFramebuffer();
    /// Stencil bits of the FBO (8 with a context, 0 without).
    int getStencilBits() const;

    /// Reads the pixels: RGBA rows from the top, premultiplied as drawn; false without a context.
    bool readPixels(std::vector<uint8_t>& rgba);
    /// Saves the pixels as PNG (alpha un-premultiplied) or JPEG, by the file's extension.
    bool saveToFile(const std::string& path);

    /// Every live target (context loss handling).
    static std::vector<RenderTarget*> liveTargets();
    /// Keeps a copy of the pixels while the context is still current.
    void saveContents();
    /// Forgets the GL names of a context that is gone.
    void forgetGL();
    /// Makes the GL objects again in the current context, with the saved pixels if any.
    void restore();

    ~RenderTarget() override;

private:
    RenderTarget() = default;
    bool makeGL();
    void destroyGL();

    Texture2D* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    unsigned int fbo_ = 0, depthStencil_ = 0, stencilOnly_ = 0;
    unsigned generation_ = 0;
    std::vector<uint8_t> saved_;  // rows from the bottom, as GL holds them
};

}  // namespace kit
