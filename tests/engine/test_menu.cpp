// Menus: a touch picks the item under it, shows the selected picture while pressed and fires
// only on release over that item; priorities decide which menu sees a touch first.

#include "engine_test_support.h"

#include "core/gl_view.h"
#include "input/touch.h"
#include "input/touch_dispatcher.h"
#include "nodes/layer.h"
#include "nodes/layer_color.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/scene.h"
#include "nodes/sprite.h"

#include <string>
#include <vector>

using namespace kit;

namespace kit_test {
namespace {

class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = Scene::create();
        director()->runWithScene(scene_);
    }
    /// An item of two colour pictures, 100 x 40 points, that logs its name when it fires.
    MenuItemSprite* item(const std::string& name) {
        auto* it = MenuItemSprite::create(LayerColor::create(Color4B(255, 0, 0, 255), 100.f, 40.f),
                                          LayerColor::create(Color4B(0, 0, 255, 255), 100.f, 40.f),
                                          [this, name](MenuItem* sender) {
                                              fired_.push_back(name);
                                              lastSender_ = sender;
                                          });
        return it;
    }
    // Touches in design points (the view wants window pixels: 2 per point, y down).
    void at(int phase, int id, float x, float y) {
        const float px = x * 2.f, py = (568.f - y) * 2.f;
        GLView* v = director()->getOpenGLView();
        if (phase == 0) v->handleTouchesBegin(1, &id, &px, &py);
        if (phase == 1) v->handleTouchesMove(1, &id, &px, &py);
        if (phase == 2) v->handleTouchesEnd(1, &id, &px, &py);
    }
    void tap(float x, float y) {
        at(0, 0, x, y);
        at(2, 0, x, y);
    }
    Scene* scene_ = nullptr;
    std::vector<std::string> fired_;
    MenuItem* lastSender_ = nullptr;
};

TEST_F(MenuTest, PressShowsTheSelectedPictureAndReleaseInsideFires) {
    MenuItemSprite* ok = item("ok");
    MenuItemSprite* other = item("other");
    Menu* menu = Menu::create(ok, other);
    EXPECT_EQ(menu->getPosition(), Vec2(160.f, 284.f)) << "menus start at the window centre";
    ok->setPosition(0.f, 0.f);       // 110..210 x 264..304 on screen
    other->setPosition(0.f, 100.f);  // 110..210 x 364..404
    scene_->addChild(menu);
    EXPECT_EQ(ok->getContentSize(), Size(100.f, 40.f));

    at(0, 0, 150.f, 290.f);
    EXPECT_TRUE(ok->isSelected());
    EXPECT_TRUE(ok->getSelectedImage()->isVisible());
    EXPECT_FALSE(ok->getNormalImage()->isVisible());
    EXPECT_TRUE(fired_.empty()) << "nothing fires on the press";

    at(1, 0, 150.f, 380.f);  // slide onto the other item
    EXPECT_FALSE(ok->isSelected());
    EXPECT_TRUE(ok->getNormalImage()->isVisible());
    EXPECT_TRUE(other->isSelected());
    at(1, 0, 150.f, 290.f);  // and back
    at(2, 0, 151.f, 291.f);
    EXPECT_EQ(fired_, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(lastSender_, ok);
    EXPECT_FALSE(ok->isSelected());
}

TEST_F(MenuTest, ReleaseOutsideTheItemDoesNotFire) {
    MenuItemSprite* ok = item("ok");
    Menu* menu = Menu::create(ok);
    ok->setPosition(0.f, 0.f);
    scene_->addChild(menu);
    at(0, 0, 150.f, 290.f);
    at(1, 0, 20.f, 20.f);
    at(2, 0, 20.f, 20.f);
    EXPECT_TRUE(fired_.empty());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    tap(209.f, 303.f);  // just inside the corner
    EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(MenuTest, TouchesThatMissEveryItemAreLeftToLowerDelegates) {
    struct Counter : Layer {
        int began = 0;
        bool onTouchBegan(Touch*) override {
            ++began;
            return true;
        }
    };
    auto* below = new Counter();
    below->init();
    below->autorelease();
    below->setTouchMode(Layer::TouchMode::OneByOne);
    below->setTouchEnabled(true);  // priority 0, after the menu's -128
    scene_->addChild(below);
    MenuItemSprite* ok = item("ok");
    Menu* menu = Menu::create(ok);
    ok->setPosition(0.f, 0.f);
    scene_->addChild(menu);

    tap(150.f, 290.f);
    EXPECT_EQ(fired_.size(), 1u);
    EXPECT_EQ(below->began, 0) << "the menu swallowed the touch on its item";
    tap(10.f, 10.f);
    EXPECT_EQ(below->began, 1);

    menu->setEnabled(false);
    tap(150.f, 290.f);
    EXPECT_EQ(fired_.size(), 1u) << "a disabled menu fires nothing";
    EXPECT_EQ(below->began, 2) << "and claims nothing";

    menu->setEnabled(true);
    ok->setEnabled(false);
    tap(150.f, 290.f);
    EXPECT_EQ(fired_.size(), 1u);
    ok->setEnabled(true);
    scene_->setVisible(false);  // a hidden ancestor hides the menu from touches
    tap(150.f, 290.f);
    EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(MenuTest, ACoverAtMinus130TakesTouchesBeforeDefaultMenus) {
    MenuItemSprite* button = item("button");
    Menu* buttons = Menu::create(button);
    button->setPosition(0.f, 0.f);
    scene_->addChild(buttons);
    EXPECT_EQ(buttons->getTouchPriority(), -128);

    // The modal cover: a full-screen item of a colour picture, no selected picture.
    auto* sheet = MenuItemSprite::create(LayerColor::create(Color4B(0, 0, 0, 128), 320.f, 568.f), nullptr,
                                         [this](MenuItem*) { fired_.push_back("cover"); });
    sheet->setAnchorPoint(Vec2(0.f, 0.f));
    Menu* cover = Menu::create(sheet);
    cover->setPosition(0.f, 0.f);
    cover->setTouchPriority(-130);
    scene_->addChild(cover, 99);

    tap(150.f, 290.f);
    EXPECT_EQ(fired_, (std::vector<std::string>{"cover"}));
    EXPECT_TRUE(sheet->getNormalImage()->isVisible()) << "without a selected picture the normal one stays";

    // Hidden and disabled, the cover lets the button have it.
    cover->setVisible(false);
    cover->setEnabled(false);
    tap(150.f, 290.f);
    EXPECT_EQ(fired_, (std::vector<std::string>{"cover", "button"}));
}

TEST_F(MenuTest, ScaledAndAnchoredItemsAreHitWhereTheyAreDrawn) {
    MenuItemSprite* ok = item("ok");
    ok->setAnchorPoint(Vec2(0.f, 1.f));  // as the pause button: top-left at the menu origin
    Menu* menu = Menu::create(ok);
    menu->setPosition(10.f, 558.f);
    ok->setPosition(0.f, 0.f);
    scene_->addChild(menu);
    tap(12.f, 556.f);
    EXPECT_EQ(fired_.size(), 1u);
    tap(12.f, 560.f);  // above the item
    EXPECT_EQ(fired_.size(), 1u);

    ok->setScale(0.f);  // the result buttons pop in from scale 0
    tap(12.f, 556.f);
    EXPECT_EQ(fired_.size(), 1u);
    ok->setScale(2.f);
    tap(150.f, 500.f);  // inside the doubled item only
    EXPECT_EQ(fired_.size(), 2u);
}

TEST_F(MenuTest, AnItemThatReplacesItsSceneOrRemovesItsMenuIsSafe) {
    MenuItemSprite* ok = item("ok");
    Menu* menu = Menu::create(ok);
    ok->setPosition(0.f, 0.f);
    scene_->addChild(menu);
    ok->setCallback([this, menu](MenuItem*) {
        fired_.push_back("leave");
        menu->removeFromParent();  // the menu and the item lose their last owner here
    });
    frames(1);  // the pool lets go of both
    tap(150.f, 290.f);
    EXPECT_EQ(fired_, (std::vector<std::string>{"leave"}));
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    tap(150.f, 290.f);
    EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(MenuTest, ImageItemsComeFromFilesAndCascadeOpacity) {
    MenuItemImage* policy = MenuItemImage::create("cmm_icon_policy_u.png", "cmm_icon_policy_d.png", nullptr);
    ASSERT_NE(policy, nullptr);
    EXPECT_GT(policy->getContentSize().width, 0.f);
    EXPECT_EQ(MenuItemImage::create("no_such_picture.png", "", nullptr), nullptr);
    policy->setOpacity(128);
    EXPECT_EQ(policy->getNormalImage()->getDisplayedOpacity(), 128);
}

}  // namespace
}  // namespace kit_test
