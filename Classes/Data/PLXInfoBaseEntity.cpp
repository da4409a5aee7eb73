#include "Data/PLXInfoBaseEntity.h"

#include "base/log.h"

#include <cmath>
#include <cstdio>

bool PLXInfoBaseEntity::init() {
    return true;
}

std::string PLXInfoBaseEntity::getFormattedScore(double value, bool withUnit) {
    const int d = fixedPoint;
    const double rate = static_cast<double>(getFixedPointRate(d));

    // A negative precision has no printf form; such a record shows no decimals.
    char format[32];
    std::snprintf(format, sizeof format, "%%.%df%%s", d < 0 ? 0 : d);

    // Cut to d decimals on the double product; the single-precision addend keeps a cut value
    // such as 0.28 from printing as 0.27.
    const double v = std::floor(value * rate) / rate + static_cast<double>(1.0e-6f);

    const char* tail = withUnit ? unit.c_str() : "";
    const int n = std::snprintf(nullptr, 0, format, v, tail);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(&text[0], text.size() + 1, format, v, tail);
    return text;
}

std::string PLXInfoBaseEntity::getFormattedScoreDef(bool withUnit) {
    return withUnit ? "---" + unit : std::string("---");
}

int PLXInfoBaseEntity::getFixedPointRate(int n) {
    unsigned int rate = 1;  // unsigned: a silly n wraps instead of overflowing
    for (int i = 0; i < n; ++i) rate *= 10u;
    return static_cast<int>(rate);
}

std::string PLXInfoBaseEntity::getNameWithPrefix(std::string name) {
    std::string result = prefix + name;
    kit::log("%s", result.c_str());
    return result;
}
