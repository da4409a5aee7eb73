#pragma once
// The application of the desktop program. Its start-up is the game's: frame interval, design
// resolution, content scale, resource order, records, app data, sounds, the five sprite sheets
// named by the texts; then the first scene, which the program chooses (a run of the chosen mode
// until the title screen exists). Background and foreground are the game's too.

#include "core/application.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {
class GLView;
class Scene;
}  // namespace kit

namespace skyhop {

class DesktopApp : public kit::Application {
public:
    /// Builds the first scene once start-up is done (null: start-up fails).
    using SceneFactory = std::function<kit::Scene*()>;

    /// The design width in points; the height follows the frame's aspect ratio.
    static constexpr float kDesignWidth = 320.f;
    /// Pixels per point of the pictures (assets/hd).
    static constexpr float kContentScale = 2.f;

    /// An application drawing on view (retained) that starts with the scene of firstScene.
    DesktopApp(kit::GLView* view, SceneFactory firstScene);
    ~DesktopApp() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// The sprite sheets that could not be added at start-up (start-up then fails).
    const std::vector<std::string>& getMissingSheets() const { return missingSheets_; }

private:
    kit::GLView* view_;
    SceneFactory firstScene_;
    std::vector<std::string> missingSheets_;
};

}  // namespace skyhop
