#pragma once
// A character of a score label: a digit, a sign, the dot, or any other single character, drawn
// from the frame "score_<style>_<name>.png".

#include "Parts/ScorePartSprite.h"

#include <string>

class ScoreNumberSprite : public ScorePartSprite {
public:
    /// A part showing "score_std_0.png"; null if initialisation fails.
    static ScoreNumberSprite* create();
    bool init() override;

    /// Switches the picture set when the flag changes (the character stays).
    void setIsStroke(bool stroke) override;
    /// The character name shown ("0".."9", "dot", "unit_minus", ...).
    virtual const std::string& getNumberString() const { return numberString; }
    /// Shows the frame of name in the part's style (a missing frame leaves the picture as it was).
    virtual void setNumberString(const std::string& name);

protected:
    ScoreNumberSprite() = default;

    /// The character name shown.
    std::string numberString = "0";
};
