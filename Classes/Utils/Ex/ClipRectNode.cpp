#include "Utils/Ex/ClipRectNode.h"

#include "base/log.h"
#include "core/director.h"
#include "render/renderer.h"

#include <GLES2/gl2.h>

#include <cstdio>

int ClipRectNode::stencilBits = -1;
int ClipRectNode::layer = -1;

ClipRectNode* ClipRectNode::create() { return create(nullptr); }

ClipRectNode* ClipRectNode::create(kit::Node* stencilNode) {
    auto* node = new ClipRectNode();
    if (node->init(stencilNode)) {
        node->autorelease();
        return node;
    }
    node->release();
    return nullptr;
}

bool ClipRectNode::init(kit::Node* stencilNode) {
    if (!kit::ClippingNode::init(stencilNode)) return false;
    const kit::Size win = kit::Director::getInstance()->getWinSize();
    stencilRect = kit::Rect(0.f, 0.f, win.width, win.height);
    // Without a context there is nothing to read (and nothing is drawn): read at the first
    // initialisation that has one.
    kit::Renderer* renderer = kit::Renderer::getInstance();
    if (stencilBits < 0 && renderer->hasContext()) {
        stencilBits = renderer->getStencilBits();
        if (stencilBits < 1) kit::log("Stencil buffer is not enabled.");
    }
    return true;
}

void ClipRectNode::visit(kit::Renderer* renderer, const kit::AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    // 1. No stencil buffer: no clipping.
    if (stencilBits < 1) {
        kit::Node::visit(renderer, parentToWorld);
        return;
    }
    // 2. Nothing shapes the clip.
    kit::Node* stencilNode = getStencil();
    if (!stencilNode || !stencilNode->isVisible()) {
        if (isInverted()) kit::Node::visit(renderer, parentToWorld);
        return;
    }
    // 3. Every bit in use.
    if (layer + 1 == stencilBits) {
        static bool told = false;
        if (!told) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "Nesting more than %d stencils is not supported. Everything will be drawn "
                          "without stencil for this node and its childs.",
                          stencilBits);
            kit::log("%s", text);
            told = true;
        }
        kit::Node::visit(renderer, parentToWorld);
        return;
    }
    // 4. This node takes the next stencil bit.
    ++layer;
    const uint32_t mask = 1u << layer;
    const uint32_t maskLE = mask | (mask - 1u);
    // 5. Keep the stencil state to put back at the end.
    const kit::StencilState saved = renderer->getStencilState();
    // 6. Stencil testing on.
    kit::StencilState s = saved;
    s.enabled = true;
    renderer->setStencilState(s);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) kit::log("OpenGL error 0x%04X in %s %s %d\n", error, "ClipRectNode.cpp", "visit", 158);
    // 7. Only this level's bit is touched from here on.
    s.writeMask = mask;
    renderer->setStencilState(s);
    renderer->clearStencil(mask);
    const bool savedDepthWrite = renderer->getDepthWrite();
    renderer->setDepthWrite(false);
    // 8. Reset the bit over the stencil rectangle: 0 in normal mode, 1 inverted.
    s.func = GL_NEVER;
    s.ref = int(mask);
    s.valueMask = mask;
    s.fail = isInverted() ? GL_REPLACE : GL_ZERO;
    s.depthFail = s.depthPass = GL_KEEP;
    renderer->setStencilState(s);
    // The rectangle spans origin to origin + size, in the parent's space.
    const kit::Rect& r = stencilRect;
    const kit::Vec2 corners[4] = {
        parentToWorld.apply(kit::Vec2(r.getMinX(), r.getMinY())),
        parentToWorld.apply(kit::Vec2(r.getMaxX(), r.getMinY())),
        parentToWorld.apply(kit::Vec2(r.getMaxX(), r.getMaxY())),
        parentToWorld.apply(kit::Vec2(r.getMinX(), r.getMaxY())),
    };
    renderer->drawPolygon(corners, 4, kit::Color4F(1.f, 1.f, 1.f, 1.f), 0.f, kit::Color4F(0.f, 0.f, 0.f, 0.f));
    // 9. The stencil node's fragments write the bit (clear it, inverted).
    s.fail = isInverted() ? GL_ZERO : GL_REPLACE;
    renderer->setStencilState(s);
    // 10.-11. Alpha-tested over its whole subtree when a threshold is set.
    const float threshold = getAlphaThreshold();
    if (threshold < 1.f) renderer->setShaderOverride(kit::ShaderKind::TextureAlphaTest, threshold);
    stencilNode->visit(renderer, parentToWorld.concat(nodeToParentTransform()));
    if (threshold < 1.f) renderer->clearShaderOverride();
    // 12. The node and its children where every level up to this one is set.
    renderer->setDepthWrite(savedDepthWrite);
    s.func = GL_EQUAL;
    s.ref = int(maskLE);
    s.valueMask = maskLE;
    s.fail = s.depthFail = s.depthPass = GL_KEEP;
    renderer->setStencilState(s);
    kit::Node::visit(renderer, parentToWorld);
    // 13. The stencil state as it was, and the bit given back.
    renderer->setStencilState(saved);
    --layer;
}
