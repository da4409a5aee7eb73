/*
 * Keeps one shared settings object that owns the advertising configuration and passes loading and
 * saving on to it. Creating the instance does not read saved values; loadData has to be called for
 * that.
 */
#include "Data/AppData.h"

#include "base/autorelease_pool.h"

AppData* AppData::_sharedInstance = nullptr;

AppData* AppData::sharedInstance() {
    if (!_sharedInstance) {
        _sharedInstance = new AppData();
        _sharedInstance->init();
    }
    return _sharedInstance;
}

void AppData::clearInstance() {
    kit::safeRelease(_sharedInstance);
}

AppData::AppData() {
    keyPrefix = "appData";
}

AppData::~AppData() {
    kit::safeRelease(adsData);
}

bool AppData::init() {
    const bool ok = BaseData::init();
    if (ok) {
        // Must enclose the create call: the autoreleased reference is dropped at the end of this
        // block, after safeAssign has taken the lasting one.
        kit::AutoreleasePool pool;  // keep only our reference
        kit::safeAssign(adsData, AdsData::create());
    }
    return ok;
}

void AppData::loadData() {
    BaseData::loadData();
    if (adsData) adsData->loadData();
}

void AppData::saveData(bool flush) {
    // Passes false so that the file is written at most once, by the base call below.
    if (adsData) adsData->saveData(false);
    BaseData::saveData(flush);
}

AdsData* AppData::getAdsData() const {
    return adsData;
}
