#pragma once
// Base of the record entities: identity in the save text and the printing of scores.

#include "Data/IJson.h"
#include "base/ref.h"

#include <string>

class PLXInfoBaseEntity : public kit::Ref, public IJson {
public:
    /// Does nothing; returns true.
    virtual bool init();

    /// value cut (not rounded) to fixedPoint decimals, followed by unit when withUnit is set.
    std::string getFormattedScore(double value, bool withUnit);
    /// "---", followed by unit when withUnit is set: the text of a score that does not exist.
    std::string getFormattedScoreDef(bool withUnit);
    /// 10 to the power n for n >= 1, else 1.
    int getFixedPointRate(int n);
    /// prefix followed by name (also written to the debug log).
    std::string getNameWithPrefix(std::string name);

    /// Key of the record's object in the save text.
    std::string prefix;
    /// Unit text appended by the formatting operations ("m", "sec").
    std::string unit;
    /// Number of decimals shown by the formatting operations.
    int fixedPoint = 0;

protected:
    PLXInfoBaseEntity() = default;
};
