/*
 * Keeps the stash in one static map, where a value stays until it is removed, pulled, replaced or
 * cleared.
 */
#include "common/data_helper.h"

#include "engine/reflect.h"

namespace garrison {

void DataHelper::Add(DataKey key, Value data) {
    globalDataDictionary[key] = std::move(data);
}

void DataHelper::Remove(DataKey key) {
    globalDataDictionary.erase(key);
}

Value DataHelper::Get(DataKey key) {
    auto found = globalDataDictionary.find(key);
    // A key that holds a null value and a key that is absent look the same to the caller.
    return found == globalDataDictionary.end() ? Value::Null(TypeOf<Value>()) : found->second;
}

Value DataHelper::Pull(DataKey key) {
    auto found = globalDataDictionary.find(key);
    if (found == globalDataDictionary.end()) return Value::Null(TypeOf<Value>());
    // Moved out before the erase, which destroys the map's element and would leave found dangling.
    Value data = std::move(found->second);
    globalDataDictionary.erase(found);
    return data;
}

void DataHelper::Clear() {
    globalDataDictionary.clear();
}

GARRISON_ENUM(DataHelper::DataKey, TempKey)

GARRISON_REFLECT(DataHelper) {
    r.StaticField("globalDataDictionary", &DataHelper::globalDataDictionary);
    r.Static("Add", &DataHelper::Add);
    r.Static("Remove", &DataHelper::Remove);
    r.Static("Get", &DataHelper::Get);
    r.Static("Pull", &DataHelper::Pull);
    r.Static("Clear", &DataHelper::Clear);
}

} // namespace garrison
