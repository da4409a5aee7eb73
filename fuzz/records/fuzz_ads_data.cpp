// AdsData::setData with any document; what it applied must survive the dictionary round trip.

#include "Data/AdsData.h"
#include "Data/BaseData.h"
#include "base/autorelease_pool.h"
#include "fuzz_common.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    records_fuzz::writableFolder();
    kit::AutoreleasePool pool;
    AdsData* ads = AdsData::create();
    ads->setData(std::string(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < 4; ++i) ads->getNextBannerId();
    ads->getInterstitialId();

    // Texts go into the dictionary as C strings: compare up to a NUL a document may carry.
    auto c = [](const std::string& s) { return std::string(s.c_str()); };
    ads->saveData(false);
    AdsData* again = AdsData::create();
    again->loadData();
    if (again->getBannerEnable() != ads->getBannerEnable() || again->getBannerIds() != c(ads->getBannerIds()) ||
        again->getResultBannerEnable() != ads->getResultBannerEnable() ||
        again->getWallEnable() != ads->getWallEnable() || again->getWallId() != c(ads->getWallId()) ||
        again->getInterstitialEnable() != ads->getInterstitialEnable() ||
        again->getInterstitialId() != ads->getInterstitialId() || again->getVideoEnable() != ads->getVideoEnable() ||
        again->getRewardEnable() != ads->getRewardEnable() || again->getSnsEnable() != ads->getSnsEnable()) {
        std::abort();
    }
    BaseData::purgeDataDictionary();
    return 0;
}
