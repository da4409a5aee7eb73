// The SDL window view (the desktop program's), run under SDL_VIDEODRIVER=offscreen and, when a
// display server can be started, under xvfb-run.
#include "view_fixture.h"

#include "core/application.h"
#include "views/sdl_window_view.h"
#include "render/image_io.h"
#include "render/renderer.h"
#include "test_images.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace kit {
namespace {

// Feeds made-up SDL events to a real SdlWindowView and checks what comes out in the touch and
// keypad dispatchers, the view's own handlers and an Application. The push helpers only queue an
// event, stamped with this window's id; nothing is delivered until the test calls pollEvents, so
// the order of pushes is the order under test. SetUp gives each test a new window that is already
// the Director's view. Two tests also draw through the Renderer, to show that the GL context works
// when first made and after being replaced.
class SdlViewTest : public ViewTest {
protected:
    void SetUp() override {
        view = SdlWindowView::create("skyhop test", 320, 568);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use view
        // without a null check.
        ASSERT_NE(view, nullptr) << "SDL video with GL ES (offscreen driver or X) is required";
        Director::getInstance()->setOpenGLView(view);
        // Half the requested window size on both axes, so the fixed width still leaves the full
        // 284 points of height that the touch test expects.
        Director::getInstance()->setDesignResolutionSize(160, 284, ResolutionPolicy::FIXED_WIDTH);
    }
    void pushMouse(Uint32 type, int x, int y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = view->getWindowId();
            e.motion.x = x;
            e.motion.y = y;
            // The mask is set on every motion, even the hover in the touch test, so that test
            // passes only if the view goes by the press it has seen.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = view->getWindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void pushKey(SDL_Keycode key) {
        SDL_Event e;
        // Zeroing also leaves key.repeat at 0, so the event reads as a fresh press.
        SDL_zero(e);
        e.type = SDL_KEYDOWN;
        e.key.windowID = view->getWindowId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    void pushWindowEvent(Uint8 what) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = view->getWindowId();
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    SdlWindowView* view = nullptr;
};

TEST_F(SdlViewTest, WindowHasAGLES2ContextWithStencil) {
    EXPECT_TRUE(view->hasContext());
    EXPECT_FALSE(view->isHeadless());
    EXPECT_GE(view->getStencilBits(), 8);
    const Size f = view->getFrameSize();
    EXPECT_GT(f.width, 0.f);
    // The shape is compared, not the size, because frame pixels may outnumber window units: 640 x
    // 1136 gives the same 1.775.
    EXPECT_NEAR(f.height / f.width, 568.f / 320.f, 0.02f) << "portrait shape kept";
    Renderer* r = Renderer::getInstance();
    EXPECT_TRUE(r->hasContext());
    r->beginFrame(Director::getInstance()->getWinSize(), f);
    r->drawSolidRect({0, 0}, {10, 10}, Color4F(1, 1, 1, 1));
    r->endFrame();
    view->swapBuffers();
    EXPECT_EQ(r->getFrameStats().drawCalls, 1u);
    EXPECT_EQ(r->checkGLError("sdl frame"), 0u);
}

TEST_F(SdlViewTest, MouseIsOneFingerInDesignPoints) {
    RecordingTouches touches;
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&touches, 0, true);
    // Window coordinates are scaled to frame pixels, then to design points (y up).
    const int ww = view->getWindowWidth(), wh = view->getWindowHeight();
    pushMouse(SDL_MOUSEMOTION, ww / 2, wh / 2);  // hover: no touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 0, wh);       // bottom-left corner
    pushMouse(SDL_MOUSEBUTTONDOWN, 1, wh);       // a second press while down is not a new finger
    pushMouse(SDL_MOUSEMOTION, ww / 2, wh / 2);
    pushMouse(SDL_MOUSEBUTTONUP, ww, 0);  // top-right corner
    EXPECT_TRUE(view->pollEvents());
    ASSERT_EQ(touches.events.size(), 3u);
    EXPECT_EQ(touches.events[0], "began 0 (0,0)");
    // In a 320 x 568 window the middle is (160, 284); halved, with y turned over, that is (80,
    // 142).
    EXPECT_EQ(touches.events[1], "moved 0 (80,142)");
    EXPECT_EQ(touches.events[2], "ended 0 (160,284)");
}

TEST_F(SdlViewTest, BackKeysFocusAndOtherKeys) {
    RecordingBack back;
    Director::getInstance()->getKeypadDispatcher()->addDelegate(&back);
    std::vector<bool> focus;
    std::vector<int> keys;
    view->setFocusHandler([&](bool f) { focus.push_back(f); });
    view->setKeyHandler([&](int k) { keys.push_back(k); });
    // The handlers are already set, so a focus gain arriving here must not be reported, or the
    // list checked below would start with an extra true.
    view->pollEvents();  // what the window system said when the window opened
    pushKey(SDLK_ESCAPE);
    pushKey(SDLK_BACKSPACE);
    pushKey(SDLK_F11);
    SDL_Event foreign;  // a key of another window is not ours
    SDL_zero(foreign);
    foreign.type = SDL_KEYDOWN;
    foreign.key.windowID = view->getWindowId() + 100;
    foreign.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&foreign);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // repeated: no second foreground
    EXPECT_TRUE(view->pollEvents());
    // Escape and Backspace both count as back; taking the foreign Escape too would make three.
    EXPECT_EQ(back.backs, 2);
    EXPECT_EQ(keys, std::vector<int>{SDLK_F11});
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

struct RecordingApp : Application {
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
};

TEST_F(SdlViewTest, WithoutAFocusHandlerTheApplicationGoesToTheBackgroundAndBack) {
    // The app is never handed to the view; constructing it is all the test does to have it called.
    RecordingApp app;
    view->pollEvents();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(view->pollEvents());
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(SdlViewTest, FocusLossCancelsAPressAndQuitEndsTheLoop) {
    RecordingTouches touches;
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&touches, 0, true);
    pushMouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushMouse(SDL_MOUSEBUTTONUP, 5, 5);  // the release of a cancelled press is nothing
    EXPECT_TRUE(view->pollEvents());
    ASSERT_EQ(touches.events.size(), 2u);
    // A prefix match: rfind from position 0 can only match at the start, so the reported
    // coordinates are left open.
    EXPECT_EQ(touches.events[1].rfind("cancelled 0", 0), 0u) << touches.events[1];
    SDL_Event q;
    SDL_zero(q);
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    EXPECT_FALSE(view->pollEvents());
}

TEST_F(SdlViewTest, ContextCanBeThrownAwayAndMadeAgain) {
    Renderer* r = Renderer::getInstance();
    const unsigned gen = r->getContextGeneration();
    ASSERT_TRUE(view->recreateContext());
    EXPECT_TRUE(r->hasContext());
    EXPECT_GT(r->getContextGeneration(), gen);
    // GL objects die with their context, so this comes before the first frame on the new one.
    r->restoreContext();
    r->beginFrame(Director::getInstance()->getWinSize(), view->getFrameSize());
    r->drawSolidRect({0, 0}, {10, 10}, Color4F(1, 1, 1, 1));
    r->endFrame();
    EXPECT_EQ(r->checkGLError("after recreate"), 0u);
}

}  // namespace
}  // namespace kit
