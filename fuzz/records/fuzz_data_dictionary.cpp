// The key/value dictionary file "data_1.plist": read from any bytes, then every reader on every
// entry and the ad configuration loaded from it.

#include "Data/AdsData.h"
#include "Data/BaseData.h"
#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "fuzz_common.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    records_fuzz::writableFolder();
    kit::AutoreleasePool pool;
    const std::string path = BaseData::getDataFilePath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    BaseData::purgeDataDictionary();
    kit::Dictionary* dic = BaseData::getDataDictionary();
    for (const auto& entry : dic->items()) {
        BaseData::toStr(entry.second, "");
        BaseData::toBool(entry.second, false);
        BaseData::toInt(entry.second, 0);
        BaseData::toLong(entry.second, 0);
        BaseData::toFloat(entry.second, 0.f);
        BaseData::toDouble(entry.second, 0.0);
    }
    AdsData* ads = AdsData::create();
    ads->loadData();
    ads->getBannerId();
    ads->getNextBannerId();
    BaseData::purgeDataDictionary();
    return 0;
}
