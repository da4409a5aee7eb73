#pragma once
// The base of the layers that own a screen's input (title, mode select, how-to, the run's
// head-up display): touches and the back key on, the back key asks whether to leave the
// application, and a yes leaves it. Dialog answers are observed only while on the stage.

#include "nodes/layer.h"

namespace kit {
class Ref;
}

class PLXBaseLayer : public kit::Layer {
public:
    /// A new layer (autoreleased); null if initialisation fails.
    static PLXBaseLayer* create();

    /// Enter as a layer, then observe "notificationResultDialog".
    void onEnter() override;
    /// Stop observing "notificationResultDialog", then leave as a layer.
    void onExit() override;
    /// The exit question (dialog tag 10001).
    void keyBackClicked() override;
    /// A dialog answer (payload: NotificationDialogValue); a yes to the exit question leaves.
    virtual void onResultDialog(kit::Ref* object);

protected:
    /// Touches and the back key enabled.
    PLXBaseLayer();
};
