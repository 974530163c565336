#pragma once
// BetterList<T>: a growable list with an explicit element count over a reusable backing array. Clearing keeps
// the capacity (and the old elements, past the count); sorting is in place and stable.
//
// The backing array is shared: ToArray hands out the array itself, so later changes to the list show in it.
// Whoever holds it may also resize it; the list then counts at most the elements the array still has.
// Main thread only.

#include "engine/log.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace garrison {

template <class T>
class BetterList {
public:
    using Array = std::shared_ptr<std::vector<T>>;
    using Comparison = std::function<int(const T&, const T&)>;

    // The backing array (null before the first addition and after Release or trimming an empty list); its
    // length is the capacity.
    Array buffer;
    // Elements in use, at the front of the buffer.
    int32_t size = 0;

    BetterList() = default;

    // Yields buffer[0], buffer[1], ... while the index is below the current size, read at every step.
    class Enumerator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        Enumerator() = default;
        Enumerator(const BetterList* list, int32_t index) : list_(list), index_(index) {}
        const T& operator*() const { return (*list_->buffer)[static_cast<size_t>(index_)]; }
        Enumerator& operator++() {
            ++index_;
            return *this;
        }
        // An enumerator equals the end while its index is not below the list's current size.
        bool operator==(const Enumerator& other) const {
            return AtEnd() == other.AtEnd() && (AtEnd() || index_ == other.index_);
        }
        // Starting again is not supported.
        [[noreturn]] void Reset() { throw std::logic_error("BetterList enumerator cannot be reset"); }

    private:
        bool AtEnd() const { return list_ == nullptr || index_ >= list_->Count(); }
        const BetterList* list_ = nullptr;
        int32_t index_ = 0;
    };

    Enumerator GetEnumerator() const { return Enumerator(this, 0); }
    Enumerator begin() const { return Enumerator(this, 0); }
    Enumerator end() const { return Enumerator(); }

    // buffer[i] directly: no check against size. An index outside the capacity (or no buffer) throws
    // std::out_of_range.
    T& operator[](int32_t i) { return At(i); }
    const T& operator[](int32_t i) const { return At(i); }
    T Get(int32_t i) const { return At(i); }
    void Set(int32_t i, T value) { At(i) = std::move(value); }

    int32_t Capacity() const { return buffer ? static_cast<int32_t>(buffer->size()) : 0; }

    // New capacity: twice the current one, at least 32; the old array is copied to the front.
    void AllocateMore() {
        const size_t capacity = buffer ? std::max<size_t>(buffer->size() * 2, 32) : 32;
        auto grown = std::make_shared<std::vector<T>>(capacity);
        if (buffer && size > 0) std::copy(buffer->begin(), buffer->end(), grown->begin());
        buffer = std::move(grown);
    }

    // Shrinks the buffer to exactly size elements (null when empty).
    void Trim() {
        size = Count();
        if (size > 0) {
            if (size < Capacity()) {
                auto trimmed = std::make_shared<std::vector<T>>(buffer->begin(), buffer->begin() + size);
                buffer = std::move(trimmed);
            }
        } else {
            buffer = nullptr;
        }
    }

    // Size 0; the buffer and its contents stay.
    void Clear() { size = 0; }

    void Release() {
        buffer = nullptr;
        size = 0;
    }

    void Add(T item) {
        size = Count();
        if (size == Capacity()) AllocateMore();
        (*buffer)[static_cast<size_t>(size++)] = std::move(item);
    }

    // Inserts before `index`; any index outside 0 .. size - 1 appends.
    void Insert(int32_t index, T item) {
        size = Count();
        if (size == Capacity()) AllocateMore();
        if (index > -1 && index < size) {
            auto& b = *buffer;
            for (int32_t i = size; i > index; --i)
                b[static_cast<size_t>(i)] = std::move(b[static_cast<size_t>(i - 1)]);
            b[static_cast<size_t>(index)] = std::move(item);
            ++size;
        } else {
            Add(std::move(item));
        }
    }

    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    int32_t IndexOf(const T& item) const {
        for (int32_t i = 0, n = Count(); i < n; ++i)
            if ((*buffer)[static_cast<size_t>(i)] == item) return i;
        return -1;
    }

    bool Remove(const T& item) {
        if (!buffer) return false;
        const int32_t index = IndexOf(item);
        if (index < 0) return false;
        RemoveAt(index);
        return true;
    }

    void RemoveAt(int32_t index) {
        size = Count();
        if (index < 0 || index >= size) return;
        auto& b = *buffer;
        --size;
        for (int32_t i = index; i < size; ++i)
            b[static_cast<size_t>(i)] = std::move(b[static_cast<size_t>(i + 1)]);
        b[static_cast<size_t>(size)] = T{};
    }

    // The last element, removed; the default value when empty.
    T Pop() {
        size = Count();
        if (size == 0) return T{};
        auto& b = *buffer;
        T item = std::move(b[static_cast<size_t>(--size)]);
        b[static_cast<size_t>(size)] = T{};
        return item;
    }

    // Trims, then hands out the buffer itself (null for an empty list).
    Array ToArray() {
        Trim();
        return buffer;
    }

    // Stable in-place bubble sort with a restart point: only neighbours that compare greater than 0 swap. A
    // consistent comparison settles within size + 1 passes; one that keeps asking for swaps (e.g. one that
    // answers 1 for every pair) is stopped after twice that and leaves the same elements in some order.
    void Sort(const Comparison& comparer) {
        size = Count();
        if (size < 2 || !comparer) return;
        auto& b = *buffer;
        int32_t start = 0;
        const int64_t maxPasses = 2 * static_cast<int64_t>(size) + 2;
        for (int64_t pass = 0;; ++pass) {
            if (pass == maxPasses) {
                Log::Warning("BetterList.Sort: the comparison is not consistent; sorting stopped after {} passes",
                             maxPasses);
                return;
            }
            bool changed = false;
            for (int32_t i = start; i < size - 1; ++i) {
                auto& a = b[static_cast<size_t>(i)];
                auto& c = b[static_cast<size_t>(i + 1)];
                if (comparer(a, c) > 0) {
                    std::swap(a, c);
                    changed = true;
                } else if (!changed) {
                    start = i == 0 ? 0 : i - 1;
                }
            }
            if (!changed) return;
        }
    }

private:
    // The elements in use: size, unless the shared array was cut below it.
    int32_t Count() const { return std::min(size, Capacity()); }

    T& At(int32_t i) const {
        if (!buffer || i < 0 || static_cast<size_t>(i) >= buffer->size())
            throw std::out_of_range("BetterList index " + std::to_string(i) + " outside the capacity");
        return (*buffer)[static_cast<size_t>(i)];
    }
};

} // namespace garrison
