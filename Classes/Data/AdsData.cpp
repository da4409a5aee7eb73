/*
 * Holds the switches and identifiers for advertising and moves them between three places: the
 * fields in memory, the shared dictionary of BaseData, and a JSON document. The constructor sets
 * platform defaults, loadData lays saved entries over them, and setData lays JSON members over
 * whatever is there. Each step leaves a field alone when its source has no usable value, so the
 * order of the calls decides which value wins. Changes made by setters or setData stay in memory
 * until saveData copies them to the dictionary. Banner identifiers form a comma-separated list
 * that a rotation index walks through.
 */
#include "Data/AdsData.h"

#include "Data/JsonText.h"
#include "Managers/OsUtils.h"
#include "Utils/Utils.h"
#include "base/log.h"

#include <climits>
#include <cstdlib>

namespace {

// These texts serve twice: as JSON member names in setData and, behind the key prefix, as
// dictionary keys in loadData and saveData. Changing one therefore affects both, and entries saved
// under the old text are no longer found. The exception is updateTime, which setData does not read
// from the document.
const char* const kBannerEnable = "bannerEnable";
const char* const kBannerIds = "bannerIds";
const char* const kResultBannerEnable = "resultBannerEnable";
const char* const kWallEnable = "wallEnable";
const char* const kWallId = "wallId";
const char* const kInterstitialEnable = "interstitialEnable";
const char* const kInterstitialId = "interstitialId";
const char* const kVideoEnable = "videoEnable";
const char* const kRewardEnable = "rewardEnable";
const char* const kSnsEnable = "snsEnable";
const char* const kUpdateTime = "updateTime";

}  // namespace

// The result is autoreleased, so a caller that wants to keep it needs its own reference, as
// AppData takes with safeAssign.
AdsData* AdsData::create() {
    auto* data = new AdsData();
    return kit::autoreleasedOrNull(data, data->init());
}

AdsData::AdsData() {
    // Has to be set before loadData or saveData runs, because toKey builds every dictionary key
    // from it.
    keyPrefix = "adsData";
    OsUtils* os = OsUtils::sharedUtils();
    // These are only starting values. A saved entry or a JSON member can switch a kind back on
    // later, since neither loadData nor setData checks the platform. On other platforms the
    // defaults of the header stand.
    if (os->isOsIos()) {
        wallEnable = false;
        rewardEnable = false;
        snsEnable = false;
    } else if (os->isOsAmazon()) {
        videoEnable = false;
        rewardEnable = false;
    }
}

bool AdsData::init() {
    return BaseData::init();
}

void AdsData::loadData() {
    // The current field is passed as the fallback, so a missing entry changes nothing. With an
    // empty dictionary, bannerIds stays "2,6,5,16".
    bannerEnable = toBool(getDic(toKey(kBannerEnable)), bannerEnable);
    bannerIds = toStr(getDic(toKey(kBannerIds)), bannerIds);
    resultBannerEnable = toBool(getDic(toKey(kResultBannerEnable)), resultBannerEnable);
    wallEnable = toBool(getDic(toKey(kWallEnable)), wallEnable);
    wallId = toStr(getDic(toKey(kWallId)), wallId);
    interstitialEnable = toBool(getDic(toKey(kInterstitialEnable)), interstitialEnable);
    interstitialId = toStr(getDic(toKey(kInterstitialId)), interstitialId);
    videoEnable = toBool(getDic(toKey(kVideoEnable)), videoEnable);
    rewardEnable = toBool(getDic(toKey(kRewardEnable)), rewardEnable);
    snsEnable = toBool(getDic(toKey(kSnsEnable)), snsEnable);
    updateTime = toDouble(getDic(toKey(kUpdateTime)), updateTime);
}

void AdsData::saveData(bool flush) {
    setDic(toVal(bannerEnable), toKey(kBannerEnable));
    // The text overload of toVal takes a C string, hence c_str() for the string fields here and
    // below.
    setDic(toVal(bannerIds.c_str()), toKey(kBannerIds));
    setDic(toVal(resultBannerEnable), toKey(kResultBannerEnable));
    setDic(toVal(wallEnable), toKey(kWallEnable));
    setDic(toVal(wallId.c_str()), toKey(kWallId));
    setDic(toVal(interstitialEnable), toKey(kInterstitialEnable));
    setDic(toVal(interstitialId.c_str()), toKey(kInterstitialId));
    setDic(toVal(videoEnable), toKey(kVideoEnable));
    setDic(toVal(rewardEnable), toKey(kRewardEnable));
    setDic(toVal(snsEnable), toKey(kSnsEnable));
    setDic(toVal(updateTime), toKey(kUpdateTime));
    // Comes last because the base may write the file, which must already include the entries set
    // above. With flush false they stay in the dictionary for a later write.
    BaseData::saveData(flush);
}

bool AdsData::getBannerEnable() const { return bannerEnable; }
void AdsData::setBannerEnable(bool value) { bannerEnable = value; }
std::string AdsData::getBannerIds() const { return bannerIds; }
void AdsData::setBannerIds(std::string value) { bannerIds = std::move(value); }

// Splits the list anew on each call, so a changed bannerIds takes effect at once. Not const,
// because it may reset the index.
int AdsData::getBannerId() {
    const std::vector<std::string> parts = Utils::strSplit(bannerIds, ",");
    if (parts.empty()) {
        bannerIndex = 0;
        return 0;
    }
    // The list can be replaced by setBannerIds, loadData or setData without touching the index, so
    // the range is checked here at the time of use. With index 3 and a new list "7,8", the index
    // returns to 0 and the result is 7.
    if (bannerIndex < 0 || static_cast<size_t>(bannerIndex) >= parts.size()) bannerIndex = 0;
    // A part that is not a number gives 0, the same result as an empty list.
    return parseId(parts[static_cast<size_t>(bannerIndex)]);
}

// Moves first and reads afterwards, so a fresh object with "2,6,5,16" returns 6, then 5, then 16.
// The next call makes the index 4, which getBannerId wraps to 0, giving 2.
int AdsData::getNextBannerId() {
    // The index only ever counts up to the list's length before it wraps, so it cannot overflow.
    bannerIndex += 1;
    return getBannerId();
}

bool AdsData::getResultBannerEnable() const { return resultBannerEnable; }
void AdsData::setResultBannerEnable(bool value) { resultBannerEnable = value; }
bool AdsData::getWallEnable() const { return wallEnable; }
void AdsData::setWallEnable(bool value) { wallEnable = value; }
std::string AdsData::getWallId() const { return wallId; }
void AdsData::setWallId(std::string value) { wallId = std::move(value); }
bool AdsData::getInterstitialEnable() const { return interstitialEnable; }
void AdsData::setInterstitialEnable(bool value) { interstitialEnable = value; }
// Stored as text but handed out as a number, unlike the wall identifier, which is returned as
// text.
int AdsData::getInterstitialId() { return parseId(interstitialId); }
bool AdsData::getRewardEnable() const { return rewardEnable; }
void AdsData::setRewardEnable(bool value) { rewardEnable = value; }
bool AdsData::getVideoEnable() const { return videoEnable; }
void AdsData::setVideoEnable(bool value) { videoEnable = value; }
bool AdsData::getSnsEnable() const { return snsEnable; }
void AdsData::setSnsEnable(bool value) { snsEnable = value; }
double AdsData::getUpdateTime() const { return updateTime; }

void AdsData::setUpdateTime() {
    updateTime = Utils::getTimeNow();
}

void AdsData::setData(std::string json) {
    picojson::value root;
    const std::string err = JsonText::parse(root, json);
    // On a parse error no field is touched, and the settings in force stay as they were.
    if (!err.empty()) {
        kit::log("AdsData::setData()：%s", err.c_str());
    } else if (root.is<picojson::object>()) {
        const picojson::object& obj = root.get<picojson::object>();
        JsonText::readMember(obj, kBannerEnable, bannerEnable);
        // The identifier fields are strings, so their members must be quoted in the document: 12
        // without quotes is a JSON number and is skipped.
        JsonText::readMember(obj, kBannerIds, bannerIds);
        JsonText::readMember(obj, kResultBannerEnable, resultBannerEnable);
        JsonText::readMember(obj, kWallEnable, wallEnable);
        JsonText::readMember(obj, kWallId, wallId);
        JsonText::readMember(obj, kInterstitialEnable, interstitialEnable);
        JsonText::readMember(obj, kInterstitialId, interstitialId);
        JsonText::readMember(obj, kVideoEnable, videoEnable);
        JsonText::readMember(obj, kRewardEnable, rewardEnable);
        JsonText::readMember(obj, kSnsEnable, snsEnable);
    }
    // Stands outside the branches, so the time also moves forward after a rejected document and
    // marks the last attempt, not the last success.
    setUpdateTime();
}

int AdsData::parseId(std::string text) {
    // atoi's reading, without its undefined behaviour on numbers beyond int.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    // Where long is wider than int, "3000000000" arrives here intact and becomes 2147483647. Where
    // both have the same size, strtol has already stopped at that limit.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
