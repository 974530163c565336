#include "common/collection_helper.h"

#include "engine/reflect.h"

#include <stdexcept>

namespace garrison {

namespace {

using Handler = std::function<bool(Value, Value)>;
using Predicate = std::function<bool(Value)>;

const ListOps& OpsOf(const Value& list, const char* method) {
    if (list.IsVoid() || list.IsNull() || list.GetKind() != Kind::List)
        throw std::invalid_argument(std::string("CollectionHelper.") + method + ": no array or list given");
    return *list.Type()->list;
}

// The elements of the game code's array or list, read out of its own storage for sorting. Records kept by value
// in a list are views of their slots, which writing the sorted order back would overwrite under them; the
// game's lists hold records by reference, so such a list is refused rather than corrupted.
std::vector<Value> ElementsToSort(const Value& list, const char* method) {
    const ListOps& ops = OpsOf(list, method);
    std::vector<Value> items;
    for (size_t i = 0, n = ops.size(list.Ptr()); i < n; ++i) {
        items.push_back(ops.get(list.Ptr(), i, list));
        if (items.back().GetKind() == Kind::Record && items.back().Holder() == list.Holder())
            throw std::invalid_argument(std::string("CollectionHelper.") + method +
                                        ": cannot sort records held by value in place");
    }
    return items;
}

std::vector<Value> Elements(const Value& list, const char* method) {
    const ListOps& ops = OpsOf(list, method);
    std::vector<Value> items;
    for (size_t i = 0, n = ops.size(list.Ptr()); i < n; ++i)
        items.push_back(ops.get(list.Ptr(), i, list));
    return items;
}

std::function<bool(const Value&, const Value&)> Ordered(const Handler& handler) {
    return [&handler](const Value& a, const Value& b) { return handler(a, b); };
}

} // namespace

// Calls by name pass arrays and lists of any element as views of the caller's own storage: the sorts change
// that storage in place, as they do natively, and the look-ups read it.
GARRISON_REFLECT(CollectionHelper) {
    r.Static("ArraySort", [](Value array, Handler handler) {
        std::vector<Value> items = ElementsToSort(array, "ArraySort");
        CollectionHelper::ArraySort<Value>(items, Ordered(handler));
        const ListOps& ops = *array.Type()->list;
        for (size_t i = 0; i < items.size(); ++i)
            ops.set(array.Ptr(), i, items[i]);
    });
    r.Static("SortList", [](Value list, Handler handler) {
        std::vector<Value> items = ElementsToSort(list, "SortList");
        CollectionHelper::ArraySort<Value>(items, Ordered(handler));
        const ListOps& ops = *list.Type()->list;
        ops.clear(list.Ptr());
        for (size_t i = 0; i < items.size(); ++i)
            ops.insert(list.Ptr(), i, items[i]);
    });
    r.Static("Find", [](Value array, Predicate handler) {
        for (const Value& item : Elements(array, "Find"))
            if (handler(item)) return item;
        return Value::Null(TypeOf<Value>());
    });
    r.Static("FindAll", [](Value array, Predicate handler) {
        return CollectionHelper::FindAll<Value>(Elements(array, "FindAll"), [&](const Value& v) { return handler(v); });
    });
    r.Static("SelectAll", [](Value array, std::function<Value(Value)> handler) {
        return CollectionHelper::SelectAll<Value, Value>(Elements(array, "SelectAll"),
                                                         [&](const Value& v) { return handler(v); });
    });
}

} // namespace garrison
