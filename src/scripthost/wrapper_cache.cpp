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
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace garrison {
namespace {

// Every cell of every cache, and the cells handed back by finalizers. Finalizers run on the runtime's own
// thread, and during a domain's unload. Slots are made a chunk at a time and kept for the process, so that
// telling a cell of ours from any other pointer is a search among the chunks, and so that a released or
// repeated pointer always reads a slot whose state says what it is.
class CellPool {
public:
    static constexpr size_t kChunk = 1024;

    std::mutex lock;
    std::vector<WrapperCell*> released; // handed back, for the main thread to free

    // Under lock: a free slot, made live.
    WrapperCell* Take() {
        if (free_ == nullptr) Grow();
        WrapperCell* cell = free_;
        free_ = cell->nextFree;
        cell->nextFree = nullptr;
        cell->state = WrapperCell::State::Live;
        return cell;
    }
    // Under lock: `cell` (its value already cleared) back to the free slots.
    void Put(WrapperCell* cell) {
        cell->state = WrapperCell::State::Free;
        cell->cache = nullptr;
        cell->nextFree = free_;
        free_ = cell;
    }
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
        for (size_t i = kChunk; i-- > 0;)
            Put(&chunk[i]);
    }

    std::vector<std::unique_ptr<WrapperCell[]>> chunks_;
    std::vector<uintptr_t> starts_; // the chunks' addresses, sorted
    WrapperCell* free_ = nullptr;
};

CellPool& Pool() {
    // Never destroyed: cells still held at exit keep values that must not be released after the engine is gone.
    static CellPool& pool = *new CellPool;
    return pool;
}

// Clears the cells' values (outside every lock: a value's release may run any destructor), then gives their
// slots back under one lock.
void FreeCells(std::span<WrapperCell* const> cells) {
    if (cells.empty()) return;
    for (WrapperCell* cell : cells)
        cell->value = Value();
    CellPool& pool = Pool();
    std::lock_guard lock(pool.lock);
    for (WrapperCell* cell : cells)
        pool.Put(cell);
}

void ReleaseCall(void* cell) noexcept {
    WrapperCache::Release(cell);
}

const ScriptRuntime::InternalCall kRelease{"Garrison.Interop.Native::Release",
                                           reinterpret_cast<const void*>(&ReleaseCall)};
[[maybe_unused]] const bool kDrainHook =
    (Engine::AddHook(FramePhase::Idle, [] { WrapperCache::DrainReleased(); }), true);

} // namespace

WrapperCache::WrapperCache(ScriptDomain& domain) : domain_(&domain) {
    entries_.reserve(CellPool::kChunk);
}

WrapperCache::~WrapperCache() {
    FreeAll();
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
    CellPool& pool = Pool();
    WrapperCell* cell = nullptr;
    {
        std::lock_guard lock(pool.lock);
        cell = pool.Take();
        cell->cache = this;
    }
    // Nobody else reaches a live cell before its wrapper does.
    cell->value = value;
    cell->key[0] = key.a;
    cell->key[1] = key.b;
    return cell;
}

void WrapperCache::Register(const Key& key, Entries::iterator found, MonoObject* wrapper, WrapperCell* cell) {
    // A wrapper made while the domain is being dropped gets no handle: its domain frees them all as it unloads,
    // so none may be left to free later.
    const uint32_t handle = closed_ ? 0 : mono_gchandle_new_weakref(wrapper, false);
    if (found != entries_.end()) {
        if (found->second.wrapper != 0) mono_gchandle_free(found->second.wrapper);
        found->second = Entry{handle, cell};
        return;
    }
    entries_.try_emplace(key, Entry{handle, cell});
}

MonoObject* WrapperCache::Target(const Entry& entry) {
    return entry.wrapper == 0 ? nullptr : mono_gchandle_get_target(entry.wrapper);
}

void WrapperCache::Erase(Entries::iterator entry) {
    if (entry->second.wrapper != 0) mono_gchandle_free(entry->second.wrapper);
    entries_.erase(entry);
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
    // One probe finds the entry or makes its place: most records cross once, so most probes make one.
    auto [found, made] = entries_.try_emplace(key, Entry{0, nullptr});
    if (!made)
        if (MonoObject* wrapper = Target(found->second)) return wrapper;
    try {
        const WrapperClass& wrapperClass = WrapperClassOf(type);
        MonoObject* wrapper = mono_object_new_specific(wrapperClass.table);
        WrapperCell* cell = NewCell(value, key);
        mono_field_set_value(wrapper, wrapperClass.field, &cell);
        Register(key, found, wrapper, cell);
        return wrapper;
    } catch (...) {
        if (made) entries_.erase(found);
        throw;
    }
}

MonoObject* WrapperCache::ViewOf(const Value& value, MonoClass* viewClass) {
    Key key{};
    if (!KeyOf(value, key) || (value.GetKind() != Kind::List && value.GetKind() != Kind::Map))
        throw ReflectionError(fmt::format("{} is no live collection", value.Describe()));
    if (domain_->IsDropped()) throw DomainDropped("the script domain was dropped");
    MonoClassField* field = CellFieldOf(viewClass);
    if (field == nullptr) throw ReflectionError("the contract's live collections keep no cell");
    std::lock_guard lock(lock_);
    auto found = entries_.find(key);
    if (found != entries_.end())
        if (MonoObject* view = Target(found->second)) return view;
    MonoObject* view = mono_object_new(domain_->RuntimeDomain(), viewClass);
    WrapperCell* cell = NewCell(value, key);
    mono_field_set_value(view, field, &cell);
    Register(key, found, view, cell);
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
        Register(key, entries_.find(key), wrapper, cell);
        if (previous == nullptr) return cell;
        // The wrapper's finalizer hands back only its newest cell: free the one it held before now.
        ForgetEntry(previous);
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
    bool ours = pool.Owns(cell) && cell->state != WrapperCell::State::Free &&
                cell->state != WrapperCell::State::Draining && cell->cache == this;
    return ours ? cell : nullptr;
}

size_t WrapperCache::Count() const {
    std::lock_guard lock(lock_);
    return entries_.size();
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
    // thread handing records over meanwhile waits for a run, not for the whole batch.
    constexpr size_t kRun = 64;
    for (size_t i = 0; i < batch.size();) {
        WrapperCache* cache = batch[i]->cache;
        std::lock_guard lock(cache->lock_);
        for (const size_t end = std::min(batch.size(), i + kRun); i < end && batch[i]->cache == cache; ++i)
            cache->ForgetEntry(batch[i]);
    }
    FreeCells(batch);
}

void WrapperCache::ForgetEntry(const WrapperCell* cell) {
    auto found = entries_.find(Key{cell->key[0], cell->key[1]});
    if (found != entries_.end() && found->second.cell == cell) Erase(found);
}

void WrapperCache::DropEntries() {
    for (auto& [key, entry] : entries_)
        if (entry.wrapper != 0) mono_gchandle_free(entry.wrapper);
    entries_.clear();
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
