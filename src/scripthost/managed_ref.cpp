/*
 * Keeps a process-wide book of garbage collector handles, grouped by the generation of the domain
 * their objects live in. A generation must be opened before a ref to an object of its domain is
 * made. A ref that holds a handle is registered in its generation by address, and copying, moving
 * and destroying refs keep that set in step, so that closing the generation can free the handles
 * and zero the refs wherever they are.
 */
#include "scripthost/managed_ref.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace garrison {
namespace {

// Which generation each live runtime domain has, and the refs of every open generation. One lock guards both,
// and every handle is made, read and freed under it, so that a drop never races a read of the same handle.
struct RefBook {
    // Not recursive: a function that holds it must not call Reset or Target, nor copy or move a
    // ref, as these lock it themselves.
    std::mutex lock;
    // Keyed by address: opening a generation for a domain at a reused address replaces the earlier
    // entry.
    std::unordered_map<MonoDomain*, uint32_t> generationOf;
    struct Generation {
        bool open = true;
        std::unordered_set<ManagedRef*> refs;
    };
    std::unordered_map<uint32_t, Generation> generations;
};

RefBook& Book() {
    static RefBook book;
    return book;
}

uint32_t NewHandle(MonoObject* object, ManagedRef::Strength strength) {
    return strength == ManagedRef::Strength::Strong ? mono_gchandle_new(object, false)
                                                    : mono_gchandle_new_weakref(object, false);
}

} // namespace

void ManagedRef::OpenGeneration(MonoDomain* domain, uint32_t generation) {
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    book.generationOf[domain] = generation;
    // Indexing creates the entry, open and without refs.
    book.generations[generation];
}

void ManagedRef::CloseGeneration(uint32_t generation) {
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    auto found = book.generations.find(generation);
    if (found == book.generations.end()) return;
    for (ManagedRef* ref : found->second.refs) {
        mono_gchandle_free(ref->handle_);
        ref->handle_ = 0;
    }
    found->second.refs.clear();
    // The closed entry stays in the book: Assign finds it for objects of the domain and leaves
    // their refs without a handle, and IsInert reads it.
    found->second.open = false;
}

size_t ManagedRef::LiveCount(uint32_t generation) {
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    auto found = book.generations.find(generation);
    return found == book.generations.end() ? 0 : found->second.refs.size();
}

ManagedRef::ManagedRef(MonoObject* object, Strength strength) {
    Assign(object, strength);
}

// Expects a ref without a handle, as no earlier one is freed here.
void ManagedRef::Assign(MonoObject* object, Strength strength) {
    strength_ = strength;
    if (object == nullptr) return;
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    auto domain = book.generationOf.find(mono_object_get_domain(object));
    if (domain == book.generationOf.end()) throw std::logic_error("a managed object of an unknown domain");
    generation_ = domain->second;
    RefBook::Generation& generation = book.generations[generation_];
    if (!generation.open) return; // made while its domain is being dropped: inert from the start
    handle_ = NewHandle(object, strength);
    generation.refs.insert(this);
}

void ManagedRef::Reset() {
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    if (handle_ != 0) {
        mono_gchandle_free(handle_);
        book.generations[generation_].refs.erase(this);
        handle_ = 0;
    }
    generation_ = 0;
}

ManagedRef::ManagedRef(const ManagedRef& other) : strength_(other.strength_) {
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    // Set before the early returns, so that a copy of an inert ref is inert too.
    generation_ = other.generation_;
    if (other.handle_ == 0) return;
    // A collected weak target gives a copy without a handle that keeps the generation, so that it reads as
    // the original does.
    MonoObject* target = mono_gchandle_get_target(other.handle_);
    if (target == nullptr) return;
    handle_ = NewHandle(target, strength_);
    book.generations[generation_].refs.insert(this);
}

ManagedRef& ManagedRef::operator=(const ManagedRef& other) {
    if (this != &other) {
        // The copy takes and releases the lock before the move assignment takes it again, and the
        // old handle is freed once the new one exists.
        ManagedRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Expects this ref to hold no handle. The handle number changes hands without a runtime call; in
// the book just the registered address is replaced.
void ManagedRef::TakeFrom(ManagedRef& other) {
    RefBook& book = Book();
    generation_ = other.generation_;
    handle_ = other.handle_;
    if (handle_ != 0) {
        auto& refs = book.generations[generation_].refs;
        refs.erase(&other);
        refs.insert(this);
    }
    other.handle_ = 0;
    other.generation_ = 0;
}

ManagedRef::ManagedRef(ManagedRef&& other) noexcept : strength_(other.strength_) {
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    TakeFrom(other);
}

ManagedRef& ManagedRef::operator=(ManagedRef&& other) noexcept {
    if (this == &other) return *this;
    // Must run before the lock is taken below, as it locks the same mutex.
    Reset();
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    strength_ = other.strength_;
    TakeFrom(other);
    return *this;
}

ManagedRef::~ManagedRef() {
    Reset();
}

MonoObject* ManagedRef::Target() const {
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    return handle_ == 0 ? nullptr : mono_gchandle_get_target(handle_);
}

bool ManagedRef::IsInert() const {
    if (generation_ == 0) return false;
    RefBook& book = Book();
    std::lock_guard lock(book.lock);
    auto found = book.generations.find(generation_);
    return found == book.generations.end() || !found->second.open;
}

} // namespace garrison
