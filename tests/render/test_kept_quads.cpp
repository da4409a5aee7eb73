// A sprite keeps its world quads between draws and makes them again when, and only when, what
// they are made of changes: the transform, the frame (texture, rectangle, flip), the colour or
// the opacity. A kept quad that is stale would draw the picture where it was; each case changes
// one thing and compares against quads made from scratch.
#include "base/autorelease_pool.h"
#include "core/director.h"
#include "nodes/node.h"
#include "nodes/sprite.h"
#include "nodes/sprite_batch_node.h"
#include "nodes/sprite_frame.h"
#include "render/renderer.h"
#include "render/texture2d.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kit {
namespace {

bool sameQuad(const Quad& a, const Quad& b) {
    const V2F_C4B_T2F* x[4] = {&a.bl, &a.br, &a.tl, &a.tr};
    const V2F_C4B_T2F* y[4] = {&b.bl, &b.br, &b.tl, &b.tr};
    for (int i = 0; i < 4; ++i)
        if (!(x[i]->vertices == y[i]->vertices) || !(x[i]->colors == y[i]->colors) || x[i]->u != y[i]->u ||
            x[i]->v != y[i]->v)
            return false;
    return true;
}

struct Change {
    const char* name;
    std::function<void(Sprite*, Texture2D* other, AffineTransform* world)> apply;
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class KeptQuadsTest : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override {
        Director::getInstance()->setContentScaleFactor(2.f);
        const auto px = testimg::solid(16, 8, 255, 255, 255, 255);
        texture = Texture2D::createWithPixels(px.data(), 16, 8, true);
        const auto larger = testimg::solid(32, 32, 255, 255, 255, 255);  // its own pixels: 32 x 32 of them
        other = Texture2D::createWithPixels(larger.data(), 32, 32, true);
        sprite = Sprite::createWithTexture(texture, Rect(0, 0, 4, 4));
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(10.f, 20.f);
        world = AffineTransform::identity();
    }
    // The quads the sprite draws with now, and the same made from scratch.
    void expectFresh(const char* when) {
        size_t n = 0;
        const Quad* kept = sprite->worldQuads(world.concat(sprite->nodeToParentTransform()), &n);
        ASSERT_EQ(n, sprite->quadCount()) << when;
        for (size_t i = 0; i < n; ++i) {
            Quad fresh;
            ASSERT_TRUE(sprite->computeQuad(world.concat(sprite->nodeToParentTransform()), i, &fresh));
            EXPECT_TRUE(sameQuad(kept[i], fresh)) << when << ": quad " << i << " is stale";
        }
    }
    AutoreleasePool pool;
    Texture2D* texture = nullptr;
    Texture2D* other = nullptr;
    Sprite* sprite = nullptr;
    AffineTransform world;
};

TEST_P(KeptQuadsTest, AChangeMakesThemAgain) {
    expectFresh("first");
    size_t n = 0;
    const Quad before = *sprite->worldQuads(world.concat(sprite->nodeToParentTransform()), &n);
    GetParam().apply(sprite, other, &world);
    expectFresh(GetParam().name);
    const Quad after = *sprite->worldQuads(world.concat(sprite->nodeToParentTransform()), &n);
    EXPECT_FALSE(sameQuad(before, after)) << "the change shows in the quad";
}

const Change kChanges[] = {
    {"moved", [](Sprite* s, Texture2D*, AffineTransform*) { s->setPosition(11.f, 20.f); }},
    {"scaled", [](Sprite* s, Texture2D*, AffineTransform*) { s->setScale(2.f); }},
    {"rotated", [](Sprite* s, Texture2D*, AffineTransform*) { s->setRotation(30.f); }},
    {"parent_moved", [](Sprite*, Texture2D*, AffineTransform* w) { *w = AffineTransform::translation(5.f, 0.f); }},
    {"tinted", [](Sprite* s, Texture2D*, AffineTransform*) { s->setColor(Color3B(255, 0, 0)); }},
    {"faded", [](Sprite* s, Texture2D*, AffineTransform*) { s->setOpacity(100); }},
    {"flipped", [](Sprite* s, Texture2D*, AffineTransform*) { s->setFlipX(true); }},
    {"other_rect", [](Sprite* s, Texture2D*, AffineTransform*) { s->setTextureRect(Rect(2, 0, 4, 4)); }},
    {"other_texture",
     [](Sprite* s, Texture2D* t, AffineTransform*) { s->setSpriteFrame(SpriteFrame::create(t, Rect(0, 0, 8, 8))); }},
    {"anchored", [](Sprite* s, Texture2D*, AffineTransform*) { s->setAnchorPoint(Vec2(0.f, 1.f)); }},
    {"flipped_y", [](Sprite* s, Texture2D*, AffineTransform*) { s->setFlipY(true); }},
    {"parent_rotated",
     [](Sprite*, Texture2D*, AffineTransform* w) { *w = AffineTransform::rotation(0.5f).concat(*w); }},
    // The corners are kept in node space, made from the content scale: a new scale makes them again.
    {"content_scale", [](Sprite*, Texture2D*, AffineTransform*) { Director::getInstance()->setContentScaleFactor(1.f); }},
    {"pieces",
     [](Sprite* s, Texture2D* t, AffineTransform*) {
         s->setSpriteFrame(SpriteFrame::createWithPieces(
             t, {{Rect(0, 0, 8, 16), Vec2(-8, 0)}, {Rect(8, 0, 8, 8), Vec2(8, -4)}}, Size(32, 16)));
     }},
};
INSTANTIATE_TEST_SUITE_P(Changes, KeptQuadsTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(KeptQuadsTest, NothingChangedKeepsThem) {
    size_t n = 0;
    const AffineTransform m = world.concat(sprite->nodeToParentTransform());
    const Quad* first = sprite->worldQuads(m, &n);
    const Quad copy = *first;
    const Quad* second = sprite->worldQuads(m, &n);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(sameQuad(copy, *second));
    sprite->setOpacity(sprite->getOpacity());  // the same values again
    sprite->setPosition(sprite->getPosition());
    EXPECT_TRUE(sameQuad(copy, *sprite->worldQuads(world.concat(sprite->nodeToParentTransform()), &n)));
}

// The same through the walk that draws them: a tree with a sprite under a plain node and sprites
// in a batch node (one of a class derived from Sprite, one the child of another). After a first
// frame that keeps every quad, each change is made and the next frame's quads, as the renderer
// got them, must be those made from scratch for the sprites that show, in drawing order.
class DerivedSprite : public Sprite {
public:
    static DerivedSprite* create(Texture2D* texture, const Rect& rect) {
        auto* s = new DerivedSprite();
        return autoreleasedOrNull(s, s->initWithTexture(texture, rect));
    }
};

struct Tree {
    Node* root;
    Node* holder;           // a plain node holding `plain`
    Sprite* plain;          // drawn by itself
    SpriteBatchNode* batch;
    Sprite* batched;        // in the batch
    DerivedSprite* nested;  // a child of `batched` (z -1: drawn before it)
    Node* other;            // an empty plain node, somewhere else to move a sprite to
    Texture2D* other_texture;
};

struct TreeChange {
    const char* name;
    std::function<void(Tree&)> apply;
};
void PrintTo(const TreeChange& c, std::ostream* os) { *os << c.name; }

class KeptQuadsInTreeTest : public ::testing::TestWithParam<TreeChange> {
protected:
    void SetUp() override {
        Director::getInstance()->setContentScaleFactor(1.f);
        const auto px = testimg::solid(32, 32, 255, 255, 255, 255);
        Texture2D* texture = Texture2D::createWithPixels(px.data(), 32, 32, true);
        tree.other_texture = Texture2D::createWithPixels(px.data(), 32, 32, true);
        tree.root = Node::create();
        tree.root->retain();
        tree.root->setPosition(20.f, 30.f);
        tree.holder = Node::create();
        tree.holder->setPosition(10.f, 10.f);
        tree.plain = Sprite::createWithTexture(texture, Rect(0, 0, 8, 8));
        tree.plain->setPosition(5.f, 5.f);
        tree.holder->addChild(tree.plain);
        tree.root->addChild(tree.holder);
        tree.batch = SpriteBatchNode::createWithTexture(texture, 4);
        tree.batch->setPosition(60.f, 40.f);
        tree.batched = Sprite::createWithTexture(texture, Rect(8, 0, 8, 8));
        tree.batched->setPosition(15.f, 25.f);
        tree.nested = DerivedSprite::create(texture, Rect(16, 0, 8, 8));
        tree.nested->setPosition(3.f, 4.f);
        tree.batched->addChild(tree.nested, -1);
        tree.batch->addChild(tree.batched);
        tree.root->addChild(tree.batch);
        tree.other = Node::create();
        tree.other->setPosition(100.f, 20.f);
        tree.root->addChild(tree.other);
    }
    void TearDown() override { tree.root->release(); }

    // The vertices of one frame, as submitted.
    std::vector<V2F_C4B_T2F> drawFrame() {
        Renderer* r = Renderer::getInstance();
        std::vector<Renderer::CapturedPiece> pieces;
        r->setCapture(&pieces);
        r->beginFrame(Size(320, 240), Size(320, 240));
        tree.root->visit(r, AffineTransform::identity());
        r->endFrame();
        r->setCapture(nullptr);
        std::vector<V2F_C4B_T2F> v;
        for (const auto& p : pieces) v.insert(v.end(), p.vertices.begin(), p.vertices.end());
        return v;
    }
    // The same made from scratch: every sprite that shows, in drawing order (world transforms
    // composed from the root down, as the walk does).
    static void freshQuads(const Node* node, const AffineTransform& parentToWorld, std::vector<V2F_C4B_T2F>* out) {
        if (!node->isVisible()) return;
        const AffineTransform world = parentToWorld.concat(node->nodeToParentTransform());
        std::vector<const Node*> children(node->getChildren().begin(), node->getChildren().end());
        std::stable_sort(children.begin(), children.end(),
                         [](const Node* a, const Node* b) { return a->getZOrder() < b->getZOrder(); });
        size_t i = 0;
        for (; i < children.size() && children[i]->getZOrder() < 0; ++i) freshQuads(children[i], world, out);
        if (node->isSprite()) {
            const auto* s = static_cast<const Sprite*>(node);
            for (size_t k = 0; k < s->quadCount(); ++k) {
                Quad q;
                EXPECT_TRUE(s->computeQuad(world, k, &q));
                out->insert(out->end(), {q.bl, q.br, q.tl, q.tr});
            }
        }
        for (; i < children.size(); ++i) freshQuads(children[i], world, out);
    }
    void expectFresh(const char* when) {
        const std::vector<V2F_C4B_T2F> drawn = drawFrame();
        std::vector<V2F_C4B_T2F> fresh;
        freshQuads(tree.root, AffineTransform::identity(), &fresh);
        ASSERT_EQ(drawn.size(), fresh.size()) << when;
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].vertices, fresh[i].vertices) << when << ": vertex " << i;
            EXPECT_EQ(drawn[i].colors, fresh[i].colors) << when << ": vertex " << i;
            EXPECT_EQ(drawn[i].u, fresh[i].u) << when << ": vertex " << i;
            EXPECT_EQ(drawn[i].v, fresh[i].v) << when << ": vertex " << i;
        }
    }
    AutoreleasePool pool;
    Tree tree{};
};

TEST_P(KeptQuadsInTreeTest, TheNextFrameDrawsThemAsMadeFromScratch) {
    expectFresh("first");
    const std::vector<V2F_C4B_T2F> before = drawFrame();
    expectFresh("unchanged");
    GetParam().apply(tree);
    expectFresh(GetParam().name);
    const std::vector<V2F_C4B_T2F> after = drawFrame();
    bool differs = before.size() != after.size();
    for (size_t i = 0; !differs && i < before.size(); ++i)
        differs = !(before[i].vertices == after[i].vertices) || !(before[i].colors == after[i].colors) ||
                  before[i].u != after[i].u || before[i].v != after[i].v;
    EXPECT_TRUE(differs) << "the change shows in the frame";
    expectFresh("again");
}

const TreeChange kTreeChanges[] = {
    {"moved", [](Tree& t) { t.plain->setPosition(6.f, 5.f); }},
    {"rotated", [](Tree& t) { t.batched->setRotation(20.f); }},
    {"scaled", [](Tree& t) { t.nested->setScaleX(1.5f); }},
    {"anchored", [](Tree& t) { t.plain->setAnchorPoint(Vec2(1.f, 0.f)); }},
    {"frame", [](Tree& t) { t.batched->setTextureRect(Rect(0, 8, 8, 4)); }},
    {"other_texture", [](Tree& t) { t.plain->setSpriteFrame(SpriteFrame::create(t.other_texture, Rect(0, 0, 4, 4))); }},
    {"flipped_x", [](Tree& t) { t.nested->setFlipX(true); }},
    {"flipped_y", [](Tree& t) { t.plain->setFlipY(true); }},
    {"tinted", [](Tree& t) { t.batched->setColor(Color3B(0, 255, 0)); }},
    {"faded", [](Tree& t) { t.plain->setOpacity(50); }},
    {"hidden", [](Tree& t) { t.batched->setVisible(false); }},
    {"parent_moved", [](Tree& t) { t.holder->setPosition(12.f, 10.f); }},
    {"batch_moved", [](Tree& t) { t.batch->setPosition(61.f, 40.f); }},
    {"root_rotated", [](Tree& t) { t.root->setRotation(5.f); }},
    {"parent_faded",
     [](Tree& t) {
         t.batched->setCascadeOpacityEnabled(true);
         t.batched->setOpacity(100);
     }},
    {"reparented",
     [](Tree& t) {
         Sprite* s = t.nested;
         s->retain();
         s->removeFromParentAndCleanup(false);
         t.other->addChild(s);
         s->release();
     }},
    {"reordered", [](Tree& t) { t.batched->reorderChild(t.nested, 1); }},
};
INSTANTIATE_TEST_SUITE_P(Changes, KeptQuadsInTreeTest, ::testing::ValuesIn(kTreeChanges),
                         [](const ::testing::TestParamInfo<TreeChange>& info) { return std::string(info.param.name); });

// A hidden sprite shown again draws where it is now, not where it was last drawn.
TEST_F(KeptQuadsInTreeTest, ShownAgainAfterMovingWhileHidden) {
    expectFresh("first");
    tree.plain->setVisible(false);
    expectFresh("hidden");
    tree.plain->setPosition(40.f, 40.f);
    tree.holder->setScale(2.f);
    expectFresh("moved while hidden");
    tree.plain->setVisible(true);
    expectFresh("shown");
}

// A node keeps its transform, and the cosine and sine of its rotation, while they hold; a value
// set again changes nothing. After each step of every sequence the kept transform must be, to the
// bit, that of a new node given the same values (a stale angle would turn the picture wrongly).
bool sameBitsTransform(const AffineTransform& a, const AffineTransform& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct TransformStep {
    const char* what;
    std::function<void(Node*)> apply;
};

TEST(KeptTransformTest, EveryStepGivesWhatANewNodeGives) {
    AutoreleasePool pool;
    const std::vector<std::vector<TransformStep>> sequences = {
        {{"turned", [](Node* n) { n->setRotation(30.f); }},
         {"moved while turned", [](Node* n) { n->setPosition(12.f, -3.f); }},
         {"turned again", [](Node* n) { n->setRotation(-75.5f); }},
         {"turned back", [](Node* n) { n->setRotation(30.f); }},
         {"same angle", [](Node* n) { n->setRotation(30.f); }},
         {"upright", [](Node* n) { n->setRotation(0.f); }},
         {"negative zero", [](Node* n) { n->setRotation(-0.f); }},
         {"turned after upright", [](Node* n) { n->setRotation(-75.5f); }}},
        {{"scaled and turned",
          [](Node* n) {
              n->setScaleX(-2.f);
              n->setRotation(190.f);
          }},
         {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(0.25f, 1.f)); }},
         {"size", [](Node* n) { n->setContentSize(Size(7.f, 3.f)); }},
         {"anchor ignored", [](Node* n) { n->ignoreAnchorPointForPosition(true); }},
         {"same position", [](Node* n) { n->setPosition(n->getPosition()); }},
         {"negative zero position", [](Node* n) { n->setPosition(-0.f, 0.f); }},
         {"zero position", [](Node* n) { n->setPosition(0.f, 0.f); }},
         {"same scale", [](Node* n) { n->setScaleX(-2.f); }},
         {"nearly the same angle", [](Node* n) { n->setRotation(std::nextafter(190.f, 200.f)); }}},
    };
    for (const auto& steps : sequences) {
        Node* node = Node::create();
        node->setContentSize(Size(10.f, 4.f));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->nodeToParentTransform();  // kept from here on
        for (const TransformStep& step : steps) {
            step.apply(node);
            const AffineTransform kept = node->nodeToParentTransform();
            Node* fresh = Node::create();
            fresh->setContentSize(node->getContentSize());
            fresh->setAnchorPoint(node->getAnchorPoint());
            fresh->ignoreAnchorPointForPosition(node->isIgnoreAnchorPointForPosition());
            fresh->setPosition(node->getPosition());
            fresh->setScaleX(node->getScaleX());
            fresh->setScaleY(node->getScaleY());
            fresh->setRotation(node->getRotation());
            EXPECT_TRUE(sameBitsTransform(kept, fresh->nodeToParentTransform())) << step.what;
            EXPECT_TRUE(sameBitsTransform(kept, node->nodeToParentTransform())) << step.what << ", asked again";
        }
    }
}

}  // namespace
}  // namespace kit
