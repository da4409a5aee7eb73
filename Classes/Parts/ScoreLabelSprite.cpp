#include "Parts/ScoreLabelSprite.h"

#include "Parts/ScoreLabelDelegate.h"
#include "Parts/ScoreNumberSprite.h"
#include "Parts/ScorePartSprite.h"
#include "Utils/LocalizedString.h"

#include "base/log.h"
#include "core/scheduler.h"
#include "nodes/sprite_batch_node.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_frame_cache.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr int kBatchCapacity = 20;
constexpr int kZOrderUnitRight = 101;
constexpr int kZOrderUnitLeft = 302;
constexpr int kZOrderPartBase = 300;
constexpr float kImageHalfHeight = 16.f;
constexpr float kImageHeight = 32.f;
constexpr const char* kDefaultFormat = "%f";
constexpr const char* kSheetFrame = "score_std_0.png";  // any of the score pictures: they share one sheet

// Whether format prints exactly one double: one conversion among f F e E g G a A, with any
// flags, width and precision given as digits, plus any number of "%%". Anything else (a %s, a
// %d, a * width) would read an argument that is not there.
bool isDoubleFormat(const std::string& format) {
    // For "%.2f%%" this counts one conversion and accepts; "%d" is refused at the d, and "%f%f" by
    // the final count.
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        if (i < format.size() && format[i] == 'l') ++i;
        // The length test also refuses a format that ends in the middle of a conversion, such as
        // "%.2".
        if (i >= format.size() || !std::strchr("fFeEgGaA", format[i])) return false;
        ++conversions;
    }
    return conversions == 1;
}

// The picture name of one character: four have names of their own, the rest stand for
// themselves. Every name fits a short string, so this never allocates.
void characterName(char c, std::string& name) {
    switch (c) {
        case '+': name.assign("unit_plus"); break;
        case '-': name.assign("unit_minus"); break;
        case '/': name.assign("unit_slash"); break;
        case '.': name.assign("dot"); break;
        default: name.assign(1, c); break;
    }
}
}  // namespace

ScoreLabelSprite* ScoreLabelSprite::create() {
    auto* label = new ScoreLabelSprite();
    return kit::autoreleasedOrNull(label, label->init());
}

ScoreLabelSprite::~ScoreLabelSprite() {
    parts.clear();
    kit::safeRelease(delegate);
}

bool ScoreLabelSprite::init() {
    if (!kit::Sprite::init()) return false;
    // The batch draws the sheet's score pictures, so its texture is the one the sheet loaded
    // (premultiplied, as the sheet says), not the file asked for again as straight colours.
    kit::SpriteFrame* sheetFrame = kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(kSheetFrame);
    batch_ = sheetFrame ? kit::SpriteBatchNode::createWithTexture(sheetFrame->getTexture(), kBatchCapacity)
                        : kit::SpriteBatchNode::create(LocalizedString("FILE_STD_PARTS_1_PNG", ""), kBatchCapacity);
    if (!batch_) {
        kit::log("ScoreLabelSprite: no texture \"%s\"", LocalizedString("FILE_STD_PARTS_1_PNG", ""));
        return false;
    }
    addChild(batch_, 1, kTagBatch);
    unitPart_ = ScorePartSprite::create();
    if (!unitPart_) return false;
    unitPart_->setVisible(false);
    batch_->addChild(unitPart_, kTagUnit, kTagUnit);
    return true;
}

void ScoreLabelSprite::setOpacity(uint8_t opacity) {
    kit::Sprite::setOpacity(opacity);
    // Hidden parts are included, because a later redraw can show them again without setting their
    // opacity.
    for (kit::Node* child : batch_->getChildren()) {
        if (auto* sprite = dynamic_cast<kit::Sprite*>(child)) sprite->setOpacity(opacity);
    }
}

void ScoreLabelSprite::setAnchorPoint(const kit::Vec2& anchor) {
    kit::Sprite::setAnchorPoint(anchor);
}

void ScoreLabelSprite::setDelegate(kit::Ref* object) {
    kit::safeAssign(delegate, object);
}

void ScoreLabelSprite::setIsStroke(bool stroke) {
    if (stroke == isStroke) return;
    isStroke = stroke;
    for (ScoreNumberSprite* part : parts) part->setIsStroke(stroke);
    unitPart_->setIsStroke(stroke);
    // The new picture names take effect only in a redraw, which also measures the pictures again.
    showValue(false, false);
}

void ScoreLabelSprite::setFormatString(const std::string& format) {
    // showValue() hands this format to snprintf with a single double, so nothing unchecked may be
    // stored.
    if (isDoubleFormat(format)) {
        formatString = format;
    } else {
        kit::log("ScoreLabelSprite: format \"%s\" does not print one number; using \"%s\"",
                 format.c_str(), kDefaultFormat);
        formatString = kDefaultFormat;
    }
    showValue(false, false);
}

void ScoreLabelSprite::setColor(const kit::Color3B& digits, const kit::Color3B& unitColour) {
    color = digits;
    unitColor = unitColour;
    for (ScoreNumberSprite* part : parts) part->setColor(color);
    unitPart_->setColor(unitColor);
}

void ScoreLabelSprite::setUnitString(const std::string& name, ScoreLabelUnit side) {
    unitStr = name;
    unit = side;
}

ScoreNumberSprite* ScoreLabelSprite::getPartSprite(int index) {
    // A new part is appended whatever the index, so indices must be asked for in order without
    // gaps, as showValue() does by counting up from 0.
    if (index >= 0 && static_cast<size_t>(index) < parts.size()) return parts.at(index);
    ScoreNumberSprite* part = ScoreNumberSprite::create();
    if (!part) return nullptr;
    batch_->addChild(part, kZOrderPartBase - index, kit::Node::kInvalidTag);
    part->setColor(color);
    part->setOpacity(getOpacity());
    part->setIsStroke(isStroke);
    parts.pushBack(part);
    return part;
}

void ScoreLabelSprite::setValue(double v, bool animate, float delay) {
    // Compares with the target, not the number drawn, so repeating the target during a count-up
    // changes nothing.
    if (v == value) return;
    value = v;
    if (animate) {
        if (scheduled) return;  // the running count-up now heads for v
        scheduled = true;
        countState = 1;
        schedule([this](float dt) { onUpdateValue(dt); }, updateInterval, kit::Scheduler::kRepeatForever,
                 delay, kCountUpTimer);
        showValue(true, false);
    } else {
        showValue_ = v;
        // If a count-up is still running, its next tick only redraws; the one after finds no
        // difference left and ends it through finishCountUp(), which tells the delegate.
        countState = 1;
        showValue(false, false);
    }
}

void ScoreLabelSprite::setValueDef() {
    value = 0.0;
    showValue_ = 0.0;
    countState = 1;
    showValue(false, true);
}

void ScoreLabelSprite::onUpdateValue(float dt) {
    if (countState == 1) {
        showValue(true, false);
        countState = 2;
        return;
    }
    // With dt 0.03 and speed 1 the rate is 0.15. Counting from 0 to 100, the first step adds 15
    // and the next adds 12.75, giving 27.75, so the count slows as it nears the target.
    const float rate = dt * 5.f * speedRate;
    const double diff = value - showValue_;
    const double step = diff * rate;
    // Steps shrink with the distance and would never quite arrive, so a step under 0.5 ends the
    // count; at rate 0.15 that is a distance below about 3.3. The second test catches a long tick:
    // from 0.2 s at speed 1 the step would reach or pass the target.
    if (std::fabs(step) < 0.5 || std::fabs(diff) <= std::fabs(step)) {
        finishCountUp();
        return;
    }
    showValue_ += step;
    showValue(true, false);
}

void ScoreLabelSprite::finishCountUp() {
    showValue_ = value;
    showValue(true, false);
    for (ScoreNumberSprite* part : parts) part->setIsUpdate(false);
    unitPart_->setIsUpdate(false);
    if (scheduled) {
        unschedule(kCountUpTimer);
        scheduled = false;
        countState = 1;
    }
    // The digits were placed enlarged: while they shrink back, each frame places them by the
    // size they have, until they stand at their own scale again.
    schedule([this](float) { settleAfterCountUp(); }, 0.f, kit::Scheduler::kRepeatForever, 0.f, kSettleTimer);
    if (auto* listener = dynamic_cast<ScoreLabelDelegate*>(delegate)) {
        // The delegate may drop the last other reference to this label while it reacts.
        retain();
        listener->onScoreLabelEnded(this);
        release();
    }
}

void ScoreLabelSprite::settleAfterCountUp() {
    if (scheduled) {  // a new count-up places them itself
        unschedule(kSettleTimer);
        return;
    }
    showValue(false, lastZeroAsDash_);
    for (ScoreNumberSprite* part : parts) {
        if (part->isVisible() && part->getScaleX() != part->getBaseScale()) return;
    }
    unschedule(kSettleTimer);
}

void ScoreLabelSprite::layoutUnit(float& x, int zOrder) {
    frameName_.assign("score_");
    frameName_.append(isStroke ? "stroke" : "std");
    frameName_.append("_unit_");
    frameName_.append(unitStr);
    frameName_.append(".png");
    if (kit::SpriteFrame* frame = kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName_)) {
        if (!unitPart_->isFrameDisplayed(frame)) unitPart_->setSpriteFrame(frame);
    }
    unitPart_->setVisible(true);
    const float s = integersScale;
    if (unitPart_->getZOrder() != zOrder) unitPart_->setZOrder(zOrder);
    unitPart_->setBaseScale(s);
    placeByDisplayedSize(unitPart_, x, s);
}

void ScoreLabelSprite::placeByDisplayedSize(ScorePartSprite* part, float& x, float s) {
    // The width it is drawn at: the picture's own width times the scale it has now (a digit
    // enlarged by a count-up takes its room, so neighbours neither overlap nor squeeze the dot).
    // The current scale replaces the layout's scale rather than multiplying it, so nothing
    // feeds back between two redraws.
    const float d = part->getScaleX();
    const float w = part->getContentSize().width;
    part->setPosition(x - w * d / 2.f, kImageHalfHeight * s - kImageHalfHeight);
    x -= (w - 2.f * margin) * d;
}

void ScoreLabelSprite::showValue(bool animate, bool zeroAsDash) {
    lastZeroAsDash_ = zeroAsDash;
    double shown = showValue_;
    if (valueMax > 0 && shown > valueMax) shown = valueMax;
    Drawn& d = drawn_;
    if (!d.formatted || shown != d.shown || formatString != d.format) {
        char buffer[400];
        const int written = std::snprintf(buffer, sizeof buffer, formatString.c_str(), shown);
        const size_t n = written < 0 ? 0 : std::min(static_cast<size_t>(written), sizeof buffer - 1);
        if (d.text.size() != n || d.text.compare(0, n, buffer, n) != 0) {
            d.text.assign(buffer, n);
            d.laidOut = false;
        }
        d.shown = shown;
        d.format = formatString;
        d.formatted = true;
    }
    // Enlarged first: the parts are placed by the size they are drawn at.
    if (animate) {
        for (ScoreNumberSprite* part : parts) part->setIsUpdate(true);
    }
    // The same text placed by the same rules at the same sizes: the parts stand where they are.
    if (d.laidOut && d.zeroAsDash == zeroAsDash && d.stroke == isStroke && d.integersScale == integersScale &&
        d.decimalsScale == decimalsScale && d.margin == margin && d.unit == unit && d.unitStr == unitStr &&
        d.parts == parts.size() && d.drawnScales == drawnScales()) {
        return;
    }
    const char* text = d.text.data();
    const size_t length = d.text.size();
    bool inDecimals = std::memchr(text, '.', length) != nullptr;

    for (ScoreNumberSprite* part : parts) part->setVisible(false);

    float x = 0.f;
    const bool hasUnit = !unitStr.empty();
    if (hasUnit && unit == kScoreLabelUnitRight) layoutUnit(x, kZOrderUnitRight);
    if (!hasUnit) unitPart_->setVisible(false);

    std::string name;  // short names only: stays in the string's own buffer
    for (size_t k = 0; k < length; ++k) {
        char c = text[length - 1 - k];
        if (zeroAsDash && c == '0') c = '-';
        characterName(c, name);
        const float s = inDecimals ? decimalsScale : integersScale;
        ScoreNumberSprite* part = getPartSprite(static_cast<int>(k));
        if (!part) break;
        if (part->getNumberString() != name) part->setNumberString(name);
        part->setVisible(true);
        part->setBaseScale(s);
        if (animate) part->setIsUpdate(true);  // enlarged before it is placed: it takes its room now
        placeByDisplayedSize(part, x, s);
        if (c == '.') inDecimals = false;
    }

    if (hasUnit && unit == kScoreLabelUnitLeft) layoutUnit(x, kZOrderUnitLeft);

    if (animate) {
        for (ScoreNumberSprite* part : parts) part->setIsUpdate(true);
    }
    const float width = std::fabs(x);
    setContentSize(kit::Size(width, kImageHeight));
    batch_->setPosition(width, kImageHalfHeight);
    d.laidOut = true;
    d.zeroAsDash = zeroAsDash;
    d.stroke = isStroke;
    d.integersScale = integersScale;
    d.decimalsScale = decimalsScale;
    d.margin = margin;
    d.unit = unit;
    d.unitStr = unitStr;
    d.parts = parts.size();
    d.drawnScales = drawnScales();
}

float ScoreLabelSprite::drawnScales() const {
    float sum = unitPart_->isVisible() ? unitPart_->getScaleX() : 0.f;
    for (ScoreNumberSprite* part : parts) {
        if (part->isVisible()) sum += part->getScaleX();
    }
    return sum;
}
