#pragma once
// The ordered array that retains its elements (T is a pointer to a Ref subclass).

#include "base/ref.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace kit {

template <typename T>
class Vector {
    static_assert(std::is_pointer<T>::value, "Vector holds pointers to Ref objects");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    explicit Vector(size_t capacity) { data_.reserve(capacity); }
    Vector(const Vector& other) : data_(other.data_) { retainAll(); }
    Vector(Vector&& other) noexcept : data_(std::move(other.data_)) { other.data_.clear(); }
    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Vector copy(other);
            swapWith(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            data_ = std::move(other.data_);
            other.data_.clear();
        }
        return *this;
    }
    ~Vector() { clear(); }

    /// Appends obj (retained). Null is ignored.
    void pushBack(T obj) {
        if (!obj) return;
        obj->retain();
        data_.push_back(obj);
    }
    /// Appends every element of other.
    void pushBack(const Vector& other) {
        for (T obj : other.data_) pushBack(obj);
    }
    /// Inserts obj before index (index == size() appends). Null or a bad index is ignored.
    void insert(size_t index, T obj) {
        if (!obj || index > data_.size()) return;
        obj->retain();
        data_.insert(data_.begin() + static_cast<std::ptrdiff_t>(index), obj);
    }
    /// Removes and releases the element at index; a bad index is ignored.
    void erase(size_t index) {
        if (index >= data_.size()) return;
        T obj = data_[index];
        data_.erase(data_.begin() + static_cast<std::ptrdiff_t>(index));
        obj->release();
    }
    /// Removes the first (or every) occurrence of obj.
    void eraseObject(T obj, bool removeAll = false) {
        for (size_t i = 0; i < data_.size();) {
            if (data_[i] == obj) {
                erase(i);
                if (!removeAll) return;
            } else {
                ++i;
            }
        }
    }
    /// Removes and releases the last element.
    void popBack() {
        if (!data_.empty()) erase(data_.size() - 1);
    }
    /// Removes and releases every element.
    void clear() {
        std::vector<T> old;
        old.swap(data_);
        for (T obj : old) obj->release();
    }
    /// Replaces the element at index with obj.
    void replace(size_t index, T obj) {
        if (!obj || index >= data_.size()) return;
        obj->retain();
        data_[index]->release();
        data_[index] = obj;
    }

    /// Whether obj is an element.
    bool contains(T obj) const { return std::find(data_.begin(), data_.end(), obj) != data_.end(); }
    /// The index of the first occurrence of obj, or -1.
    std::ptrdiff_t getIndex(T obj) const {
        auto it = std::find(data_.begin(), data_.end(), obj);
        return it == data_.end() ? -1 : it - data_.begin();
    }
    /// Exchanges the elements at two indices; bad indices are ignored.
    void swap(size_t index1, size_t index2) {
        if (index1 >= data_.size() || index2 >= data_.size()) return;
        std::swap(data_[index1], data_[index2]);
    }
    /// Exchanges the places of two elements.
    void swap(T a, T b) {
        auto ia = getIndex(a), ib = getIndex(b);
        if (ia >= 0 && ib >= 0) swap(static_cast<size_t>(ia), static_cast<size_t>(ib));
    }
    /// Reverses the order.
    void reverse() { std::reverse(data_.begin(), data_.end()); }

    /// The element at index, or null for a bad index.
    T at(size_t index) const { return index < data_.size() ? data_[index] : nullptr; }
    T front() const { return data_.empty() ? nullptr : data_.front(); }
    T back() const { return data_.empty() ? nullptr : data_.back(); }
    size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    void reserve(size_t n) { data_.reserve(n); }

    iterator begin() { return data_.begin(); }
    iterator end() { return data_.end(); }
    const_iterator begin() const { return data_.begin(); }
    const_iterator end() const { return data_.end(); }

    /// The raw pointers, in order (no references taken).
    const std::vector<T>& data() const { return data_; }
    /// Reorders elements in place (the same set of pointers, so counts stay right).
    template <typename Less>
    void stableSort(Less less) { std::stable_sort(data_.begin(), data_.end(), less); }

private:
    void retainAll() {
        for (T obj : data_) obj->retain();
    }
    void swapWith(Vector& other) noexcept { data_.swap(other.data_); }

    std::vector<T> data_;
};

}  // namespace kit
