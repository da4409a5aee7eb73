#include "Data/BaseData.h"

#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/log.h"
#include "base/value.h"
#include "platform/file_utils.h"
#include "platform/plist.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

const char* const BaseData::kDataFileName = "data_1.plist";
kit::Dictionary* BaseData::_dataDic = nullptr;
bool BaseData::_writeBlocked = false;

namespace {

bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The whole file, or false when it cannot be read.
bool readFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return false;
    *text = out.str();
    return true;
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
    kit::Dictionary* dic = getDataDictionary();
    const std::string path = getDataFilePath();
    if (_writeBlocked) {
        // The unreadable file may be movable now (permissions fixed, space freed).
        std::string aside;
        if (pathExists(path) && !kit::FileUtils::moveFileAside(path, &aside)) {
            kit::log("BaseData: not writing %s: the unreadable file there could not be moved aside (%s)",
                     path.c_str(), std::strerror(errno));
            return;
        }
        if (!aside.empty()) kit::log("BaseData: kept the unreadable %s as %s", path.c_str(), aside.c_str());
        _writeBlocked = false;
    }
    // The platform logs why a write failed; only a written file is reported as saved.
    if (!kit::plist::writeDictionaryToFile(dic, path)) return;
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
    const std::string path = getDataFilePath();
    kit::FileUtils::removeStaleTemporaryFiles(path);
    kit::Dictionary* dic = nullptr;
    if (pathExists(path)) {
        std::string text, error;
        if (readFile(path, &text)) {
            dic = kit::plist::parseDictionary(text.data(), text.size(), &error);
        } else {
            error = "the file cannot be opened";
        }
        if (!dic) {
            // Starting empty is fine; writing the empty dictionary over the player's file is not.
            if (error.empty()) error = "unreadable";
            std::string aside;
            if (kit::FileUtils::moveFileAside(path, &aside)) {
                kit::log("BaseData: cannot read %s (%s); kept it as %s and started an empty dictionary",
                         path.c_str(), error.c_str(), aside.c_str());
            } else {
                kit::log("BaseData: cannot read %s (%s) nor move it aside (%s); it is left untouched and "
                         "will not be written",
                         path.c_str(), error.c_str(), std::strerror(errno));
                _writeBlocked = true;
            }
        }
    }
    if (!dic) dic = kit::Dictionary::create();
    dic->retain();
    _dataDic = dic;
    return _dataDic;
}

void BaseData::purgeDataDictionary() {
    kit::safeRelease(_dataDic);
    _writeBlocked = false;
}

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

kit::String* BaseData::toVal(double value) {
    return kit::String::createWithFormat("%f", value);
}

namespace {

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
