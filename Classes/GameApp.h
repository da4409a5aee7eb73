#pragma once
// The game's application object: start-up (frame interval, design resolution, content scale,
// resource order, records, app data, sounds, the five sprite sheets, the title scene), and the
// reaction to the host sending the application to the background and bringing it back.
//
// Every host enters through initRenderer() once its GL surface exists, and again each time the
// surface (and with it the GL context) was made anew:
//   - the desktop program with its SDL window or its EGL surfaceless off-screen view,
//   - the JNI library's kit.KitRenderer.nativeInit with its Android-style context view.
//
// The shared GL view. The engine makes no view of its own: each host builds the view that fits
// it and hands it to initRenderer(). The first call keeps that view (one reference) as the shared
// GL view of the process; start-up gives it to the Director. A later call may pass the same view,
// null (meaning the view already shared) or a new view object for a re-created surface; a new one
// becomes the shared view and the Director's view before the GL state is restored. The frame size
// given to a later call is not applied: the view already has the size of its new surface (an
// off-screen view would otherwise make yet another context).

#include "core/application.h"

namespace kit {
class GLView;
}

class GameApp : public kit::Application {
public:
    /// The renderer initialisation of every host, on the game thread with view's context current.
    /// First call: view (retained) becomes the shared GL view, its frame size is set to
    /// widthPixels x heightPixels, the GameApp is built and run. Later calls: the cached GL state,
    /// shaders and textures are restored and "event_come_to_foreground" is posted; no second
    /// application is built. True when the game runs (start-up succeeded / state restored).
    static bool initRenderer(kit::GLView* view, int widthPixels, int heightPixels);
    /// The application built by the first initRenderer(), or null before it.
    static GameApp* sharedApp();
    /// The view handed to initRenderer() (the last one when a later call brought a new view).
    static kit::GLView* sharedGLView();
    /// The host's orderly shutdown (and a test's fresh start): the scenes are dropped, the
    /// application and the shared view are let go. The next initRenderer() starts anew.
    static void end();

    /// Design width in points; the design height follows the frame's aspect ratio.
    static constexpr float kDesignWidth = 320.f;
    /// Picture pixels per point (the "hd" pictures).
    static constexpr float kContentScale = 2.f;

    /// Start-up, in the game's order; runs the title scene first. False only when the title
    /// scene cannot be built.
    bool applicationDidFinishLaunching() override;
    /// Frame loop stopped (for the background), audio paused, "notificationEnterBackground".
    void applicationDidEnterBackground() override;
    /// Frame loop restarted if the background stopped it, audio resumed, "notificationEnterForeground".
    void applicationWillEnterForeground() override;

private:
    GameApp() = default;
    ~GameApp() override = default;
};
