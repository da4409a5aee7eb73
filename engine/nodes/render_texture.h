#pragma once
// A node that owns an off-screen picture (RGBA8888, depth 24 / stencil 8) of a size in points,
// content scale factor pixels per point. Draw into it between begin() and end() — typically
//   rt->begin(); scene->visit(Renderer::getInstance(), AffineTransform::identity()); rt->end();
// — then save it into the writable folder or show it (the node draws its picture at its content
// size, anchor in the middle). Its pixels survive a context loss the views announce.

#include "nodes/node.h"

#include <string>

namespace kit {

class RenderTarget;
class Texture2D;

class RenderTexture : public Node {
public:
    enum class ImageFormat { JPEG, PNG };

    /// A render texture of w x h points; null when the size is below one pixel or too large.
    static RenderTexture* create(int widthPoints, int heightPoints);
    bool initWithWidthAndHeight(int widthPoints, int heightPoints);
    ~RenderTexture() override;

    /// Starts drawing into the picture (keeps what it holds).
    void begin();
    /// Starts drawing into the picture after clearing it to a colour (0..1, not premultiplied).
    void beginWithClear(float r, float g, float b, float a);
    /// Ends drawing into the picture; drawing goes where it went before begin().
    void end();
    /// Clears the picture to a colour (0..1).
    void clear(float r, float g, float b, float a);
    /// Whether begin() ran without its end().
    bool isDrawing() const { return drawing_; }

    /// Saves the picture into the writable folder under fileName; false without a GL context
    /// or when the file cannot be written.
    bool saveToFile(const std::string& fileName, ImageFormat format);
    /// As above, PNG when the name ends in .png, JPEG otherwise.
    bool saveToFile(const std::string& fileName);
    /// The full path a file name is saved to.
    static std::string pathForFile(const std::string& fileName);

    /// The picture's target and texture.
    RenderTarget* getRenderTarget() const { return target_; }
    Texture2D* getTexture() const;
    /// Pixel size of the picture.
    int getPixelsWide() const;
    int getPixelsHigh() const;

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

protected:
    RenderTexture() = default;

private:
    RenderTarget* target_ = nullptr;
    bool drawing_ = false;
};

}  // namespace kit
