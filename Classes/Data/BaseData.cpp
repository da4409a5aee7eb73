/*
 * Stores small settings as texts in one dictionary shared by all objects of the class and its
 * subclasses. The dictionary is read from its file on first use and then kept in memory, so getDic
 * and setDic work without touching the disk again. Subclasses turn their fields into text with
 * toVal and back with the readers such as toBool, under keys made by toKey. Only saveData with
 * flush set writes the file, and it writes the entries of every object at once.
 */
#include "Data/BaseData.h"

#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/log.h"
#include "base/value.h"
#include "platform/file_utils.h"
#include "platform/plist_store.h"

#include <climits>
#include <cmath>
#include <cstdlib>

const char* const BaseData::kDataFileName = "data_1.plist";
// Null means not read yet; getDataDictionary fills it and purgeDataDictionary empties it.
kit::Dictionary* BaseData::_dataDic = nullptr;

namespace {

// The data file's reader and writer: an unreadable file is kept aside, never written over.
kit::PlistStore& dataStore() {
    // Built on the first call and then shared, so loading, saving and resetting all act on the
    // same store object.
    static kit::PlistStore store("BaseData", "dictionary");
    return store;
}

}  // namespace

bool BaseData::init() {
    return true;
}

std::string BaseData::getKeyPrefix() const {
    return keyPrefix;
}

void BaseData::setKeyPrefix(std::string prefix) {
    keyPrefix = std::move(prefix);
}

void BaseData::loadData() {}

void BaseData::saveData(bool flush) {
    if (!flush) return;
    // If nothing has used the dictionary yet, this reads the existing file first, so entries
    // already in it are written back along with the new ones.
    kit::Dictionary* dic = getDataDictionary();
    // The store logs why a write failed; only a written file is reported as saved.
    if (!dataStore().save(dic, getDataFilePath())) return;
    kit::log("★データを保存しました。");
}

kit::Ref* BaseData::getDic(const std::string& key) {
    return getDataDictionary()->objectForKey(key);
}

void BaseData::setDic(kit::Ref* value, const std::string& key) {
    getDataDictionary()->setObject(value, key);
}

std::string BaseData::getDataFilePath() {
    return kit::FileUtils::getInstance()->getWritablePath() + kDataFileName;
}

kit::Dictionary* BaseData::getDataDictionary() {
    if (_dataDic) return _dataDic;
    kit::AutoreleasePool pool;  // the class keeps the one reference
    kit::Dictionary* dic = dataStore().load(getDataFilePath());
    // Has to happen before the pool above goes out of scope, or the dictionary could be freed
    // while _dataDic still points to it.
    dic->retain();
    _dataDic = dic;
    return _dataDic;
}

void BaseData::purgeDataDictionary() {
    // Entries set since the last flushed save are lost here, because nothing is written first.
    kit::safeRelease(_dataDic);
    dataStore().reset();
}

// The prefix keeps objects apart in the shared dictionary: "adsData" and "wallId" give
// "adsData_wallId". Changing the prefix later makes the object look for different entries.
std::string BaseData::toKey(std::string name) {
    return keyPrefix + "_" + name;
}

kit::String* BaseData::toVal(const char* text) {
    return kit::String::create(text ? text : "");
}

kit::String* BaseData::toVal(bool value) {
    return kit::String::create(value ? "1" : "0");
}

kit::String* BaseData::toVal(int value) {
    return kit::String::createWithFormat("%d", value);
}

kit::String* BaseData::toVal(long value) {
    return kit::String::createWithFormat("%ld", value);
}

kit::String* BaseData::toVal(float value) {
    return kit::String::createWithFormat("%f", static_cast<double>(value));
}

// Digits beyond the sixth decimal are lost on the way through text: 0.1234567 is stored as
// "0.123457".
kit::String* BaseData::toVal(double value) {
    return kit::String::createWithFormat("%f", value);
}

namespace {

// Yields null both for a missing entry and for an object of another type, which is how the readers
// below treat the two cases alike and return def.
const kit::String* asText(kit::Ref* obj) {
    return dynamic_cast<const kit::String*>(obj);
}

}  // namespace

std::string BaseData::toStr(kit::Ref* obj, std::string def) {
    const kit::String* s = asText(obj);
    return s ? s->getString() : def;
}

bool BaseData::toBool(kit::Ref* obj, bool def) {
    const kit::String* s = asText(obj);
    if (!s) return def;
    const std::string& t = s->getString();
    // The comparison is exact, so "False" and "0.0" count as true.
    return !(t.empty() || t == "0" || t == "false");
}

int BaseData::toInt(kit::Ref* obj, int def) {
    const kit::String* s = asText(obj);
    if (!s) return def;
    // atoi's reading, without its undefined behaviour on numbers beyond int.
    const long v = std::strtol(s->getCString(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

long BaseData::toLong(kit::Ref* obj, long def) {
    const kit::String* s = asText(obj);
    if (!s) return def;
    const double v = std::atof(s->getCString());
    if (std::isnan(v)) return 0;
    // With a 64-bit long, LONG_MAX rounds up to 2 to the power 63 as a double, which no longer
    // fits. Using >= keeps that value away from the cast below.
    if (v >= static_cast<double>(LONG_MAX)) return LONG_MAX;
    if (v <= static_cast<double>(LONG_MIN)) return LONG_MIN;
    return static_cast<long>(v);  // truncates towards zero
}

float BaseData::toFloat(kit::Ref* obj, float def) {
    const kit::String* s = asText(obj);
    return s ? static_cast<float>(std::atof(s->getCString())) : def;
}

double BaseData::toDouble(kit::Ref* obj, double def) {
    const kit::String* s = asText(obj);
    return s ? std::atof(s->getCString()) : def;
}
