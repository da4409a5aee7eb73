#pragma once
// A picture on the GPU. The size is known without GL (read from the file header), so the node
// tree lays out the same with or without a context. Pictures from files are premultiplied by
// their alpha when uploaded (draw them with BlendFunc::ALPHA_PREMULTIPLIED) unless the file
// stores them so already; every texture remembers where its pixels came from, so it can be
// uploaded again after a context loss.

#include "base/geometry.h"
#include "base/ref.h"
#include "platform/image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class Texture2D : public Ref {
public:
    /// A texture of a PNG (or JPEG) file given by full path; null if the file is not a picture.
    /// premultipliedFile: the file's colours are already multiplied by alpha (uploaded as they are).
    static Texture2D* createWithFile(const std::string& fullPath, bool premultipliedFile = false);

    /// A picture file made ready for a texture: its size from the header and, when decoded, its
    /// pixels as they are uploaded. Made on any thread (readPicture touches no shared state);
    /// the texture is then made from it on the GL thread (createWithPicture).
    struct FilePicture {
        std::string path;
        bool premultipliedFile = false;
        int width = 0, height = 0;  ///< 0 when the bytes are not a picture
        Image pixels;               ///< empty when not decoded, or not decodable
        bool decodeFailed = false;
        std::string refusal;        ///< why a picture too large was not decoded ("" otherwise)
    };
    /// The largest side a picture file may have: a sheet of the game is under 2048, and 4096 is
    /// what phones' GL ES 2 commonly takes; it bounds a decode to 64 MiB (a 16000 x 16000 file of
    /// a few hundred KB would take 1 GB).
    static constexpr int kMaxPictureSide = 4096;
    /// Why a picture of that size is not taken ("" when it is): over kMaxPictureSide, or over
    /// the current context's texture size limit (Renderer::getMaxTextureSize).
    static std::string sizeRefusal(int width, int height);
    /// Reads the header of bytes and, when decode is set, decodes them and premultiplies the
    /// colours unless the file has them so already. Thread-safe.
    static FilePicture readPicture(const std::string& fullPath, const uint8_t* bytes, size_t size,
                                   bool premultipliedFile, bool decode);
    static FilePicture readPicture(const std::string& fullPath, const std::vector<uint8_t>& bytes,
                                   bool premultipliedFile, bool decode) {
        return readPicture(fullPath, bytes.data(), bytes.size(), premultipliedFile, decode);
    }
    /// The texture of a prepared picture (uploaded when there is a context and pixels); null if
    /// it is no picture. Logs what readPicture found wrong. GL thread.
    static Texture2D* createWithPicture(FilePicture&& picture);
    /// A texture of a picture file whose pixels are decoded on the worker thread of such pictures
    /// (the file's bytes given, read already), one after another in the order asked, below the
    /// GL thread's priority: its size is known at once (from the header), its pixels are
    /// uploaded by finishDecode() once decoded, or at the first bind, which then waits for the
    /// decode that remains, or decodes it there when its turn has not come (and logs how long). Without a context only the header is read,
    /// as createWithFile does. Null if bytes are not a picture. GL thread.
    static Texture2D* createDecodingLater(const std::string& fullPath, std::vector<uint8_t> bytes,
                                          bool premultipliedFile = false);
    /// Whether the pixels are still being decoded (or decoded and not uploaded yet).
    bool isDecodePending() const { return pending_ != nullptr; }
    /// Whether a pending decode has finished (its pixels wait for their upload).
    bool isDecodeDone() const;
    /// Uploads the pixels of a pending decode: at once when they are decoded, else when wait is
    /// set after waiting for them (else nothing). True when the decode is no longer pending
    /// (uploaded, or found undecodable and logged). GL thread.
    bool finishDecode(bool wait);

    /// A texture of RGBA8888 pixels, rows from the top; the pixels are kept for reloads.
    static Texture2D* createWithPixels(const uint8_t* rgba, int pixelsWide, int pixelsHigh,
                                       bool premultiplied);

    /// Width in pixels.
    int getPixelsWide() const { return width_; }
    /// Height in pixels.
    int getPixelsHigh() const { return height_; }
    /// Size in pixels.
    Size getContentSizeInPixels() const { return Size(float(width_), float(height_)); }
    /// The file the pixels come from ("" for pixel and render-target textures).
    const std::string& getPath() const { return path_; }
    /// The GL name in the current context, 0 without a context or before the first upload.
    unsigned int getName() const;
    /// Whether colour channels are multiplied by alpha.
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    /// Whether the file stores its colours multiplied by alpha already (no pass at upload).
    bool isFilePremultiplied() const { return filePremultiplied_; }
    /// The bytes the pixels take on the GPU (RGBA8888: width * height * 4), whether uploaded yet
    /// or not.
    size_t getMemoryBytes() const { return size_t(width_) * size_t(height_) * 4; }

    /// Linear filtering (the default).
    void setAntiAliasTexParameters();
    /// Nearest filtering (pixel art, exact golden images).
    void setAliasTexParameters();
    /// Whether the filter is linear.
    bool isAntiAlias() const { return antiAlias_; }

    /// Uploads the pixels into the current context (decoding the file again); false without a
    /// context or when the file can no longer be read.
    bool reload();
    /// The GL name in the current context, uploading first if needed (the renderer's binding path).
    unsigned int ensureUploaded() const;
    /// Every live texture, for reloads after a context loss.
    static std::vector<Texture2D*> liveTextures();

    ~Texture2D() override;

    /// A decode waiting or under way (its queue lives in texture2d.cpp).
    struct PendingDecode;

protected:
    Texture2D();
    friend class RenderTarget;
    /// A render target's colour texture: the target owns the GL name.
    static Texture2D* createForTarget(int pixelsWide, int pixelsHigh);
    void adoptName(unsigned int name, unsigned generation);

private:
    bool upload(const uint8_t* rgba) const;
    void applyFilter() const;

    std::string path_;
    std::vector<uint8_t> pixels_;  // kept for pixel textures only
    int width_ = 0, height_ = 0;
    bool premultiplied_ = true;
    bool filePremultiplied_ = false;
    bool antiAlias_ = true;
    bool fromTarget_ = false;
    mutable unsigned int name_ = 0;
    mutable unsigned generation_ = 0;  // of the context name_ belongs to
    mutable bool failed_ = false;      // a file that could not be decoded is not retried every frame
    std::shared_ptr<PendingDecode> pending_;  // shared with the thread that decodes it
};

}  // namespace kit
