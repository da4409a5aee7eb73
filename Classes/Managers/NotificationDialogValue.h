#pragma once
// Payload of "notificationResultDialog": which dialog was answered and how.

#include "base/ref.h"

class NotificationDialogValue : public kit::Ref {
public:
    /// A new autoreleased payload (tag 0, isOk 0), or null if init fails.
    static NotificationDialogValue* create();

    /// Returns true.
    virtual bool init();
    /// The tag the dialog was shown with.
    virtual long getTag();
    virtual void setTag(long value);
    /// 1 when the positive button was pressed, else 0.
    virtual int getIsOk();
    virtual void setIsOk(int value);

protected:
    NotificationDialogValue() = default;
    long tag = 0;
    int isOk = 0;
};
