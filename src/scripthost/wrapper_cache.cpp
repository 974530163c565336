#include "scripthost/wrapper_cache.h"

#include "engine/engine.h"
#include "engine/reflect.h"
#include "scripthost/hot_type.h"
#include "scripthost/runtime.h"
#include "scripthost/script_domain.h"

#include <fmt/format.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace garrison {
namespace {

// Every cell of every cache, and the cells handed back by finalizers. Finalizers run on the runtime's own
// thread, and during a domain's unload. Slots are made a chunk at a time and kept for the process, so that
// telling a cell of ours from any other pointer is a search among the chunks, and so that a released or
// repeated pointer always reads a slot whose state says what it is.
//
// Free slots are kept in batches of up to kBatch, linked through their nextFree. A cache takes a whole batch into
// its reserve under the lock and then makes that many cells without it; freed cells come back a batch at a time
// under one hold of the lock.
class CellPool {
public:
    static constexpr size_t kChunk = 1024;
    static constexpr size_t kBatch = 64;

    std::mutex lock;
    std::vector<WrapperCell*> released; // under lock: handed back, for the main thread to free

    // Under lock: a batch of free slots, taken out of the pool.
    WrapperCell* TakeBatch() {
        if (batches_.empty()) Grow();
        WrapperCell* batch = batches_.back();
        batches_.pop_back();
        return batch;
    }
    // Under lock: free slots linked through nextFree, back to the pool as one batch.
    void PutBatch(WrapperCell* batch) { batches_.push_back(batch); }
    // Under lock: whether `pointer` is the start of one of the pool's slots.
    bool Owns(const void* pointer) const {
        auto address = reinterpret_cast<uintptr_t>(pointer);
        auto after = std::upper_bound(starts_.begin(), starts_.end(), address);
        if (after == starts_.begin()) return false;
        uintptr_t offset = address - *std::prev(after);
        return offset < kChunk * sizeof(WrapperCell) && offset % sizeof(WrapperCell) == 0;
    }
    // Under lock: calls `visit` with every slot that is not free.
    template <typename Visit>
    void ForEachInUse(Visit&& visit) {
        for (const std::unique_ptr<WrapperCell[]>& chunk : chunks_)
            for (size_t i = 0; i < kChunk; ++i)
                if (chunk[i].state != WrapperCell::State::Free) visit(&chunk[i]);
    }

private:
    void Grow() {
        chunks_.push_back(std::make_unique<WrapperCell[]>(kChunk));
        WrapperCell* chunk = chunks_.back().get();
        starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), reinterpret_cast<uintptr_t>(chunk)),
                       reinterpret_cast<uintptr_t>(chunk));
        for (size_t first = 0; first < kChunk; first += kBatch) {
            for (size_t i = first; i + 1 < first + kBatch; ++i)
                chunk[i].nextFree = &chunk[i + 1];
            PutBatch(&chunk[first]);
        }
    }

    std::vector<std::unique_ptr<WrapperCell[]>> chunks_;
    std::vector<uintptr_t> starts_; // the chunks' addresses, sorted
    std::vector<WrapperCell*> batches_;
};
static_assert(CellPool::kChunk % CellPool::kBatch == 0);

CellPool& Pool() {
    // Never destroyed: cells still held at exit keep values that must not be released after the engine is gone.
    static CellPool& pool = *new CellPool;
    return pool;
}

// Fetches a free slot's lines ahead of its use: it was last written by the thread that freed it.
void Prefetch(const WrapperCell* cell) {
    constexpr uintptr_t kLine = 64;
    const uintptr_t end = reinterpret_cast<uintptr_t>(cell + 1);
    for (uintptr_t line = reinterpret_cast<uintptr_t>(cell) & ~(kLine - 1); line < end; line += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
}

// The drain's run of entries under one hold of a cache's lock, and how long a thread that finds the lock taken
// spins before it sleeps: a few microseconds, about as long as a run takes.
constexpr size_t kDrainRun = 16;
constexpr int kLockSpins = 200;

void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Clears the cells' values (outside every lock: a value's release may run any destructor), then gives their
// slots back, a batch at a time under one hold of the lock.
void FreeCells(std::span<WrapperCell* const> cells) {
    if (cells.empty()) return;
    std::vector<WrapperCell*> batches;
    for (size_t i = 0; i < cells.size(); ++i) {
        WrapperCell* cell = cells[i];
        cell->value = Value();
        cell->nextFree = i % CellPool::kBatch == 0 ? nullptr : cells[i - 1];
        cell->state.store(WrapperCell::State::Free, std::memory_order_release);
        if (i % CellPool::kBatch == CellPool::kBatch - 1 || i + 1 == cells.size()) batches.push_back(cell);
    }
    CellPool& pool = Pool();
    std::lock_guard lock(pool.lock);
    for (WrapperCell* batch : batches)
        pool.PutBatch(batch);
}

void ReleaseCall(void* cell) noexcept {
    WrapperCache::Release(cell);
}

const ScriptRuntime::InternalCall kRelease{"Garrison.Interop.Native::Release",
                                           reinterpret_cast<const void*>(&ReleaseCall)};
[[maybe_unused]] const bool kDrainHook =
    (Engine::AddHook(FramePhase::Idle, [] { WrapperCache::DrainReleased(); }), true);

} // namespace

WrapperCache::WrapperCache(ScriptDomain& domain) : domain_(&domain) {}

WrapperCache::~WrapperCache() {
    FreeAll();
}

void WrapperCache::Lock::lock() {
    for (int spin = 0; spin < kLockSpins; ++spin) {
        if (mutex_.try_lock()) return;
        SpinPause();
    }
    mutex_.lock();
}

// Room for the entries of a chunk of cells before the table first grows.
WrapperCache::Entries::Entries() : slots_(2 * CellPool::kChunk), shift_(64 - std::countr_zero(slots_.size())) {}

size_t WrapperCache::Entries::Home(const Key& key) const {
    // The high bits of a multiplicative hash: records' addresses differ mostly in their middle bits.
    return ((key.a ^ key.b * 0xC2B2AE3D27D4EB4Full) * 0x9E3779B97F4A7C15ull) >> shift_;
}

WrapperCache::Entry* WrapperCache::Entries::Find(const Key& key) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        Entry& entry = slots_[i];
        if (entry.cell == nullptr) return nullptr;
        if (entry.key == key) return &entry;
    }
}

WrapperCache::Entry& WrapperCache::Entries::Add(const Key& key) {
    if (Entry* found = Find(key)) return *found;
    if (2 * (size_ + 1) > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t i = Home(key);
    while (slots_[i].cell != nullptr)
        i = (i + 1) & mask;
    ++size_;
    slots_[i] = Entry{key};
    return slots_[i];
}

void WrapperCache::Entries::Erase(Entry& entry) {
    // Each entry after the freed slot, up to the next free one, moves into it unless that would put it before its
    // home, so that every entry stays reachable from its home without a gap.
    const size_t mask = slots_.size() - 1;
    size_t hole = static_cast<size_t>(&entry - slots_.data());
    for (size_t i = (hole + 1) & mask; slots_[i].cell != nullptr; i = (i + 1) & mask) {
        const size_t home = Home(slots_[i].key);
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            slots_[hole] = slots_[i];
            hole = i;
        }
    }
    slots_[hole] = Entry{};
    --size_;
}

void WrapperCache::Entries::Clear() {
    std::fill(slots_.begin(), slots_.end(), Entry{});
    size_ = 0;
}

void WrapperCache::Entries::Grow() {
    const std::vector<Entry> before = std::exchange(slots_, std::vector<Entry>(slots_.size() * 2));
    shift_ = 64 - std::countr_zero(slots_.size());
    size_ = 0;
    for (const Entry& entry : before)
        if (entry.cell != nullptr) Add(entry.key) = entry;
}

bool WrapperCache::KeyOf(const Value& value, Key& key) {
    switch (value.GetKind()) {
    case Kind::Object: {
        const Handle<Object>& handle = value.ObjectHandle();
        key = {uint64_t{handle.Slot()} << 32 | handle.GenerationNumber(), 0};
        return true;
    }
    case Kind::Record:
    case Kind::List:
    case Kind::Map:
        key = {reinterpret_cast<uint64_t>(value.Ptr()), reinterpret_cast<uint64_t>(value.Type())};
        return true;
    case Kind::Function:
        key = {reinterpret_cast<uint64_t>(value.Holder().get()), reinterpret_cast<uint64_t>(value.Type())};
        return true;
    default:
        return false;
    }
}

void WrapperCache::FindCellBases() {
    HotType* object = domain_->EngineObjectType();
    HotType* record = domain_->FindType("Garrison.NativeRecord");
    int i = 0;
    for (HotType* base : {object, record}) {
        if (base == nullptr) continue;
        if (MonoClassField* field = mono_class_get_field_from_name(base->Class(), "cell"))
            bases_[i++] = CellBase{base->Class(), field};
    }
}

MonoClassField* WrapperCache::CellFieldOf(MonoClass* klass) const {
    if (klass == nullptr) return nullptr;
    for (const CellBase& base : bases_)
        if (base.klass != nullptr && mono_class_is_subclass_of(klass, base.klass, false)) return base.field;
    return nullptr;
}

const WrapperCache::WrapperClass& WrapperCache::WrapperClassOf(const TypeInfo* type) {
    auto known = classes_.find(type);
    if (known != classes_.end()) return known->second;
    HotType* wrapperClass = nullptr;
    for (const TypeInfo* t = type; t != nullptr && wrapperClass == nullptr; t = t->base)
        wrapperClass = domain_->NativeType(*t);
    if (wrapperClass == nullptr)
        throw ReflectionError(fmt::format("the contract has no class for {}", type ? type->FullName() : "a value"));
    MonoClassField* field = CellFieldOf(wrapperClass->Class());
    if (field == nullptr)
        throw ReflectionError(fmt::format("the contract class {} keeps no cell", wrapperClass->FullName()));
    MonoVTable* table = mono_class_vtable(domain_->RuntimeDomain(), wrapperClass->Class());
    if (table == nullptr)
        throw ReflectionError(fmt::format("the contract class {} cannot be made", wrapperClass->FullName()));
    return classes_.try_emplace(type, WrapperClass{field, table}).first->second;
}

WrapperCell* WrapperCache::NewCell(const Value& value, const Key& key) {
    if (reserve_ == nullptr) {
        CellPool& pool = Pool();
        std::lock_guard lock(pool.lock);
        reserve_ = pool.TakeBatch();
    }
    WrapperCell* cell = reserve_;
    reserve_ = cell->nextFree;
    if (reserve_ != nullptr) Prefetch(reserve_);
    cell->nextFree = nullptr;
    cell->cache = this;
    // Published with its cache, for the pool's readers under its lock.
    cell->state.store(WrapperCell::State::Live, std::memory_order_release);
    // Nobody else reaches a live cell before its wrapper does.
    cell->value = value;
    cell->key[0] = key.a;
    cell->key[1] = key.b;
    return cell;
}

void WrapperCache::Register(const Key& key, MonoObject* wrapper, WrapperCell* cell) {
    Entry& entry = entries_.Add(key);
    if (entry.wrapper != 0) mono_gchandle_free(entry.wrapper);
    // A wrapper made while the domain is being dropped gets no handle: its domain frees them all as it unloads,
    // so none may be left to free later.
    entry.wrapper = closed_ ? 0 : mono_gchandle_new_weakref(wrapper, false);
    entry.cell = cell;
}

MonoObject* WrapperCache::LiveWrapper(const Key& key) {
    const Entry* entry = entries_.Find(key);
    if (entry == nullptr || entry->wrapper == 0) return nullptr;
    return mono_gchandle_get_target(entry->wrapper);
}

MonoObject* WrapperCache::WrapperOf(const Value& value) {
    if (value.IsVoid() || value.IsNull()) return nullptr;
    Key key{};
    if (!KeyOf(value, key)) throw ReflectionError(fmt::format("{} has no managed wrapper", value.Describe()));
    const TypeInfo* type = value.Type();
    if (value.GetKind() == Kind::Object) {
        if (!ScriptRuntime::IsMainThread())
            throw ReflectionError("engine objects cross to managed code on the main thread only");
        Object* object = value.AsObject();
        if (object == nullptr) return nullptr; // reclaimed
        type = &object->Type();
    }
    if (domain_->IsDropped()) throw DomainDropped("the script domain was dropped");
    std::lock_guard lock(lock_);
    if (MonoObject* wrapper = LiveWrapper(key)) return wrapper;
    const WrapperClass& wrapperClass = WrapperClassOf(type);
    MonoObject* wrapper = mono_object_new_specific(wrapperClass.table);
    WrapperCell* cell = NewCell(value, key);
    mono_field_set_value(wrapper, wrapperClass.field, &cell);
    Register(key, wrapper, cell);
    return wrapper;
}

MonoObject* WrapperCache::ViewOf(const Value& value, MonoClass* viewClass) {
    Key key{};
    if (!KeyOf(value, key) || (value.GetKind() != Kind::List && value.GetKind() != Kind::Map))
        throw ReflectionError(fmt::format("{} is no live collection", value.Describe()));
    if (domain_->IsDropped()) throw DomainDropped("the script domain was dropped");
    MonoClassField* field = CellFieldOf(viewClass);
    if (field == nullptr) throw ReflectionError("the contract's live collections keep no cell");
    std::lock_guard lock(lock_);
    if (MonoObject* view = LiveWrapper(key)) return view;
    MonoObject* view = mono_object_new(domain_->RuntimeDomain(), viewClass);
    WrapperCell* cell = NewCell(value, key);
    mono_field_set_value(view, field, &cell);
    Register(key, view, cell);
    return view;
}

WrapperCell* WrapperCache::Bind(MonoObject* wrapper, const Value& value) {
    if (wrapper == nullptr) throw ReflectionError("a null wrapper");
    Key key{};
    if (!KeyOf(value, key)) throw ReflectionError(fmt::format("{} has no managed wrapper", value.Describe()));
    if (value.GetKind() == Kind::Object && !ScriptRuntime::IsMainThread())
        throw ReflectionError("engine objects cross to managed code on the main thread only");
    if (domain_->IsDropped()) throw DomainDropped("the script domain was dropped");
    MonoClassField* field = CellFieldOf(mono_object_get_class(wrapper));
    if (field == nullptr)
        throw ReflectionError("only objects of the contract's wrapper classes can stand for native ones");
    WrapperCell* previous = CellOf(wrapper);
    WrapperCell* cell = nullptr;
    {
        std::lock_guard lock(lock_);
        cell = NewCell(value, key);
        mono_field_set_value(wrapper, field, &cell);
        Register(key, wrapper, cell);
        if (previous == nullptr) return cell;
        // The wrapper's finalizer hands back only its newest cell: free the one it held before now.
        if (const uint32_t handle = ForgetEntry(previous)) mono_gchandle_free(handle);
        CellPool& pool = Pool();
        std::lock_guard poolLock(pool.lock);
        if (previous->state == WrapperCell::State::Draining) return cell; // the drain under way frees it
        if (previous->state == WrapperCell::State::Released) std::erase(pool.released, previous);
        previous->state = WrapperCell::State::Draining;
    }
    FreeCells({&previous, 1});
    return cell;
}

WrapperCell* WrapperCache::CellOf(MonoObject* wrapper) const {
    if (wrapper == nullptr) return nullptr;
    MonoClassField* field = CellFieldOf(mono_object_get_class(wrapper));
    if (field == nullptr) return nullptr;
    WrapperCell* cell = nullptr;
    mono_field_get_value(wrapper, field, &cell);
    if (cell == nullptr) return nullptr;
    CellPool& pool = Pool();
    std::lock_guard lock(pool.lock);
    if (!pool.Owns(cell)) return nullptr;
    const WrapperCell::State state = cell->state;
    bool ours = state != WrapperCell::State::Free && state != WrapperCell::State::Draining && cell->cache == this;
    return ours ? cell : nullptr;
}

size_t WrapperCache::Count() const {
    std::lock_guard lock(lock_);
    return entries_.Size();
}

void WrapperCache::Release(void* pointer) {
    if (pointer == nullptr) return;
    CellPool& pool = Pool();
    std::lock_guard lock(pool.lock);
    if (!pool.Owns(pointer)) return;
    auto* cell = static_cast<WrapperCell*>(pointer);
    if (cell->state != WrapperCell::State::Live) return; // free, or handed back already
    cell->state = WrapperCell::State::Released;
    pool.released.push_back(cell);
}

void WrapperCache::DrainReleased() {
    if (!ScriptRuntime::IsMainThread()) return;
    std::vector<WrapperCell*> batch;
    {
        CellPool& pool = Pool();
        std::lock_guard lock(pool.lock);
        batch.swap(pool.released);
        for (WrapperCell* cell : batch)
            cell->state = WrapperCell::State::Draining;
    }
    // Each cache's entries are dropped under one hold of its lock for a short run of its cells, so that a socket
    // thread handing records over meanwhile waits for a run, not for the whole batch; their handles are freed
    // after each run.
    std::vector<uint32_t> handles;
    for (size_t i = 0; i < batch.size();) {
        {
            WrapperCache* cache = batch[i]->cache;
            std::lock_guard lock(cache->lock_);
            for (const size_t end = std::min(batch.size(), i + kDrainRun); i < end && batch[i]->cache == cache; ++i)
                if (const uint32_t handle = cache->ForgetEntry(batch[i])) handles.push_back(handle);
        }
        for (const uint32_t handle : handles)
            mono_gchandle_free(handle);
        handles.clear();
    }
    FreeCells(batch);
}

uint32_t WrapperCache::ForgetEntry(const WrapperCell* cell) {
    Entry* found = entries_.Find(Key{cell->key[0], cell->key[1]});
    if (found == nullptr || found->cell != cell) return 0;
    const uint32_t handle = found->wrapper;
    entries_.Erase(*found);
    return handle;
}

void WrapperCache::DropEntries() {
    entries_.ForEach([](const Entry& entry) {
        if (entry.wrapper != 0) mono_gchandle_free(entry.wrapper);
    });
    entries_.Clear();
}

void WrapperCache::CloseHandles() {
    std::lock_guard lock(lock_);
    if (closed_) return;
    closed_ = true;
    DropEntries();
}

void WrapperCache::FreeAll() {
    std::vector<WrapperCell*> mine;
    {
        std::lock_guard lock(lock_);
        CellPool& pool = Pool();
        std::lock_guard poolLock(pool.lock);
        std::erase_if(pool.released, [this](WrapperCell* cell) { return cell->cache == this; });
        if (reserve_ != nullptr) pool.PutBatch(std::exchange(reserve_, nullptr));
        pool.ForEachInUse([&](WrapperCell* cell) {
            if (cell->cache != this || cell->state == WrapperCell::State::Draining) return;
            cell->state = WrapperCell::State::Draining;
            mine.push_back(cell);
        });
        // Handles are freed only while the domain still exists; once it has unloaded, the runtime has freed
        // them with it and may have given their numbers to others. CloseHandles ran before the unload, and no
        // entry made since holds a handle.
        DropEntries();
    }
    FreeCells(mine);
}

} // namespace garrison
