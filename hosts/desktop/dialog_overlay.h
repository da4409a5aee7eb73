#pragma once
// A host dialog drawn over the game, as a phone's system dialog sits over its app: the screen
// dimmed, a panel with the title, the message and one or two buttons. It takes every touch while
// it is up (nothing below it reacts); a touch lifted on a button answers the dialog. The texts
// are drawn with a system font of the language (DejaVu, VL Gothic, Nanum Gothic).

#include "desktop_utils.h"

#include "nodes/layer.h"

#include <functional>

namespace skyhop {

class DialogOverlay : public kit::Layer {
public:
    /// Called with the dialog's id and whether its yes button was pressed.
    using Answer = std::function<void(unsigned id, bool yes)>;

    /// The overlay of dialog over a screen of size (design points); null if it cannot be built.
    static DialogOverlay* create(const DialogRequest& dialog, const kit::Size& screen, Answer answer);

    /// The dialog shown.
    unsigned getDialogId() const { return dialogId_; }
    /// Where each button is (design points in the overlay); the no button's when there is one.
    const kit::Rect& getYesRect() const { return yesRect_; }
    const kit::Rect& getNoRect() const { return noRect_; }

    /// Every touch is taken; the one that lifts on a button answers.
    bool onTouchBegan(kit::Touch* touch) override;
    void onTouchEnded(kit::Touch* touch) override;

    /// Touch priority: before every menu and the game's modal cover (-130).
    static constexpr int kTouchPriority = -1000;
    /// The z-order over the running scene's children.
    static constexpr int kZOrder = 100000;

private:
    DialogOverlay() = default;
    bool build(const DialogRequest& dialog, const kit::Size& screen);

    unsigned dialogId_ = 0;
    bool hasYes_ = false;
    kit::Rect yesRect_, noRect_;
    Answer answer_;
};

}  // namespace skyhop
