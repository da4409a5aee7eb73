#include "Parts/ScoreNumberSprite.h"

#include "nodes/sprite_frame_cache.h"

ScoreNumberSprite* ScoreNumberSprite::create() {
    auto* part = new ScoreNumberSprite();
    return kit::autoreleasedOrNull(part, part->init());
}

bool ScoreNumberSprite::init() {
    return ScorePartSprite::init();
}

void ScoreNumberSprite::setIsStroke(bool stroke) {
    if (stroke == isStroke) return;
    ScorePartSprite::setIsStroke(stroke);
    setNumberString(numberString);
}

void ScoreNumberSprite::setNumberString(const std::string& name) {
    // Counting redraws land here for every changed digit: the frame name is built in one buffer
    // shared by all parts, so after the first lookups no redraw allocates.
    static std::string frameName;
    if (&name != &numberString) numberString = name;
    frameName.assign("score_");
    frameName.append(isStroke ? "stroke" : "std");
    frameName.push_back('_');
    frameName.append(numberString);
    frameName.append(".png");
    if (kit::SpriteFrame* frame = kit::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
        setSpriteFrame(frame);
    }
}
