#pragma once
// CollectionHelper: sorting, finding and mapping over arrays and lists with caller-given functions. The game
// assembly reaches them over arrays of any element through the reflected forms. Main thread.

#include <cstdint>
#include <functional>
#include <vector>

namespace garrison {

class CollectionHelper {
public:
    // Shell sort with halving gaps; handler(a, b) is true when a must come before b. Not stable. A handler that
    // is not a consistent order still ends: every pass moves an element at most back to the front.
    template <class T>
    static void ArraySort(std::vector<T>& array, const std::function<bool(const T&, const T&)>& handler) {
        const int64_t n = static_cast<int64_t>(array.size());
        if (n < 2) return;
        for (int64_t gap = n / 2; gap > 0; gap /= 2) {
            for (int64_t i = gap; i < n; ++i) {
                T element = std::move(array[static_cast<size_t>(i)]);
                int64_t j = i - gap;
                for (; j >= 0 && handler(element, array[static_cast<size_t>(j)]); j -= gap)
                    array[static_cast<size_t>(j + gap)] = std::move(array[static_cast<size_t>(j)]);
                array[static_cast<size_t>(j + gap)] = std::move(element);
            }
        }
    }

    // Sorts a copy with ArraySort and refills the list from it, so a handler that throws leaves it whole.
    template <class T>
    static void SortList(std::vector<T>& list, const std::function<bool(const T&, const T&)>& handler) {
        std::vector<T> sorted = list;
        ArraySort(sorted, handler);
        list.clear();
        for (T& item : sorted)
            list.push_back(std::move(item));
    }

    // The first match, or a default value.
    template <class T>
    static T Find(const std::vector<T>& array, const std::function<bool(const T&)>& handler) {
        for (const T& item : array)
            if (handler(item)) return item;
        return T{};
    }

    template <class T>
    static std::vector<T> FindAll(const std::vector<T>& array, const std::function<bool(const T&)>& handler) {
        std::vector<T> matches;
        for (const T& item : array)
            if (handler(item)) matches.push_back(item);
        return matches;
    }

    template <class T1, class T2>
    static std::vector<T2> SelectAll(const std::vector<T1>& array, const std::function<T2(const T1&)>& handler) {
        std::vector<T2> mapped;
        mapped.reserve(array.size());
        for (const T1& item : array)
            mapped.push_back(handler(item));
        return mapped;
    }
};

} // namespace garrison
