/*
 * Fills a rectangle with one colour. The colour is split into node colour and opacity, and draw
 * reads their displayed values.
 */
#include "nodes/layer_color.h"

#include "core/director.h"

namespace kit {

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

// With alpha 0 nothing is drawn until the opacity is raised.
LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    return autoreleasedOrNull(l, l->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // This must follow Layer::init, which sets the window's size.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!renderer || displayedOpacity_ == 0) return;
    const Color4B c(displayedColor_, displayedOpacity_);
    const float w = contentSize_.width, h = contentSize_.height;
    Quad q;
    // Texture coordinates stay 0, since the quad is drawn with a null texture and the plain colour
    // shader.
    q.bl = {nodeToWorld.apply(Vec2(0.f, 0.f)), c, 0.f, 0.f};
    q.br = {nodeToWorld.apply(Vec2(w, 0.f)), c, 0.f, 0.f};
    q.tl = {nodeToWorld.apply(Vec2(0.f, h)), c, 0.f, 0.f};
    q.tr = {nodeToWorld.apply(Vec2(w, h)), c, 0.f, 0.f};
    renderer->drawQuads(nullptr, blend_, &q, 1, ShaderKind::Color);
}

}  // namespace kit
