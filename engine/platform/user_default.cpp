/*
 * Holds the settings as boxed values in one dictionary in memory and converts them to the
 * requested type when they are read. Building the shared instance loads the dictionary through
 * PlistStore; the setters change only memory, and flush hands the whole dictionary back to the
 * store for writing. One global mutex covers creating and purging the instance, while a second one
 * in the instance covers the dictionary. A getter falls back to the caller's default when the key
 * is absent or its value does not convert.
 */
#include "platform/user_default.h"

#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/log.h"
#include "base/text.h"
#include "base/value.h"
#include "platform/file_utils.h"
#include "platform/plist.h"
#include "platform/plist_store.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

std::mutex g_instanceMutex;
UserDefault* g_instance = nullptr;

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int clampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

const char* UserDefault::fileName() { return "user_default.plist"; }

std::string UserDefault::getFilePath() { return FileUtils::getInstance()->getWritablePath() + fileName(); }

UserDefault* UserDefault::getInstance() {
    // Held through the construction, file read included, so two threads asking first cannot build
    // two stores.
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new UserDefault();
    return g_instance;
}

// Pointers from earlier getInstance calls dangle after this, so callers must fetch the instance
// again. Changes not flushed are lost.
void UserDefault::purge() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

UserDefault::UserDefault() { load(); }

UserDefault::~UserDefault() { safeRelease(values_); }

void UserDefault::load() {
    AutoreleasePool pool;
    path_ = getFilePath();
    values_ = store_.load(path_);
    // The store returns an autoreleased dictionary, so it must be retained before the local pool
    // ends with this function. The destructor gives this reference back.
    values_->retain();
}

std::string UserDefault::getStringForKey(const char* key, const std::string& def) {
    std::lock_guard<std::mutex> lock(mutex_);
    Ref* v = values_->objectForKey(key);
    // dynamic_cast of a null pointer gives null, so an absent key passes through the casts and
    // ends at def, as a value of an unlisted type does.
    if (auto* s = dynamic_cast<String*>(v)) return s->getString();
    if (auto* i = dynamic_cast<Integer*>(v)) return std::to_string(i->getValue());
    if (auto* d = dynamic_cast<Double*>(v)) {
        char buf[64];
        auto r = text::numberToChars(buf, buf + sizeof buf, d->getValue());
        // The length comes from r.ptr; the buffer is not relied on to end in a NUL.
        return std::string(buf, r.ptr);
    }
    if (auto* b = dynamic_cast<Bool*>(v)) return b->getValue() ? "true" : "false";
    return def;
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Declared after the lock and so destroyed before it: the pool ends while the mutex is still
    // held. The other setters keep the same order.
    AutoreleasePool pool;
    values_->setObject(String::create(value), key);
}

bool UserDefault::getBoolForKey(const char* key, bool def) {
    std::lock_guard<std::mutex> lock(mutex_);
    Ref* v = values_->objectForKey(key);
    if (auto* b = dynamic_cast<Bool*>(v)) return b->getValue();
    if (auto* i = dynamic_cast<Integer*>(v)) return i->getValue() != 0;
    if (auto* d = dynamic_cast<Double*>(v)) return d->getValue() != 0.0;
    if (auto* s = dynamic_cast<String*>(v)) {
        const std::string_view t = text::trim(s->getString());
        // The match is exact and case-sensitive: the texts "TRUE" and "2" give def, although a
        // stored Integer 2 reads as true.
        if (t == "true" || t == "1") return true;
        if (t == "false" || t == "0") return false;
    }
    return def;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    AutoreleasePool pool;
    values_->setObject(Bool::create(value), key);
}

int UserDefault::getIntegerForKey(const char* key, int def) {
    std::lock_guard<std::mutex> lock(mutex_);
    Ref* v = values_->objectForKey(key);
    if (auto* i = dynamic_cast<Integer*>(v)) return clampToInt(i->getValue());
    if (auto* d = dynamic_cast<Double*>(v)) {
        const double x = d->getValue();
        // NaN would fail both range tests below and reach the cast, so it is turned away first.
        if (std::isnan(x)) return def;
        // Converting a double outside int's range is undefined, so the limits are handled before
        // the cast. Inside them the fraction is dropped: 2.9 gives 2 and -2.9 gives -2.
        if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
        if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
        return static_cast<int>(x);
    }
    if (auto* b = dynamic_cast<Bool*>(v)) return b->getValue() ? 1 : 0;
    if (auto* s = dynamic_cast<String*>(v)) {
        long long n;
        if (text::parseInteger(s->getString(), &n)) return clampToInt(n);
    }
    return def;
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    AutoreleasePool pool;
    values_->setObject(Integer::create(value), key);
}

double UserDefault::getDoubleForKey(const char* key, double def) {
    std::lock_guard<std::mutex> lock(mutex_);
    Ref* v = values_->objectForKey(key);
    if (auto* d = dynamic_cast<Double*>(v)) return d->getValue();
    if (auto* i = dynamic_cast<Integer*>(v)) return static_cast<double>(i->getValue());
    if (auto* b = dynamic_cast<Bool*>(v)) return b->getValue() ? 1.0 : 0.0;
    if (auto* s = dynamic_cast<String*>(v)) {
        double x;
        if (text::parseNumber(s->getString(), &x)) return x;
    }
    return def;
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    AutoreleasePool pool;
    values_->setObject(Double::create(value), key);
}

float UserDefault::getFloatForKey(const char* key, float def) {
    // Takes no lock itself, because getDoubleForKey locks mutex_ and a std::mutex must not be
    // locked twice by one thread.
    return static_cast<float>(getDoubleForKey(key, static_cast<double>(def)));
}

void UserDefault::setFloatForKey(const char* key, float value) { setDoubleForKey(key, static_cast<double>(value)); }

bool UserDefault::hasKey(const char* key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_->objectForKey(key) != nullptr;
}

void UserDefault::deleteValueForKey(const char* key) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_->removeObjectForKey(key);
}

bool UserDefault::flush() {
    // Held during the file write, so the saved file is one consistent state; getters and setters
    // on other threads wait until it is done.
    std::lock_guard<std::mutex> lock(mutex_);
    return store_.save(values_, path_);
}

}  // namespace kit
