/*
 * Implements the scene tree: ownership and order of children, transforms, inherited colour and
 * opacity, stage callbacks, drawing, and forwarding of actions and timers to the director's
 * managers. Setters mostly store a value and raise a dirty flag, and the transform is worked out
 * later from the stored values. Displayed colour and opacity are instead pushed down the tree at
 * once. Entering the stage marks a node running before its children enter, and leaving it lets the
 * children exit first. Callbacks may change the tree, so the stage walks iterate over a copy of
 * the child list and check each child again before calling it.
 */
#include "nodes/node.h"

#include "actions/action.h"
#include "base/log.h"
#include "core/action_manager.h"
#include "core/director.h"
#include "input/touch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

namespace {
// Grows with each add or reorder, so among siblings of equal z-order the one added or reordered
// last is drawn last.
unsigned long long g_orderOfArrival = 0;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }
}  // namespace

Node::Node() = default;

Node* Node::create() {
    auto* n = new Node();
    return autoreleasedOrNull(n, n->init());
}

bool Node::init() { return true; }

// The managers must drop this node as a target before its memory goes. Children can outlive it if
// someone else retains them, so their parent pointers are cleared before the list lets go of them.
Node::~Node() {
    KIT_ASSERT(!running_, "a node was destroyed while on the stage");
    scheduler()->unscheduleAllForTarget(this);
    actionManager()->removeAllActionsFromTarget(this);
    for (Node* child : children_) child->parent_ = nullptr;
    children_.clear();
    safeRelease(userObject_);
}

// --- children ----------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child) addChild(child, child->zOrder_, child->tag_);
}

void Node::addChild(Node* child, int zOrder) {
    if (child) addChild(child, zOrder, child->tag_);
}

// The other overloads end up here. Null, the node itself, a child that already has a parent and a
// running scene are refused, so a node sits in one child list at a time.
void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        log("Node: addChild of a node that already has a parent; ignored");
        return;
    }
    if (child->running_) {
        log("Node: addChild of a running scene; ignored");
        return;
    }
    children_.pushBack(child);
    child->parent_ = this;
    child->tag_ = tag;
    child->zOrder_ = zOrder;
    child->orderOfArrival_ = ++g_orderOfArrival;
    reorderDirty_ = true;
    // Displayed values are brought up to date before onChildAdded and onEnter, so those callbacks
    // already see the inherited colour and opacity.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    onChildAdded(child);
    if (running_) {
        child->onEnter();
        // onEnter may have removed the child or taken this node off the stage; the second callback
        // is sent only if neither happened.
        if (child->parent_ == this && running_) child->onEnterTransitionDidFinish();
    }
}

// The index is a hint from the caller, checked again after the callbacks. The child still has its
// parent during the exit callbacks and cleanup, and loses it only when it is erased from the list.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    child->retain();  // alive through its exit callbacks
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The callbacks may have moved the child within the list.
    if (index >= children_.size() || children_.at(index) != child) {
        const auto i = children_.getIndex(child);
        index = i < 0 ? children_.size() : static_cast<size_t>(i);
    }
    // If a callback already removed the child, the index equals the list size and the block is
    // skipped, so onChildRemoved is not sent twice.
    if (index < children_.size()) {
        child->parent_ = nullptr;
        children_.erase(index);
        // Without a parent nothing is inherited: 255 and white leave the node's own opacity and
        // colour unchanged.
        child->updateDisplayedOpacity(255);
        child->updateDisplayedColor(Color3B::white());
        onChildRemoved(child);
    }
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    const auto i = children_.getIndex(child);
    if (i >= 0) detachChild(child, static_cast<size_t>(i), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Works on a copy because exit callbacks can alter children_; the parent test passes over children
// that such a callback already removed. Going through removeChild lets subclasses that override it
// see each removal.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    const Vector<Node*> old(children_);
    for (Node* child : old)
        if (child->parent_ == this) removeChild(child, cleanup);
}

// The parent's list may hold the last reference, so the node may be gone when this returns unless
// the caller retains it.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// Looks at direct children only. With duplicate tags the first in the current list order wins, and
// sorting can change that order.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

// Takes a new arrival number even when the z-order stays the same, which moves the child in front
// of its equals. The list itself is not sorted here, only marked.
void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    child->orderOfArrival_ = ++g_orderOfArrival;
    reorderDirty_ = true;
}

// Sorts by z-order, then by arrival: children with (z, arrival) of (0, 9), (-1, 7) and (0, 5) end
// up as 7, 5, 9.
void Node::sortChildren() {
    children_.stableSort([](const Node* a, const Node* b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

// With a parent, the change must go through it so that its list is marked for sorting. Without
// one, the value is kept for a later addChild(child).
void Node::setZOrder(int zOrder) {
    if (parent_)
        parent_->reorderChild(this, zOrder);
    else
        zOrder_ = zOrder;
}

// --- geometry ----------------------------------------------------------------------------

namespace {
// The same bits: a value set again leaves the kept transform as it is (+0 and -0 differ, so the
// transform is exactly what a fresh one would be).
inline bool sameBits(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
}  // namespace

void Node::setPosition(const Vec2& position) {
    if (sameBits(position.x, position_.x) && sameBits(position.y, position_.y)) return;
    position_ = position;
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    transformDirty_ = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    transformDirty_ = true;
}

void Node::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    transformDirty_ = true;
}

void Node::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    // Bodies' pictures are turned every frame, often to the angle they have.
    if (sameBits(degrees, rotation_)) return;
    rotation_ = degrees;
    transformDirty_ = true;
}

void Node::setVisible(bool visible) { visible_ = visible; }

// Builds the matrix from position, anchor, scale and rotation, stores it in transform_ and clears
// the dirty flag. For a 100 x 40 node with anchor (0.5, 0.5), position (200, 100), scale 2 and no
// rotation, the translation is (200 - 2 * 50, 100 - 2 * 20) = (100, 60), which puts the anchor at
// (200, 100).
const AffineTransform& Node::computeTransform() const {
    const Vec2 ap(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
    float x = position_.x, y = position_.y;
    // Shifting by the unscaled anchor puts the lower left corner on the position at scale 1
    // without rotation. Scaling and turning still pivot about the anchor.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    float c = 1.f, s = 0.f;
    if (rotation_ != 0.f) {
        // A node that moves keeps its angle's cosine and sine (the same bits as made again).
        if (!sameBits(rotation_, turnedBy_)) {
            const float r = -degreesToRadians(rotation_);  // clockwise on screen
            turnCos_ = std::cos(r);
            turnSin_ = std::sin(r);
            turnedBy_ = rotation_;
        }
        c = turnCos_;
        s = turnSin_;
    }
    // A rotation of 90 gives c = 0 and s = -1, so at scale 1 the point (1, 0) maps to (0, -1), a
    // clockwise turn with y up.
    const float a = c * scaleX_, b = s * scaleX_, cc = -s * scaleY_, d = c * scaleY_;
    // The anchor lands on the position: t = position - (rotation * scale)(anchor).
    x -= a * ap.x + cc * ap.y;
    y -= b * ap.x + d * ap.y;
    transform_ = AffineTransform{a, b, cc, d, x, y};
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::parentToNodeTransform() const { return nodeToParentTransform().inverted(); }

// Multiplies up the parent chain on each call, with the outermost ancestor applied last. The
// result is not kept, so the cost grows with the depth of the node.
AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

// Covers the node's own content size only; children that reach beyond it are not counted.
Rect Node::getBoundingBox() const {
    return nodeToParentTransform().apply(Rect(0.f, 0.f, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

// Measures from the anchor instead of the lower left corner: in a 100 x 40 node anchored at its
// middle, node point (50, 20) comes out as (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

// --- colour ------------------------------------------------------------------------------

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    // Starts from the parent's displayed colour, which already includes its ancestors, or from
    // white when the parent does not cascade.
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white());
}

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

// Scales the node's own opacity by the inherited one, rounding down: 128 under 128 gives 128 * 128
// / 255 = 64. The walk stops at a node that does not cascade, since its children do not depend on
// its value.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    if (cascadeOpacity_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = Color3B(static_cast<uint8_t>(realColor_.r * parentColor.r / 255),
                              static_cast<uint8_t>(realColor_.g * parentColor.g / 255),
                              static_cast<uint8_t>(realColor_.b * parentColor.b / 255));
    if (cascadeColor_)
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

// The children are updated in both directions: switching off passes 255, so they return to their
// own opacity instead of keeping the last inherited one.
void Node::setCascadeOpacityEnabled(bool enabled) {
    cascadeOpacity_ = enabled;
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    cascadeColor_ = enabled;
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
}

void Node::setShaderKind(ShaderKind kind, float alphaThreshold) {
    shaderKind_ = kind;
    alphaThreshold_ = alphaThreshold;
}

// --- stage -------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, because the loop below stops entering them once a callback
    // has taken this node off the stage.
    running_ = true;
    scheduler()->setTargetSuspended(this, false);
    actionManager()->setTargetSuspended(this, false);
    const Vector<Node*> children(children_);  // a callback may change the list
    for (Node* child : children)
        if (child->parent_ == this && running_) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    const Vector<Node*> children(children_);
    for (Node* child : children)
        if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    const Vector<Node*> children(children_);
    for (Node* child : children)
        if (child->parent_ == this && child->running_) child->onExitTransitionDidStart();
}

// Mirrors onEnter: the children leave while this node still counts as running, and its own timers
// and actions are suspended last. They are kept, not removed, so a node detached without cleanup
// can carry on when it enters again.
void Node::onExit() {
    const Vector<Node*> children(children_);
    for (Node* child : children)
        if (child->parent_ == this && child->running_) child->onExit();
    running_ = false;
    scheduler()->setTargetSuspended(this, true);
    actionManager()->setTargetSuspended(this, true);
}

// Removes actions and timers from the whole subtree for good, unlike the suspension in onExit. The
// tree itself stays intact.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    const Vector<Node*> children(children_);
    for (Node* child : children) child->cleanup();
}

// --- drawing -----------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentToWorld) {
    // Returning here hides the whole subtree, whatever the children's own visibility.
    if (!visible_) return;
    const AffineTransform world = parentToWorld.concat(nodeToParentTransform());
    // Has to precede the loops: the first one stops at the first child with z-order 0 or above and
    // relies on all negative ones coming before it.
    sortAllChildren();
    // Hidden children are passed over here (no call); the list may change while drawing, so
    // its size is read again each time.
    size_t i = 0;
    for (; i < children_.size(); ++i) {
        Node* child = children_.data()[i];
        if (child->zOrder_ >= 0) break;
        if (child->visible_) child->visit(renderer, world);
    }
    draw(renderer, world);
    // Continues at the index where the first loop stopped. With z-orders -2, 0 and 3, the child at
    // -2 is drawn, then this node, then 0 and 3 on top.
    for (; i < children_.size(); ++i) {
        Node* child = children_.data()[i];
        if (child->visible_) child->visit(renderer, world);
    }
}

// --- actions -----------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument tells the manager whether the node is off the stage, so an action can be
    // given to a node before it enters.
    actionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }

// Passes no target, unlike stopActionByTag, which limits the search to this node.
void Node::stopAction(Action* action) { actionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, const_cast<Node*>(this));
}

size_t Node::getNumberOfRunningActions() const {
    return actionManager()->getNumberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- timers ------------------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
    // The lambda holds a plain pointer to this node and does not keep it alive; the destructor's
    // unscheduling keeps it from being called afterwards.
    scheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !running_);
}

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

void Node::schedule(const SchedulerFunc& callback, const std::string& key) {
    schedule(callback, 0.f, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
    // A repeat count of 0 means no further calls after the first, so only the delay matters and
    // the interval is left at 0.
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, const_cast<Node*>(this));
}

// Uses pauseTarget, while onEnter and onExit use setTargetSuspended. Only this node is affected;
// children keep their own timers and actions going.
void Node::pauseSchedulerAndActions() {
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
}

}  // namespace kit
