/*
 * Clips a subtree in three passes: visit resets one stencil bit over the whole destination, lets
 * the stencil node write its shape into that bit, then draws the node and its children where the
 * test passes. Nested clipping nodes share the static layer_, which picks the bit, so visit must
 * put layer_ and the renderer's state back before it returns. Because the stencil node is not a
 * child, the enter and exit calls are passed on to it here.
 */
#include "nodes/clipping_node.h"

#include "base/log.h"

#include <GLES2/gl2.h>

namespace kit {

int ClippingNode::layer_ = -1;

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* n = new ClippingNode();
    return autoreleasedOrNull(n, n->init(stencil));
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    safeRelease(stencil_);
}

void ClippingNode::setStencil(Node* stencil) {
    // Setting the same node again must not make it leave and re-enter the stage.
    if (stencil == stencil_) return;
    if (stencil_ && stencil_->isRunning()) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    safeAssign(stencil_, stencil);
    // The stencil node is not a child, but it lives on the stage with this node (its actions run).
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // Leaving runs in the reverse order of entering: the stencil node first, then this node.
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::drawStencilReset(Renderer* renderer) {
    const Size s = renderer->getDestinationSize();
    renderer->drawSolidRect(Vec2(0, 0), Vec2(s.width, s.height), Color4F(1, 1, 1, 1));
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const int bits = renderer->getStencilBits();
    if (bits < 1) {
        static bool told = false;
        if (!told && renderer->hasContext()) {
            log("Stencil buffer is not enabled.");
            told = true;
        }
        Node::visit(renderer, parentToWorld);
        return;
    }
    if (!stencil_ || !stencil_->isVisible()) {
        // Nothing shapes the clip: inverted shows everything, normal shows nothing.
        if (inverted_) Node::visit(renderer, parentToWorld);
        return;
    }
    // With 8 bits, layers 0 to 7 fit; a ninth level arrives with layer_ at 7 and adds no clip of
    // its own.
    if (layer_ + 1 >= bits) {
        static bool told = false;
        if (!told) {
            log("Nesting more than %d stencils is not supported. Everything will be drawn without "
                "stencil for this node and its childs.", bits);
            told = true;
        }
        Node::visit(renderer, parentToWorld);
        return;
    }

    ++layer_;
    // For layer_ 2, mask is 4 and maskLE is 7: this layer's bit alone, and that bit with all those
    // below it.
    const uint32_t mask = 1u << layer_;
    const uint32_t maskLE = mask | (mask - 1u);
    const StencilState saved = renderer->getStencilState();
    const bool savedDepth = renderer->getDepthWrite();

    // Reset this layer's bit everywhere (set it, when inverted).
    StencilState s = saved;
    s.enabled = true;
    // Only this layer's bit can change, so the shapes of the enclosing layers survive.
    s.writeMask = mask;
    // GL_NEVER fails each fragment, so the fail operation edits the bit and no colour is written.
    s.func = GL_NEVER;
    s.ref = int(mask);
    s.valueMask = mask;
    s.fail = inverted_ ? GL_REPLACE : GL_ZERO;
    s.depthFail = s.depthPass = GL_KEEP;
    renderer->setStencilState(s);
    renderer->setDepthWrite(false);
    drawStencilReset(renderer);

    // The stencil node writes its shape into the bit and nothing into the colour buffer.
    s.fail = inverted_ ? GL_ZERO : GL_REPLACE;
    renderer->setStencilState(s);
    const AffineTransform nodeToWorld = parentToWorld.concat(nodeToParentTransform());
    // Fragments the alpha test discards leave the bit as the reset made it. The override ends
    // before the children draw, so it does not reach them.
    if (clipAlphaThreshold_ < 1.f) renderer->setShaderOverride(ShaderKind::TextureAlphaTest, clipAlphaThreshold_);
    stencil_->visit(renderer, nodeToWorld);
    if (clipAlphaThreshold_ < 1.f) renderer->clearShaderOverride();

    // Children draw where every layer up to this one is set.
    renderer->setDepthWrite(savedDepth);
    s.func = GL_EQUAL;
    s.ref = int(maskLE);
    s.valueMask = maskLE;
    s.fail = s.depthFail = s.depthPass = GL_KEEP;
    renderer->setStencilState(s);
    Node::visit(renderer, parentToWorld);

    // An enclosing clipping node gets its own test back for the rest of its children.
    renderer->setStencilState(saved);
    --layer_;
}

}  // namespace kit
