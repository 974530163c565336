#pragma once
// WrapperCache: one managed wrapper per native object or record, per domain.
//
// A key (the handle's slot and generation for engine objects; address and type for records, live lists, maps
// and callables) maps to a weak handle of the wrapper and its cell. The cache owns those handles itself, under
// its own lock, and frees them all when its domain is dropped, before the domain unloads. The cell owns the
// native Value, so a wrapper keeps its record alive as a handle keeps an engine object's memory; the wrapper's
// finalizer hands the cell back through Release, on the runtime's finalizer thread, and the main thread frees it
// once a frame, removing the cache entry only if it still names that cell (a newer wrapper may exist). A hot
// behaviour bound to its adapter is the adapter's wrapper, so the adapter crosses to managed code as the hot
// object itself.
//
// Cells live in one pool for the process, whose slots are reused but never returned: a pointer a finalizer hands
// back is checked against the pool's chunks and its slot's state rather than looked up in a set, and a stale or
// repeated release reads a slot that still exists.
//
// Engine objects cross on the main thread only (their handles are main-thread objects); records may cross on
// attached threads too.

#include "engine/value.h"
#include "scripthost/mono_types.h"

#include <cstdint>
#include <memory_resource>
#include <mutex>
#include <unordered_map>

namespace garrison {

class ScriptDomain;
class WrapperCache;

// What a wrapper's `cell` field points at (the contract's engine-object base and its native-record base each
// declare one).
struct WrapperCell {
    Value value;
    WrapperCache* cache = nullptr;
    uint64_t key[2]{};

    // The pool's book-keeping: a free slot, a cell in use, one handed back and queued, one being freed.
    enum class State : uint8_t { Free, Live, Released, Draining };
    State state = State::Free;
    WrapperCell* nextFree = nullptr;
};

class WrapperCache {
public:
    explicit WrapperCache(ScriptDomain& domain);
    ~WrapperCache(); // frees every cell still held
    WrapperCache(const WrapperCache&) = delete;
    WrapperCache& operator=(const WrapperCache&) = delete;

    // The one wrapper of `nativeValue` (engine object, record, list, map or callable), made when it has none: an
    // object of the most derived contract class, its constructor not run. Null for a null or destroyed-and-
    // reclaimed value. Throws ReflectionError for a value that has no wrapper (scalars, texts, value types)
    // and when the contract has no class for the value's type or its bases.
    MonoObject* WrapperOf(const Value& nativeValue);
    // The one live view of a native list or map (`nativeValue`), an object of `viewClass` (the LiveList or
    // LiveMap of its element types), made when it has none.
    MonoObject* ViewOf(const Value& nativeValue, MonoClass* viewClass);
    // Makes `wrapper` (an object of a contract class, or a hot object deriving from one) the one wrapper of
    // `nativeValue` from now on and gives it a new cell, which it returns.
    WrapperCell* Bind(MonoObject* wrapper, const Value& nativeValue);
    // The cell of a wrapper of this domain; null for an object that is no wrapper or has no cell.
    WrapperCell* CellOf(MonoObject* wrapper) const;
    // Live entries (for tests and statistics).
    size_t Count() const;

    // From the contract's finalizer, on any thread: queues `cell` for freeing. Cells it does not know are
    // ignored.
    static void Release(void* cell);
    // Main thread: frees the queued cells of every cache. Runs once a frame by itself.
    static void DrainReleased();

private:
    friend class ScriptDomain;
    struct Key {
        uint64_t a, b;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return k.a * 0x9E3779B97F4A7C15ull ^ k.b; }
    };
    struct Entry {
        uint32_t wrapper; // a weak handle; 0 once the domain is dropped
        WrapperCell* cell;
    };
    // Entries come and go with every short-lived record, made on whichever thread hands it over and dropped on
    // the main thread: their nodes are kept for reuse under lock_ rather than going back to the heap.
    using Entries = std::pmr::unordered_map<Key, Entry, KeyHash>;
    // The contract class a native type's wrappers are made of, and its cell field.
    struct WrapperClass {
        MonoClassField* field;
        MonoVTable* table; // the class's table in this domain, which makes objects without a look-up
    };
    static bool KeyOf(const Value& value, Key& key);
    // The cell field of `klass`: engine-object wrappers and record wrappers have bases of their own; null for
    // a class deriving from neither.
    MonoClassField* CellFieldOf(MonoClass* klass) const;
    void FindCellBases();                                     // once the contract's types are listed
    const WrapperClass& WrapperClassOf(const TypeInfo* type); // under lock_
    WrapperCell* NewCell(const Value& value, const Key& key);
    // Under lock_: makes `wrapper` the one of `key`, holding `cell`; `found` is the key's entry or the end.
    void Register(const Key& key, Entries::iterator found, MonoObject* wrapper, WrapperCell* cell);
    // Under lock_: the live wrapper of an entry; null once it has been collected or the domain dropped.
    static MonoObject* Target(const Entry& entry);
    void Erase(Entries::iterator entry);       // under lock_, freeing its handle
    void DropEntries();                        // under lock_: every entry goes, its handle freed
    void ForgetEntry(const WrapperCell* cell); // the cell came back: drop its entry if it still names it; under lock_
    void CloseHandles();                       // the domain is being dropped: free every handle, make no more
    void FreeAll();                            // the domain is gone: free every cell

    ScriptDomain* domain_;
    mutable std::mutex lock_;
    std::pmr::unsynchronized_pool_resource nodes_; // under lock_
    Entries entries_{&nodes_};
    bool closed_ = false;                                       // under lock_: CloseHandles ran
    std::unordered_map<const TypeInfo*, WrapperClass> classes_; // found so far
    struct CellBase {
        MonoClass* klass = nullptr;
        MonoClassField* field = nullptr;
    };
    CellBase bases_[2];
};

} // namespace garrison
