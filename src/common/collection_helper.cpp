#include "common/collection_helper.h"

#include "engine/reflect.h"

namespace garrison {

// Calls by name pass elements of any type, so the reflected forms work on values.
GARRISON_REFLECT(CollectionHelper) {
    using Handler = std::function<bool(Value, Value)>;
    using Predicate = std::function<bool(Value)>;
    r.Static("ArraySort", [](std::vector<Value>& array, Handler handler) {
        CollectionHelper::ArraySort<Value>(array, [&](const Value& a, const Value& b) { return handler(a, b); });
    });
    r.Static("SortList", [](std::vector<Value>& list, Handler handler) {
        CollectionHelper::SortList<Value>(list, [&](const Value& a, const Value& b) { return handler(a, b); });
    });
    r.Static("Find", [](std::vector<Value> array, Predicate handler) {
        for (const Value& item : array)
            if (handler(item)) return item;
        return Value();
    });
    r.Static("FindAll", [](std::vector<Value> array, Predicate handler) {
        return CollectionHelper::FindAll<Value>(array, [&](const Value& v) { return handler(v); });
    });
    r.Static("SelectAll", [](std::vector<Value> array, std::function<Value(Value)> handler) {
        return CollectionHelper::SelectAll<Value, Value>(array, [&](const Value& v) { return handler(v); });
    });
}

} // namespace garrison
