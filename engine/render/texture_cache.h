#pragma once
// Textures by full path, shared by every sprite that shows the same file.

#include <map>
#include <string>

namespace kit {

class Texture2D;

class TextureCache {
public:
    /// The one cache of the process.
    static TextureCache* getInstance();

    /// The texture of a file (resolved through FileUtils, "hd/" first); cached by full path.
    /// Null if the file is missing or not a picture. The size is known without GL.
    Texture2D* addImage(const std::string& nameOrPath);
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

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache() = default;
    ~TextureCache();
    std::string resolve(const std::string& nameOrPath) const;
    std::map<std::string, Texture2D*> textures_;
};

}  // namespace kit
