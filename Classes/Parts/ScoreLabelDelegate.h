#pragma once
// What a score label tells its owner: the count-up towards the target value has ended.

class ScoreLabelSprite;

class ScoreLabelDelegate {
public:
    virtual ~ScoreLabelDelegate() = default;
    /// The count-up of label reached its target (called once per count-up, after the last redraw).
    virtual void onScoreLabelEnded(ScoreLabelSprite* label) = 0;
};
