#pragma once
// Payload of "notificationResultVideoads": whether the rewarded video was watched to the end.

#include "base/ref.h"

class NotificationVideoAdsValue : public kit::Ref {
public:
    /// A new autoreleased payload (success true), or null if init fails.
    static NotificationVideoAdsValue* create();

    /// Returns true.
    virtual bool init();
    /// Whether the video was watched to the end.
    virtual bool getSuccess();
    virtual void setSuccess(bool value);

protected:
    NotificationVideoAdsValue() = default;
    bool success = true;
};
