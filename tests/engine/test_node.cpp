// The node tree: drawing order, stage callbacks, cleanup, geometry and colour.

#include "engine_test_support.h"

#include "actions/action_composite.h"
#include "actions/action_instant.h"
#include "actions/action_interval.h"
#include "nodes/layer.h"
#include "nodes/node.h"
#include "nodes/scene.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace kit;

namespace kit_test {
namespace {

// Records what happens to it into a shared log.
class Probe : public Node {
public:
    // The log is borrowed, so it must outlive the probe. autorelease hands the reference from new
    // to the pool, so a probe that should last past a drain needs a parent or a retain.
    static Probe* make(const std::string& name, std::vector<std::string>* log) {
        auto* p = new Probe();
        p->name_ = name;
        p->log_ = log;
        p->autorelease();
        return p;
    }
    void draw(Renderer*, const AffineTransform&) override { log_->push_back("draw " + name_); }
    void onEnter() override {
        // Logged before the base call, which goes on to the children, so a parent's line stands
        // ahead of theirs. The suffix appears when there is no running parent; an expected plain
        // "enter X" therefore also proves that the parent was already running.
        log_->push_back("enter " + name_ + (getParent() && getParent()->isRunning() ? "" : " (parent off)"));
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back("finish " + name_);
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_->push_back("start " + name_);
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back("exit " + name_);
        Node::onExit();
    }
    void cleanup() override {
        log_->push_back("cleanup " + name_);
        Node::cleanup();
    }

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

class NodeTest : public EngineTest {
protected:
    // Clearing first drops what earlier draws and stage callbacks logged. The renderer is null,
    // which works because Probe::draw ignores it; a node that draws through its renderer must not
    // be in this tree.
    std::vector<std::string> drawOrder(Node* root) {
        log_.clear();
        root->visit(nullptr, AffineTransform::identity());
        return log_;
    }
    std::vector<std::string> log_;
};

TEST_F(NodeTest, ChildrenDrawByZOrderThenArrival) {
    Probe* root = Probe::make("root", &log_);
    struct Add {
        const char* name;
        int z;
    };
    std::map<std::string, Node*> byName;
    for (const Add& a : {Add{"a", 0}, Add{"b", -1}, Add{"c", 2}, Add{"d", 0}, Add{"e", -1}, Add{"f", 2}}) {
        byName[a.name] = Probe::make(a.name, &log_);
        root->addChild(byName[a.name], a.z);
    }
    // Negative z-orders come before the parent's own draw, zero and above after it. Equal ones
    // keep the order of adding: b before e at -1, a before d at 0, c before f at 2.
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"draw b", "draw e", "draw root", "draw a", "draw d",
                                                          "draw c", "draw f"}));

    // Reordering counts as a new arrival: "a" goes after "d" at the same z-order.
    root->reorderChild(byName["a"], 0);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"draw b", "draw e", "draw root", "draw d", "draw a",
                                                          "draw c", "draw f"}));
    // setZOrder on a child reorders it in its parent.
    byName["b"]->setZOrder(5);
    EXPECT_EQ(drawOrder(root), (std::vector<std::string>{"draw e", "draw root", "draw d", "draw a", "draw c",
                                                          "draw f", "draw b"}));

    // An invisible node hides its subtree.
    Probe* hidden = Probe::make("hidden", &log_);
    hidden->addChild(Probe::make("under", &log_));
    hidden->setVisible(false);
    root->addChild(hidden, 9);
    const auto order = drawOrder(root);
    EXPECT_EQ(std::count(order.begin(), order.end(), "draw under"), 0);
}

TEST_F(NodeTest, TagsFindAndRemoveChildren) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    root->addChild(a, 0, 7);
    root->addChild(b, 0, 7);
    EXPECT_EQ(root->getChildByTag(7), a) << "the first with the tag";
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    // Takes out just the first match, a, so the next lookup finds b.
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), b);
    // No frame has run since create, so the pool still holds a reference and a can be read after
    // its removal.
    EXPECT_EQ(a->getParent(), nullptr);

    // A node has one parent.
    Node* other = Node::create();
    // The second addChild is refused rather than moving the node: b must leave root before another
    // node can take it.
    other->addChild(b);
    EXPECT_EQ(b->getParent(), root);
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

TEST_F(NodeTest, StageCallbacksRunInOrderDownTheTree) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    Probe* a = Probe::make("A", &log_);
    Probe* b = Probe::make("B", &log_);
    b->addChild(Probe::make("C", &log_));
    a->addChild(b);
    a->addChild(Probe::make("D", &log_));
    log_.clear();
    scene->addChild(a);
    EXPECT_EQ(log_, (std::vector<std::string>{"enter A", "enter B", "enter C", "enter D", "finish A", "finish B",
                                              "finish C", "finish D"}))
        << "a parent is on the stage before its children enter";
    EXPECT_TRUE(b->isRunning());

    log_.clear();
    scene->removeChild(a);
    // Three full walks, each with the parent first. removeChild cleans up by default, and cleanup
    // starts only after every node has left the stage.
    EXPECT_EQ(log_, (std::vector<std::string>{"start A", "start B", "start C", "start D", "exit A", "exit B", "exit C",
                                              "exit D", "cleanup A", "cleanup B", "cleanup C", "cleanup D"}));
    EXPECT_FALSE(b->isRunning());
}

TEST_F(NodeTest, CleanupStopsTheActionsAndTimersOfTheWholeSubtree) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        Node* parent = Node::create();
        Node* grandchild = Node::create();
        Node* child = Node::create();
        child->addChild(grandchild);
        parent->addChild(child);
        scene->addChild(parent);
        // frames drains the pool and removeChild drops the scene's reference, so this one keeps
        // parent, and through it child and grandchild, until it is added again.
        parent->retain();
        int ticks = 0;
        grandchild->schedule([&](float) { ++ticks; }, "tick");
        // Turns 10 degrees every 0.1 s without end, so three more frames must change the rotation
        // if the action still runs; the last check of the pass relies on that.
        grandchild->runAction(RepeatForever::create(RotateBy::create(0.1f, 10.f)));
        child->runAction(MoveBy::create(10.f, Vec2(100.f, 0.f)));
        frames(3);
        EXPECT_EQ(ticks, 3);

        scene->removeChild(parent, cleanup);
        frames(3);
        EXPECT_EQ(ticks, 3) << "off the stage nothing runs";
        EXPECT_EQ(grandchild->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        EXPECT_EQ(grandchild->isScheduled("tick"), !cleanup);

        scene->addChild(parent);
        parent->release();
        const float rotation = grandchild->getRotation();
        frames(3);
        EXPECT_EQ(ticks, cleanup ? 3 : 6) << "back on the stage, what survived runs again";
        EXPECT_EQ(grandchild->getRotation() != rotation, !cleanup);
        // Cleans up in both passes, which also removes the timer that refers to this pass's ticks
        // before that variable goes out of scope.
        scene->removeChild(parent);
    }
}

TEST_F(NodeTest, ExplicitPauseOfANodeSurvivesLeavingAndReenteringTheStage) {
    // The play field pauses itself when it is built, before it enters; entering must not resume it.
    struct Field : Node {
        int updates = 0;
        bool init() override {
            // Schedule first, then pause: a pause holds only the callbacks that exist when it is
            // made, as the scheduler tests show, so the other order would let update run.
            scheduleUpdate();
            pauseSchedulerAndActions();
            return true;
        }
        void update(float) override { ++updates; }
    };
    auto* field = new Field();
    field->init();
    field->autorelease();
    Scene* scene = Scene::create();
    scene->addChild(field);
    director()->runWithScene(scene);
    frames(5);
    EXPECT_EQ(field->updates, 0);
    field->resumeSchedulerAndActions();
    frames(5);
    EXPECT_EQ(field->updates, 5);
}

TEST_F(NodeTest, TransformsFollowAnchorScaleAndClockwiseRotation) {
    Node* n = Node::create();
    n->setContentSize(Size(20.f, 10.f));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100.f, 50.f);
    // The anchor is at (10, 5) inside the node, so the box starts at 100 - 10 = 90 and 50 - 5 =
    // 45.
    EXPECT_EQ(n->getBoundingBox(), Rect(90.f, 45.f, 20.f, 10.f));
    n->setScale(2.f);
    n->setRotation(90.f);  // clockwise: +x turns to -y
    // Seen from the anchor the corner is (10, 5), doubled (20, 10), turned clockwise (10, -20),
    // and with the position added (110, 30).
    const Vec2 topRight = n->convertToWorldSpace(Vec2(20.f, 10.f));
    EXPECT_NEAR(topRight.x, 110.f, 1e-4f);
    EXPECT_NEAR(topRight.y, 30.f, 1e-4f);
    // The scaled 40 x 20 box lies on its side as 20 x 40 about (100, 50), so it starts at (90,
    // 30).
    const Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 90.f, 1e-4f);
    EXPECT_NEAR(box.getMinY(), 30.f, 1e-4f);
    EXPECT_NEAR(box.size.width, 20.f, 1e-4f);
    EXPECT_NEAR(box.size.height, 40.f, 1e-4f);

    // Nested: a world point goes into node space and back.
    Node* parent = Node::create();
    parent->setPosition(-30.f, 7.f);
    parent->setScaleX(0.5f);
    parent->addChild(n);
    const Vec2 world(123.f, 45.f);
    const Vec2 local = n->convertToNodeSpace(world);
    const Vec2 again = n->convertToWorldSpace(local);
    EXPECT_NEAR(again.x, world.x, 1e-3f);
    EXPECT_NEAR(again.y, world.y, 1e-3f);
    EXPECT_NEAR(n->convertToNodeSpaceAR(n->convertToWorldSpaceAR(Vec2(3.f, 4.f))).x, 3.f, 1e-3f);
}

TEST_F(NodeTest, LayersAndScenesIgnoreTheirAnchorForPosition) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), director()->getWinSize());
    layer->setAnchorPoint(Vec2(0.5f, 1.f));
    layer->setPosition(10.f, 20.f);
    // The anchor would shift the layer by half its width and its full height; here its origin
    // lands on the position itself.
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(0.f, 0.f)), Vec2(10.f, 20.f));
    layer->setScale(0.5f);  // the anchor is still the pivot of the scale
    const Vec2 corner = layer->convertToWorldSpace(Vec2(0.f, 0.f));
    // The pivot is the middle of the top edge. At half scale the origin moves half way to it: 80
    // is half of 160 and 284 half of 568, for a window of 320 x 568.
    EXPECT_NEAR(corner.x, 10.f + 80.f, 1e-3f);
    EXPECT_NEAR(corner.y, 20.f + 284.f, 1e-3f);
    Scene* scene = Scene::create();
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenTheParentAsks) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    // 128 * 128 / 255 = 64.25, kept as 64. Turning the flag on updates the children at once.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setOpacity(255);
    // The child's own 128 was never overwritten, so a fully opaque parent brings it back.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    child->setColor(Color3B(255, 255, 255));
    // Each channel is multiplied by the parent's and divided by 255, which gives 255, 0 and 128.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(child->getColor(), Color3B(255, 255, 255));
    parent->removeChild(child);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 255, 255)) << "a removed child shows its own colour";
}

TEST_F(NodeTest, RemovingAChildFromItsOwnExitIsSafe) {
    // A node that removes a sibling when it leaves the stage.
    struct Remover : Node {
        Node* victim = nullptr;
        void onExit() override {
            // The victim may already have left its parent, hence the check. The removal changes
            // root's child list while root is still taking its children off the stage.
            if (victim && victim->getParent()) victim->removeFromParent();
            Node::onExit();
        }
    };
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    Node* root = Node::create();
    auto* remover = new Remover();
    remover->autorelease();
    Node* victim = Node::create();
    remover->victim = victim;
    // remover goes in first, so it exits before victim does and removes it while victim still
    // waits for its turn.
    root->addChild(remover);
    root->addChild(victim);
    scene->addChild(root);
    scene->removeChild(root);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_FALSE(victim->isRunning());
}

}  // namespace
}  // namespace kit_test
