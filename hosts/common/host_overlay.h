#pragma once
// What the host shows over the game, drawn in the game's own frame as a phone's system views sit
// over its app: the banners as strips at the bottom of the safe area, a toast, an advertisement
// as a full-window card with its countdown and close button, and the oldest open dialog (the
// screen dimmed, a panel with the title, the message and one or two buttons). While an ad or a
// dialog is up it takes every touch (nothing below reacts); a touch lifted on a button answers.
// Texts are drawn in the typefaces of the game's own pictures (DejaVu Sans Bold, VL Gothic,
// NanumSquareRound).

#include "host_services.h"

#include "Managers/OsUtils.h"

#include "nodes/layer.h"

#include <functional>
#include <string>
#include <vector>

namespace skyhop {

/// Where the host's views go beside the game's (design points).
struct HostLayout {
    /// The ad view's slot under the game's view (the view's host strip); 0: the banners are
    /// drawn over the game, at the bottom of its safe area.
    float strip = 0.f;
    /// A banner's height (a standard banner's 50 points of the device).
    float banner = 50.f;
};

/// Everything the host shows, as of one frame.
struct HostScreen {
    bool hasDialog = false;
    DialogRequest dialog;      ///< the oldest open dialog, when hasDialog
    bool banner = false;       ///< the bottom banner
    bool myBanner = false;     ///< the host's own banner
    bool resultBanner = false;
    AdCard ad;
    std::string toast;         ///< "" for none
    SafeAreaInsets safeArea;
};

/// The lines (UTF-8) a text of the host is drawn in at size points, no wider than maxWidth points,
/// in the current language's face; empty when no font is there.
std::vector<std::string> hostTextLines(const std::string& text, float size, float maxWidth);

class HostOverlay : public kit::Layer {
public:
    /// Called with the dialog's id and whether its yes button was pressed.
    using Answer = std::function<void(unsigned id, bool yes)>;
    /// Called when the ad's close button is pressed.
    using CloseAd = std::function<void()>;

    /// The overlay of a screen of size (design points); null if it cannot be built.
    static HostOverlay* create(const kit::Size& screen, Answer answer, CloseAd closeAd);
    /// The same with the host's views laid out beside the game's.
    static HostOverlay* create(const kit::Size& screen, const HostLayout& layout, Answer answer, CloseAd closeAd);

    /// Shows what the host shows now; parts that did not change are kept as they are.
    void show(const HostScreen& screen);

    /// Whether it takes every touch (an ad or a dialog is up).
    bool isModal() const { return dialogId_ != 0 || adShown_; }
    /// The dialog shown (0 for none).
    unsigned getDialogId() const { return dialogId_; }
    /// Where the buttons are (design points); empty when not shown.
    const kit::Rect& getYesRect() const { return yesRect_; }
    const kit::Rect& getNoRect() const { return noRect_; }
    const kit::Rect& getCloseRect() const { return closeRect_; }
    /// Where the banners shown are (design points; below 0 in the ad view's slot).
    const std::vector<kit::Rect>& getBannerRects() const { return bannerRects_; }

    bool onTouchBegan(kit::Touch* touch) override;
    void onTouchEnded(kit::Touch* touch) override;

    /// Touch priority: before every menu and the game's modal cover (-130).
    static constexpr int kTouchPriority = -1000;
    /// The z-order over the running scene's children.
    static constexpr int kZOrder = 100000;
    /// A banner strip's height (points), as a phone's standard banner.
    static constexpr float kBannerHeight = 50.f;

private:
    HostOverlay() = default;
    bool build(const kit::Size& screen, const HostLayout& layout);
    void showBanners(const HostScreen& screen);
    void showToast(const HostScreen& screen);
    void showAd(const HostScreen& screen);
    void showDialog(const HostScreen& screen);
    /// Replaces a part's node (kept in slot) with a new empty one at z.
    kit::Node* freshPart(kit::Node*& slot, int z);

    kit::Size screen_;
    HostLayout layout_;
    std::vector<kit::Rect> bannerRects_;
    Answer answer_;
    CloseAd closeAd_;
    kit::Node* banners_ = nullptr;
    kit::Node* toast_ = nullptr;
    kit::Node* ad_ = nullptr;
    kit::Node* dialog_ = nullptr;
    std::string bannersKey_, toastKey_, adKey_, dialogKey_;
    unsigned dialogId_ = 0;
    bool hasYes_ = false;
    bool adShown_ = false;
    kit::Rect yesRect_, noRect_, closeRect_;
};

}  // namespace skyhop
