// Placeholder until the render texture lands; replaced by Classes/Managers/OsUtilsScreenShot.cpp.
#include "Managers/OsUtils.h"
std::string OsUtils::saveScreenShot() { return "screenshot.jpg"; }
