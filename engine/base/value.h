/*
 * Reference-counted boxes for an integer, a double, a bool and a string, which lets plain values
 * go where a Ref is expected. The constructors are private, so boxes come from the create
 * functions already autoreleased. There are no setters, so holders sharing a box keep seeing the
 * same value.
 */
#pragma once
// Boxed values: what arrays, dictionaries and notifications carry.

#include "base/ref.h"

#include <string>

namespace kit {

class Integer : public Ref {
public:
    /// A new autoreleased box.
    static Integer* create(long long value);
    long long getValue() const { return value_; }
    // Narrows to int: a value outside its range is not preserved, so read such values with
    // getValue().
    int intValue() const { return static_cast<int>(value_); }

private:
    explicit Integer(long long v) : value_(v) {}
    long long value_;
};

class Double : public Ref {
public:
    static Double* create(double value);
    double getValue() const { return value_; }

private:
    explicit Double(double v) : value_(v) {}
    double value_;
};

class Bool : public Ref {
public:
    static Bool* create(bool value);
    bool getValue() const { return value_; }

private:
    explicit Bool(bool v) : value_(v) {}
    bool value_;
};

class String : public Ref {
public:
    static String* create(const std::string& value);
    /// printf-style construction.
    static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    const std::string& getString() const { return value_; }
    // The pointer belongs to the box and must not be used after the box is released for the last
    // time.
    const char* getCString() const { return value_.c_str(); }
    size_t length() const { return value_.size(); }
    // Compares the text, not the identity of the boxes; null is equal to nothing.
    bool isEqual(const String* other) const { return other && other->value_ == value_; }

private:
    explicit String(std::string v) : value_(std::move(v)) {}
    std::string value_;
};

}  // namespace kit
