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
// repeated release reads a slot that still exists. Each cache keeps a small reserve of free slots, so that a
// socket thread handing one record after another over takes the pool's lock once a batch, not once a record,
// while the finalizer hands cells back under it.
//
// Engine objects cross on the main thread only (their handles are main-thread objects); records may cross on
// attached threads too.

#include "engine/value.h"
#include "scripthost/mono_types.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace garrison {

class ScriptDomain;
class WrapperCache;

// What a wrapper's `cell` field points at (the contract's engine-object base and its native-record base each
// declare one).
struct WrapperCell {
    Value value;
    WrapperCache* cache = nullptr;
    uint64_t key[2]{};

    // The pool's book-keeping: a free slot, a cell in use, one handed back and queued, one being freed. A slot
    // leaves Free in a cache's reserve and comes back to it as it is freed, both outside the pool's lock; every
    // other change is made under that lock.
    enum class State : uint8_t { Free, Live, Released, Draining };
    std::atomic<State> state = State::Free;
    WrapperCell* nextFree = nullptr; // a free slot's successor in its batch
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
    struct Entry {
        Key key;
        uint32_t wrapper = 0;        // a weak handle; 0 once the domain is dropped
        WrapperCell* cell = nullptr; // null in a free slot of the table
    };
    // Entries come and go with every short-lived record, made on whichever thread hands it over and dropped on
    // the main thread. They sit in an open-addressed table with linear probing, so that a new record's entry
    // takes no allocation and one probe, and dropping one moves back the few that follow it. At most half of the
    // slots are taken.
    class Entries {
    public:
        Entries();
        Entry* Find(const Key& key);
        // The entry of `key`; a new one without a cell when there is none, which the caller fills at once.
        Entry& Add(const Key& key);
        void Erase(Entry& entry);
        void Clear();
        size_t Size() const { return size_; }
        template <typename Visit>
        void ForEach(Visit&& visit) {
            for (Entry& entry : slots_)
                if (entry.cell != nullptr) visit(entry);
        }

    private:
        size_t Home(const Key& key) const;
        void Grow();

        std::vector<Entry> slots_; // a power of two of them
        size_t size_ = 0;
        int shift_ = 0; // 64 less the power
    };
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
    WrapperCell* NewCell(const Value& value, const Key& key); // under lock_
    // Under lock_: makes `wrapper` the one of `key`, holding `cell`.
    void Register(const Key& key, MonoObject* wrapper, WrapperCell* cell);
    // Under lock_: the live wrapper of `key`; null when it has none, it has been collected or the domain dropped.
    MonoObject* LiveWrapper(const Key& key);
    void DropEntries(); // under lock_: every entry goes, its handle freed
    // Under lock_: the cell came back, so its entry goes if it still names it. Returns the entry's handle (0 for
    // none), for the caller to free once it has let go of the lock.
    uint32_t ForgetEntry(const WrapperCell* cell);
    void CloseHandles(); // the domain is being dropped: free every handle, make no more
    void FreeAll();      // the domain is gone: free every cell

    // The cache's lock. Threads handing values over hold it for one wrapper at a time, and the main thread's drain
    // for short runs of entries: a thread that finds it taken spins for about as long as such a run before it
    // sleeps, since going to sleep and being woken cost a socket thread far more than the wait.
    class Lock {
    public:
        void lock();
        bool try_lock() { return mutex_.try_lock(); }
        void unlock() { mutex_.unlock(); }

    private:
        std::mutex mutex_;
    };

    ScriptDomain* domain_;
    mutable Lock lock_;
    Entries entries_;                // under lock_
    WrapperCell* reserve_ = nullptr; // under lock_: free slots taken from the pool a batch at a time
    bool closed_ = false;            // under lock_: CloseHandles ran
    std::unordered_map<const TypeInfo*, WrapperClass> classes_; // found so far
    struct CellBase {
        MonoClass* klass = nullptr;
        MonoClassField* field = nullptr;
    };
    CellBase bases_[2];
};

} // namespace garrison
