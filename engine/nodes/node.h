#pragma once
// The node tree. A parent retains its children and draws them ordered by z-order, then by the
// order they arrived (reordering counts as a new arrival). Positions are design points in the
// parent's space, rotation is degrees clockwise, the anchor is a fraction of the content size.
//
// Life on the stage: a node added to a running parent gets onEnter then
// onEnterTransitionDidFinish; a node removed gets onExitTransitionDidStart then onExit. The base
// versions walk the subtree: entering marks the node running before its children enter, leaving
// lets the children leave before the node stops running. Overrides call the base version first
// when entering and last when leaving. While off the stage a node's timers and actions wait.
// cleanup() stops the actions and timers of the whole subtree (removal cleans up by default).

#include "base/geometry.h"
#include "base/ref.h"
#include "base/vector.h"
#include "core/scheduler.h"
#include "render/renderer.h"

#include <cstdint>
#include <string>

namespace kit {

class Action;
class Touch;

class Node : public Ref {
public:
    /// The tag of a node that was given none.
    static constexpr int kInvalidTag = -1;

    /// A new, empty, autoreleased node.
    static Node* create();
    /// Sets the node up; subclasses call the base version first. False makes create() yield null.
    virtual bool init();
    ~Node() override;

    // --- children --------------------------------------------------------------------------
    /// Adds child with z-order 0 (or its current z-order) and its current tag.
    virtual void addChild(Node* child);
    /// Adds child with a z-order.
    virtual void addChild(Node* child, int zOrder);
    /// Adds child with a z-order and a tag. A child that already has a parent is refused.
    virtual void addChild(Node* child, int zOrder, int tag);
    /// Removes child; cleanup stops its subtree's actions and timers.
    virtual void removeChild(Node* child, bool cleanup = true);
    /// Removes the first child with tag.
    void removeChildByTag(int tag, bool cleanup = true);
    /// Removes every child.
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    /// Removes this node from its parent, with cleanup.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    /// The first child with tag, or null.
    Node* getChildByTag(int tag) const;
    /// The children (sorted lazily; call sortAllChildren() for the drawing order).
    const Vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    /// Gives child a new z-order; it goes after the children that already have that z-order.
    virtual void reorderChild(Node* child, int zOrder);
    /// Orders the children by z-order, then arrival (done before drawing).
    void sortAllChildren() {
        if (reorderDirty_) sortChildren();
    }
    Node* getParent() const { return parent_; }

    // --- identity ----------------------------------------------------------------------------
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    /// The z-order among the siblings.
    int getZOrder() const { return zOrder_; }
    /// Changes the z-order (reorders the node in its parent).
    void setZOrder(int zOrder);
    /// Any pointer the owner wants to keep with the node (not owned).
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    /// An object kept with the node (retained).
    Ref* getUserObject() const { return userObject_; }
    void setUserObject(Ref* object) { safeAssign(userObject_, object); }

    // --- geometry ----------------------------------------------------------------------------
    /// Position in the parent's space (design points).
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    /// The point of the content that sits at the position, as fractions of the content size.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    /// The anchor in points of the content.
    Vec2 getAnchorPointInPoints() const;
    /// Layers and scenes: the position is the content's lower-left corner whatever the anchor
    /// (the anchor stays the pivot of rotation and scale).
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    /// Size of the content (design points, unscaled).
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    /// Sets scale x and y.
    virtual void setScale(float scale);
    /// The scale (scale x; callers use it when both are equal).
    float getScale() const { return scaleX_; }
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Rotation in degrees, clockwise positive.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    /// Invisible nodes and their subtrees are neither drawn nor touched.
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    /// The content rectangle in the parent's space (the bounding box of its corners).
    Rect getBoundingBox() const;
    /// Node space to the parent's space (kept until the position, anchor, size, scale or
    /// rotation changes; the walk asks for it every frame).
    const AffineTransform& nodeToParentTransform() const {
        return transformDirty_ ? computeTransform() : transform_;
    }
    AffineTransform parentToNodeTransform() const;
    /// Node space to world space (the running scene's space, design points).
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    /// A world point in node space (origin at the content's lower-left corner).
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    /// A node point in world space.
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// As convertToNodeSpace, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    /// As convertToWorldSpace, for a point relative to the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    /// A touch's location in node space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- colour ------------------------------------------------------------------------------
    /// The node's own colour (drawing nodes tint with it).
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    /// The colour drawn: own colour times the parent's displayed colour when the parent cascades.
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    /// The node's own opacity, 0..255.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    /// The opacity drawn: own opacity times the parent's displayed one when the parent cascades.
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    /// Whether children take this node's displayed opacity into theirs (off by default).
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    /// Whether children take this node's displayed colour into theirs (off by default).
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    /// Recomputes the displayed opacity from the parent's displayed one (and down the tree).
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    /// Recomputes the displayed colour from the parent's displayed one (and down the tree).
    virtual void updateDisplayedColor(const Color3B& parentColor);

    /// The shader drawing nodes ask for (a clipping node sets the alpha test on its stencil).
    void setShaderKind(ShaderKind kind, float alphaThreshold = 1.f);
    ShaderKind getShaderKind() const { return shaderKind_; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    // --- stage -------------------------------------------------------------------------------
    /// The node joins the stage (its scene runs, or it was added to a running parent).
    virtual void onEnter();
    /// The transition that brought the node's scene in has finished (right after onEnter
    /// when no transition plays).
    virtual void onEnterTransitionDidFinish();
    /// The node's scene starts to leave (before onExit; at the start of an outgoing transition).
    virtual void onExitTransitionDidStart();
    /// The node leaves the stage.
    virtual void onExit();
    /// Stops the actions and timers of the node and its whole subtree.
    virtual void cleanup();
    /// Whether the node is on the stage.
    bool isRunning() const { return running_; }

    /// Whether this node is a Sprite (or derives from one): batch nodes walk their subtrees every
    /// frame and ask this instead of a dynamic_cast.
    bool isSprite() const { return isSprite_; }

    // --- drawing -----------------------------------------------------------------------------
    /// Draws the subtree: children with negative z-order, the node, then the others.
    virtual void visit(Renderer* renderer, const AffineTransform& parentToWorld);
    /// Draws the node alone with its node-to-world transform (nothing for a plain node).
    virtual void draw(Renderer* renderer, const AffineTransform& nodeToWorld) {}

    // --- actions -----------------------------------------------------------------------------
    /// Starts action on this node; returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    /// The first running action with tag, or null.
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- timers ------------------------------------------------------------------------------
    /// Calls update(dt) every frame; lower priorities first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    /// The per-frame work of scheduleUpdate.
    virtual void update(float dt) {}
    /// Calls callback every frame under key.
    void schedule(const SchedulerFunc& callback, const std::string& key);
    /// Calls callback every interval seconds until unscheduled.
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    /// Calls callback after delay seconds (after interval when delay is 0), then every interval
    /// seconds, repeat + 1 times (Scheduler::kRepeatForever: until unscheduled).
    void schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    /// Calls callback once, after delay seconds.
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    /// Removes every timer and the per-frame update of this node.
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    /// Holds the timers, update and actions this node has now (not its children's) until
    /// resumeSchedulerAndActions; the hold survives leaving and re-entering the stage. Timers and
    /// actions started after the pause run (a paused scene can still run a delayed call-back).
    void pauseSchedulerAndActions();
    /// Releases what pauseSchedulerAndActions held.
    void resumeSchedulerAndActions();

protected:
    Node();
    /// Marks the cached transform stale (subclasses that move their content call it).
    void setTransformDirty() { transformDirty_ = true; }
    /// Called after a child joined or left (batch nodes keep their sprites in step).
    virtual void onChildAdded(Node* child) {}
    virtual void onChildRemoved(Node* child) {}
    void detachChild(Node* child, size_t index, bool cleanup);
    void setParent(Node* parent) { parent_ = parent; }

    Vector<Node*> children_;
    Node* parent_ = nullptr;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    bool ignoreAnchor_ = false;

    Color3B realColor_, displayedColor_;
    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    ShaderKind shaderKind_ = ShaderKind::TextureColor;
    float alphaThreshold_ = 1.f;
    bool isSprite_ = false;  // set once by Sprite's constructor

private:
    const AffineTransform& computeTransform() const;
    void sortChildren();
    int tag_ = kInvalidTag;
    int zOrder_ = 0;
    unsigned long long orderOfArrival_ = 0;
    bool reorderDirty_ = false;
    bool running_ = false;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    // The rotation whose cosine and sine were last made, and they (0 has none: it needs none).
    mutable float turnedBy_ = 0.f, turnCos_ = 1.f, turnSin_ = 0.f;
};

}  // namespace kit

/// `static T* create()` for a class with a default constructor and `bool init()`: null when init fails.
#define KIT_CREATE_FUNC(T)                                   \
    static T* create() {                                     \
        T* obj = new T();                                    \
        return ::kit::autoreleasedOrNull(obj, obj->init());  \
    }
