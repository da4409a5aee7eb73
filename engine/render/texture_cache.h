#pragma once
// Textures by full path, shared by every sprite that shows the same file.

#include "render/texture2d.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kit {

class Texture2D;

class TextureCache {
public:
    /// The one cache of the process.
    static TextureCache* getInstance();

    /// The texture of a file (resolved through FileUtils, "hd/" first); cached by full path.
    /// Null if the file is missing or not a picture. The size is known without GL.
    /// premultipliedFile: the file stores its colours multiplied by alpha already.
    Texture2D* addImage(const std::string& nameOrPath, bool premultipliedFile = false);

    struct ImageFile {
        std::string name;  ///< resolved as addImage resolves it
        bool premultipliedFile = false;
    };
    /// The textures of several files, exactly as addImage gives them one after another (same
    /// order, same cache, same log), but with the pictures decoded side by side on worker
    /// threads where threads can be made. Every upload happens on this (the GL) thread, in
    /// the order given. One entry per file (null where addImage would give null).
    std::vector<Texture2D*> addImages(const std::vector<ImageFile>& files);
    /// The textures of several files as addImages gives them (sizes known at once), but with
    /// their pixels left to decode on worker threads while the program goes on: uploadDecoded()
    /// uploads them between frames as they come, and a texture drawn before then waits for the
    /// decode that remains (logged). Without a context it is addImages (headers only).
    std::vector<Texture2D*> addImagesDecodedLater(const std::vector<ImageFile>& files);
    /// Uploads the first texture of addImagesDecodedLater whose pixels are decoded: one a call,
    /// so a frame pays for one upload at most. GL thread, between frames. True when one was.
    bool uploadDecoded();
    /// Waits for every decode of addImagesDecodedLater and uploads them all. GL thread.
    void uploadAllDecoded();
    /// Textures of addImagesDecodedLater whose pixels are not uploaded yet.
    size_t getDecodingCount() const;
    /// A picture decoded ahead of its first load (on any thread, handed over here on the GL
    /// thread, e.g. by a start-up check that had to decode it anyway): the next addImage or
    /// addImages of its full path, asked for with the same premultipliedFile, makes the texture
    /// from these pixels instead of reading and decoding the file again. Ignored without pixels.
    void addPrepared(Texture2D::FilePicture&& picture);
    /// How many handed-over pictures wait for their first load.
    size_t getPreparedCount() const { return prepared_.size(); }
    /// The cached texture of a full path (or of a name that resolves to it), else null.
    Texture2D* getTextureForKey(const std::string& fullPath) const;
    /// Drops the cache's reference to texture.
    void removeTexture(Texture2D* texture);
    /// Drops the texture cached for a full path or name.
    void removeTextureForKey(const std::string& nameOrPath);
    /// Drops every texture nobody else holds.
    void removeUnusedTextures();
    /// Uploads every live texture again (after a context loss).
    void reloadAllTextures();
    /// Drops every cached texture.
    void purge();
    /// The number of cached textures.
    size_t getTextureCount() const { return textures_.size(); }
    /// The GPU bytes of the cached textures (Texture2D::getMemoryBytes summed).
    size_t getTotalBytes() const;
    /// The cached textures, by full path (for reports of what is loaded).
    std::vector<const Texture2D*> getTextures() const;

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache() = default;
    ~TextureCache();
    std::string resolve(const std::string& nameOrPath) const;
    Texture2D* cached(const std::string& fullPath, bool premultipliedFile) const;
    Texture2D* insert(const std::string& fullPath, Texture2D* texture);
    // The handed-over picture of fullPath, taken out of the waiting ones (false: none fits).
    bool takePrepared(const std::string& fullPath, bool premultipliedFile, Texture2D::FilePicture* out);
    std::map<std::string, Texture2D*> textures_;
    std::map<std::string, Texture2D::FilePicture> prepared_;
    std::vector<Texture2D*> decoding_;  // in the order asked for; held by textures_
    void forgetDecoding(const Texture2D* texture);
};

}  // namespace kit
