#pragma once
// DataHelper: a process-wide stash of objects under fixed keys, for handing data between screens.
// Main thread.

#include "engine/value.h"

#include <map>

namespace garrison {

class DataHelper {
public:
    enum class DataKey { TempKey = 0 };

    static inline std::map<DataKey, Value> globalDataDictionary;

    // Replaces an earlier value under the key.
    static void Add(DataKey key, Value data);
    static void Remove(DataKey key);
    // The stored object, or a null value.
    static Value Get(DataKey key);
    // The stored object, taken out of the stash; a null value when none.
    static Value Pull(DataKey key);
    static void Clear();
};

} // namespace garrison
