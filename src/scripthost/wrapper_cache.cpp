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
#include <vector>

namespace garrison {
namespace {

// Cells handed back by finalizers, and every cell not yet freed (so that a cell we do not know, or one
// handed back twice, is ignored). Finalizers run on the runtime's own thread, and during a domain's unload.
struct ReleaseQueue {
    std::mutex lock;
    std::unordered_set<WrapperCell*> known;
    std::vector<WrapperCell*> queued;
};

ReleaseQueue& Queue() {
    static ReleaseQueue queue;
    return queue;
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

WrapperCell* WrapperCache::NewCell(const Value& value, const Key& key) {
    auto* cell = new WrapperCell{value, this, {key.a, key.b}};
    cells_.insert(cell);
    ReleaseQueue& queue = Queue();
    std::lock_guard lock(queue.lock);
    queue.known.insert(cell);
    return cell;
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
    auto found = entries_.find(key);
    if (found != entries_.end())
        if (MonoObject* wrapper = found->second.wrapper.Target()) return wrapper;
    HotType* wrapperClass = nullptr;
    for (const TypeInfo* t = type; t != nullptr && wrapperClass == nullptr; t = t->base)
        wrapperClass = domain_->NativeType(*t);
    if (wrapperClass == nullptr)
        throw ReflectionError(fmt::format("the contract has no class for {}", type ? type->FullName() : "a value"));
    MonoClassField* field = CellFieldOf(wrapperClass->Class());
    if (field == nullptr)
        throw ReflectionError(fmt::format("the contract class {} keeps no cell", wrapperClass->FullName()));
    MonoObject* wrapper = mono_object_new(domain_->RuntimeDomain(), wrapperClass->Class());
    WrapperCell* cell = NewCell(value, key);
    mono_field_set_value(wrapper, field, &cell);
    entries_[key] = Entry{ManagedRef(wrapper, ManagedRef::Strength::Weak), cell};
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
    auto found = entries_.find(key);
    if (found != entries_.end())
        if (MonoObject* view = found->second.wrapper.Target()) return view;
    MonoObject* view = mono_object_new(domain_->RuntimeDomain(), viewClass);
    WrapperCell* cell = NewCell(value, key);
    mono_field_set_value(view, field, &cell);
    entries_[key] = Entry{ManagedRef(view, ManagedRef::Strength::Weak), cell};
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
    std::lock_guard lock(lock_);
    WrapperCell* cell = NewCell(value, key);
    mono_field_set_value(wrapper, field, &cell);
    entries_[key] = Entry{ManagedRef(wrapper, ManagedRef::Strength::Weak), cell};
    if (previous != nullptr) {
        // The wrapper's finalizer hands back only its newest cell: free the one it held before now.
        auto old = entries_.find(Key{previous->key[0], previous->key[1]});
        if (old != entries_.end() && old->second.cell == previous) entries_.erase(old);
        cells_.erase(previous);
        {
            ReleaseQueue& queue = Queue();
            std::lock_guard queueLock(queue.lock);
            queue.known.erase(previous);
            std::erase(queue.queued, previous);
        }
        delete previous;
    }
    return cell;
}

WrapperCell* WrapperCache::CellOf(MonoObject* wrapper) const {
    if (wrapper == nullptr) return nullptr;
    MonoClassField* field = CellFieldOf(mono_object_get_class(wrapper));
    if (field == nullptr) return nullptr;
    WrapperCell* cell = nullptr;
    mono_field_get_value(wrapper, field, &cell);
    std::lock_guard lock(lock_);
    return cells_.count(cell) ? cell : nullptr;
}

size_t WrapperCache::Count() const {
    std::lock_guard lock(lock_);
    return entries_.size();
}

void WrapperCache::Release(void* cell) {
    if (cell == nullptr) return;
    auto* known = static_cast<WrapperCell*>(cell);
    ReleaseQueue& queue = Queue();
    std::lock_guard lock(queue.lock);
    if (queue.known.erase(known) == 0) return;
    queue.queued.push_back(known);
}

void WrapperCache::DrainReleased() {
    if (!ScriptRuntime::IsMainThread()) return;
    std::vector<WrapperCell*> released;
    {
        ReleaseQueue& queue = Queue();
        std::lock_guard lock(queue.lock);
        released.swap(queue.queued);
    }
    for (WrapperCell* cell : released)
        cell->cache->Forget(cell);
}

void WrapperCache::Forget(WrapperCell* cell) {
    {
        std::lock_guard lock(lock_);
        auto found = entries_.find(Key{cell->key[0], cell->key[1]});
        if (found != entries_.end() && found->second.cell == cell) entries_.erase(found);
        cells_.erase(cell);
    }
    delete cell;
}

void WrapperCache::FreeAll() {
    std::lock_guard lock(lock_);
    {
        ReleaseQueue& queue = Queue();
        std::lock_guard queueLock(queue.lock);
        for (WrapperCell* cell : cells_)
            queue.known.erase(cell);
        std::erase_if(queue.queued, [this](WrapperCell* cell) { return cell->cache == this; });
    }
    for (WrapperCell* cell : cells_)
        delete cell;
    cells_.clear();
    entries_.clear();
}

} // namespace garrison
