#pragma once
// The game's numeric display: a value printed with a printf format and drawn right-aligned from
// character pictures of one sprite sheet, decimals smaller, with an optional unit picture. An
// animated setValue counts the shown value up towards the target on a timer of its own and tells
// the delegate once it arrives.
//
// The label's picture lives in a batch node (tag 1, capacity 20); callers use the anchor (1, 0),
// so the label's position is its bottom-right corner. Digit parts are created on first need and
// reused: a redraw only changes frames whose character changed, hides surplus parts and moves the
// rest, so after warm-up a redraw does not touch the heap. The value is formatted only when the
// value shown changes, and the parts are laid out again only when the text or what places it
// (scales, margin, unit, pictures) changes.

#include "nodes/sprite.h"

#include "base/vector.h"

#include <string>

namespace kit {
class SpriteBatchNode;
}
class ScorePartSprite;
class ScoreNumberSprite;

/// Where the unit picture goes.
enum ScoreLabelUnit : int {
    kScoreLabelUnitLeft = 0,   ///< left of the number
    kScoreLabelUnitRight = 1,  ///< right of the number
};

class ScoreLabelSprite : public kit::Sprite {
public:
    /// Tag of the batch node that holds every picture of the label.
    static constexpr int kTagBatch = 1;
    /// Tag (and z-order) of the unit part inside the batch node.
    static constexpr int kTagUnit = 301;
    /// Key of the count-up timer (short enough to need no heap: a count-up starts every 0.03 s on
    /// the head-up display).
    static constexpr const char* kCountUpTimer = "scoreCountUp";
    /// Key of the timer that places the digits each frame while they shrink back after a count-up.
    static constexpr const char* kSettleTimer = "scoreSettle";

    /// A label with its batch node and hidden unit part; nothing is drawn until the first redraw.
    static ScoreLabelSprite* create();
    ~ScoreLabelSprite() override;

    bool init() override;
    /// The label's own opacity, also set on every picture (later digit parts take it too).
    void setOpacity(uint8_t opacity) override;
    void setAnchorPoint(const kit::Vec2& anchor) override;

    /// The object told when a count-up ends (an object that is a ScoreLabelDelegate), or null.
    virtual kit::Ref* getDelegate() const { return delegate; }
    /// Keeps a counted reference to object and drops the previous one. An owner that is its own
    /// label's delegate must clear it when it leaves the stage, or the two keep each other alive.
    virtual void setDelegate(kit::Ref* object);
    virtual bool getIsStroke() const { return isStroke; }
    /// Switches every part to the "stroke" (or "std") pictures and redraws; unchanged: nothing.
    virtual void setIsStroke(bool stroke);
    /// Scale of the characters left of the decimal point and of the unit (next redraw).
    virtual float getIntegersScale() const { return integersScale; }
    virtual void setIntegersScale(float s) { integersScale = s; }
    /// Scale of the point and the characters right of it (next redraw).
    virtual float getDecimalsScale() const { return decimalsScale; }
    virtual void setDecimalsScale(float s) { decimalsScale = s; }
    /// Transparent border on each side of a character picture, picture pixels (next redraw).
    virtual float getMargin() const { return margin; }
    virtual void setMargin(float m) { margin = m; }
    /// Count-up speed factor (next tick).
    virtual float getSpeedRate() const { return speedRate; }
    virtual void setSpeedRate(float rate) { speedRate = rate; }
    /// Seconds between count-up ticks (next count-up).
    virtual float getUpdateInterval() const { return updateInterval; }
    virtual void setUpdateInterval(float seconds) { updateInterval = seconds; }
    /// The printf format applied to one double.
    virtual const std::string& getFormatString() const { return formatString; }
    /// The target value.
    virtual double getValue() const { return value; }
    /// Display cap; only a value greater than 0 caps.
    virtual double getValueMax() const { return valueMax; }
    virtual void setValueMax(double max) { valueMax = max; }
    /// The value drawn now.
    virtual double getShowValue() const { return showValue_; }
    /// Stores the format and redraws.
    virtual void setFormatString(const std::string& format);
    /// The digits' colour.
    virtual const kit::Color3B& getColor() const { return color; }
    /// The unit picture's colour.
    virtual const kit::Color3B& getUnitColor() const { return unitColor; }
    /// Colours the digit parts (later parts too) and the unit picture.
    virtual void setColor(const kit::Color3B& digits, const kit::Color3B& unit);
    /// Sets the target: animated, a count-up starts after delay seconds (or a running one is
    /// redirected); otherwise the value shows at once. The value it already has: nothing.
    virtual void setValue(double v, bool animate, float delay);
    /// No value: 0 with every "0" drawn as a minus sign.
    virtual void setValueDef();
    /// The count-up timer tick; dt is the seconds since the previous tick.
    virtual void onUpdateValue(float dt);
    /// Lays the label out for the shown value; animate enlarges the digits, zeroAsDash draws
    /// each "0" as a minus sign.
    virtual void showValue(bool animate, bool zeroAsDash);
    virtual ScoreLabelUnit getUnit() const { return unit; }
    virtual const std::string& getUnitStr() const { return unitStr; }
    /// Stores the unit name (empty: none) and its side; used from the next redraw.
    virtual void setUnitString(const std::string& name, ScoreLabelUnit side);
    /// Digit part index (0 = rightmost), created and appended when it does not exist yet.
    virtual ScoreNumberSprite* getPartSprite(int index);

    using kit::Sprite::setColor;

    /// The batch node holding the pictures.
    kit::SpriteBatchNode* getScoreBatch() const { return batch_; }
    /// The unit part.
    ScorePartSprite* getUnitPart() const { return unitPart_; }
    /// The digit parts made so far (index 0 = rightmost).
    const kit::Vector<ScoreNumberSprite*>& getParts() const { return parts; }
    /// Whether the count-up timer is registered.
    bool isScheduledCountUp() const { return scheduled; }
    /// 1: the next tick only redraws; 2: ticks step the shown value.
    int getCountState() const { return countState; }

protected:
    ScoreLabelSprite() = default;
    /// The end of a count-up: final redraw, parts shrink back, timer off, delegate told.
    void finishCountUp();
    /// Gives the unit part its frame, places it at pen x and moves the pen left of it.
    void layoutUnit(float& x, int zOrder);
    /// One frame of the shrink back after a count-up: places the parts by the size they have now;
    /// ends itself once they all stand at their own scale.
    void settleAfterCountUp();
    /// Places part (its layout scale s given) at pen x by its displayed size and moves the pen
    /// left of it.
    void placeByDisplayedSize(ScorePartSprite* part, float& x, float s);

    /// Digit parts, index 0 = rightmost character; never removed, surplus ones hidden.
    kit::Vector<ScoreNumberSprite*> parts;
    bool scheduled = false;
    int countState = 1;
    kit::Ref* delegate = nullptr;
    bool isStroke = false;
    float integersScale = 1.f;
    float decimalsScale = 0.8f;
    float margin = 4.f;
    float speedRate = 1.f;
    float updateInterval = 0.03f;
    std::string formatString = "%f";
    double value = 0.0;
    double valueMax = -1.0;
    double showValue_ = 0.0;
    bool lastZeroAsDash_ = false;
    kit::Color3B color = kit::Color3B(255, 255, 255);
    kit::Color3B unitColor = kit::Color3B(255, 255, 255);
    ScoreLabelUnit unit = kScoreLabelUnitRight;
    std::string unitStr;

private:
    kit::SpriteBatchNode* batch_ = nullptr;  // child, tag 1
    ScorePartSprite* unitPart_ = nullptr;    // in the batch node, tag 301
    std::string frameName_;                   // reused for frame lookups
    // What the last redraw formatted and laid out.
    struct Drawn {
        bool formatted = false, laidOut = false;
        double shown = 0.0;
        std::string format, text, unitStr;
        bool zeroAsDash = false, stroke = false;
        float integersScale = 0.f, decimalsScale = 0.f, margin = 0.f;
        ScoreLabelUnit unit = kScoreLabelUnitRight;
        size_t parts = 0;
        float drawnScales = 0.f;  // the shown parts' scales when they were placed (drawnScales())
    };
    /// The sum of the shown parts' current scales: a part that grew or shrank since the layout
    /// changes it.
    float drawnScales() const;
    Drawn drawn_;
};
