// The internal calls behind the contract's live collections. A live LiveList or LiveMap holds a cell whose value
// is the live view of a native list or map (a Value of kind List or Map whose holder keeps the owner alive), so
// every edit made from managed code is an edit of the native container itself. Elements cross as objects: boxed
// in the element's exact managed type, wrappers for records and engine objects. Signatures as interop.cs
// declares them (`cell` is the view's IntPtr cell, `bool` crosses as one byte).

#include "engine/reflect.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/runtime.h"
#include "scripthost/wrapper_cache.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>

namespace garrison {

namespace {

// Gives the value inside the cell by reference, so the edit reaches the container the view points
// at. The kind is checked first because callers go straight on to the list or map operations of
// the type, which fit that kind alone.
const Value& ViewOf(void* cell, Kind kind) {
    auto* c = static_cast<WrapperCell*>(cell);
    if (c == nullptr || c->value.GetKind() != kind || c->value.IsNull())
        Fail(FailureKind::NullReference,
             std::string("the ") + (kind == Kind::List ? "list" : "map") + " stands for no native one");
    return c->value;
}

// An element declared as Any has no fixed managed type, so its own value decides the box;
// otherwise the declared element type does.
MonoObject* Out(const Value& v, const TypeInfo& type) {
    if (type.kind == Kind::Any) return ToManaged(v);
    return ToManagedAs(v, type);
}

// The limit is exclusive. With three elements, reading, setting and removing pass 3 and accept 0
// to 2, while inserting passes 4 and so also accepts 3, the place after the last element.
size_t Index(int64_t index, size_t limit) {
    if (index < 0 || static_cast<uint64_t>(index) >= limit)
        throw std::out_of_range("index " + std::to_string(index) + " is out of range of a list of " +
                                std::to_string(limit));
    return static_cast<size_t>(index);
}

// ---- lists ----

int32_t ListCount(void* self) {
    return Guarded<int32_t>([&] {
        const Value& list = ViewOf(self, Kind::List);
        // The size is asked of the native container on each call and not cached, so additions and
        // removals made by native code show up at once.
        return static_cast<int32_t>(list.Type()->list->size(list.Ptr()));
    });
}

MonoObject* ListGet(void* self, int32_t index) {
    return Guarded<MonoObject*>([&] {
        const Value& list = ViewOf(self, Kind::List);
        const ListOps& ops = *list.Type()->list;
        // Checked against the present size, because the list may have shrunk since managed code
        // last asked for its count.
        size_t i = Index(index, ops.size(list.Ptr()));
        return Out(ops.get(list.Ptr(), i, list), *list.Type()->args[0]);
    });
}

void ListSet(void* self, int32_t index, MonoObject* item) {
    Guarded<void>([&] {
        const Value& list = ViewOf(self, Kind::List);
        const ListOps& ops = *list.Type()->list;
        // The index is checked before the item is converted. A failure in either step leaves the
        // list unchanged, since set runs only after both.
        size_t i = Index(index, ops.size(list.Ptr()));
        ops.set(list.Ptr(), i, ToValue(item, *list.Type()->args[0]));
    });
}

void ListInsert(void* self, int32_t index, MonoObject* item) {
    Guarded<void>([&] {
        const Value& list = ViewOf(self, Kind::List);
        const ListOps& ops = *list.Type()->list;
        size_t i = Index(index, ops.size(list.Ptr()) + 1);
        ops.insert(list.Ptr(), i, ToValue(item, *list.Type()->args[0]));
    });
}

void ListRemoveAt(void* self, int32_t index) {
    Guarded<void>([&] {
        const Value& list = ViewOf(self, Kind::List);
        const ListOps& ops = *list.Type()->list;
        ops.removeAt(list.Ptr(), Index(index, ops.size(list.Ptr())));
    });
}

void ListClear(void* self) {
    Guarded<void>([&] {
        const Value& list = ViewOf(self, Kind::List);
        list.Type()->list->clear(list.Ptr());
    });
}

// ---- maps ----

Value Key(const Value& map, MonoObject* key) {
    // Refused before conversion, so that a null or void key does not reach the native map,
    // whatever its key type.
    if (key == nullptr) throw std::invalid_argument("a map key cannot be null");
    return ToValue(key, *map.Type()->args[0]);
}

int32_t MapCount(void* self) {
    return Guarded<int32_t>([&] {
        const Value& map = ViewOf(self, Kind::Map);
        return static_cast<int32_t>(map.Type()->map->size(map.Ptr()));
    });
}

// Returns 1 and fills the slot when the key exists, else 0. A key stored with a null value still
// returns 1, so the return value and not the slot tells whether the key is there.
uint8_t MapTryGet(void* self, MonoObject* key, MonoObject** value) {
    return Guarded<uint8_t>([&]() -> uint8_t {
        // Cleared first, so the slot holds null on a missing key and also when a later step fails.
        // The slot belongs to managed code, so both stores go through the write barrier that tells
        // the collector about the new reference.
        if (value != nullptr) mono_gc_wbarrier_generic_store(value, nullptr);
        const Value& map = ViewOf(self, Kind::Map);
        const MapOps& ops = *map.Type()->map;
        Value k = Key(map, key);
        // Asked before get, so that a missing key is an ordinary 0 and get is called only for a
        // key that is present.
        if (!ops.contains(map.Ptr(), k)) return 0;
        if (value != nullptr)
            mono_gc_wbarrier_generic_store(value, Out(ops.get(map.Ptr(), k, map), *map.Type()->args[1]));
        return 1;
    });
}

void MapSet(void* self, MonoObject* key, MonoObject* item) {
    Guarded<void>([&] {
        const Value& map = ViewOf(self, Kind::Map);
        // Key and item are both converted before set is called, so a mismatch in either leaves the
        // map as it was.
        map.Type()->map->set(map.Ptr(), Key(map, key), ToValue(item, *map.Type()->args[1]));
    });
}

uint8_t MapRemove(void* self, MonoObject* key) {
    return Guarded<uint8_t>([&]() -> uint8_t {
        const Value& map = ViewOf(self, Kind::Map);
        return map.Type()->map->remove(map.Ptr(), Key(map, key)) ? 1 : 0;
    });
}

void MapClear(void* self) {
    Guarded<void>([&] {
        const Value& map = ViewOf(self, Kind::Map);
        map.Type()->map->clear(map.Ptr());
    });
}

// Returns a snapshot: the keys are gathered into a vector and then copied to a new object array.
// Managed code can therefore change the map while walking the array, but later changes do not
// appear in it. An empty map gives an empty array, not null.
MonoArray* MapKeys(void* self) {
    return Guarded<MonoArray*>([&] {
        const Value& map = ViewOf(self, Kind::Map);
        std::vector<Value> keys = map.Type()->map->keys(map.Ptr());
        // Created in the current domain, the same one in which the keys are boxed below.
        MonoArray* out = mono_array_new(mono_domain_get(), mono_get_object_class(), keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            mono_array_setref(out, i, Out(keys[i], *map.Type()->args[0]));
        return out;
    });
}

// Defines one constant per call, named after the function: ListCount gives kCallListCount, for
// "Garrison.Interop.Native::List_Count". The name must be a string literal, because it is joined
// to the prefix at compile time.
#define GARRISON_NATIVE_CALL(name, fn)                                                                                 \
    const ScriptRuntime::InternalCall GARRISON_CONCAT(kCall, fn){"Garrison.Interop.Native::" name,                     \
                                                                 reinterpret_cast<const void*>(&fn)};

// Each name has to match the managed declaration, and each function the parameters declared there.
// The cast to a plain pointer drops the signature, so the compiler cannot notice a difference.
GARRISON_NATIVE_CALL("List_Count", ListCount)
GARRISON_NATIVE_CALL("List_Get", ListGet)
GARRISON_NATIVE_CALL("List_Set", ListSet)
GARRISON_NATIVE_CALL("List_Insert", ListInsert)
GARRISON_NATIVE_CALL("List_RemoveAt", ListRemoveAt)
GARRISON_NATIVE_CALL("List_Clear", ListClear)
GARRISON_NATIVE_CALL("Map_Count", MapCount)
GARRISON_NATIVE_CALL("Map_TryGet", MapTryGet)
GARRISON_NATIVE_CALL("Map_Set", MapSet)
GARRISON_NATIVE_CALL("Map_Remove", MapRemove)
GARRISON_NATIVE_CALL("Map_Clear", MapClear)
GARRISON_NATIVE_CALL("Map_Keys", MapKeys)

#undef GARRISON_NATIVE_CALL

} // namespace

} // namespace garrison
