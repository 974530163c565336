#include "engine/handle.h"

#include "engine/object.h"

namespace garrison {

namespace {
// The table outlives every static object that holds a handle, so none of them is ever destroyed.
std::vector<uint32_t>& FreeSlots() {
    static auto* free = new std::vector<uint32_t>();
    return *free;
}
std::vector<uint32_t>& ReclaimQueue() {
    static auto* queue = new std::vector<uint32_t>();
    return *queue;
}
} // namespace

std::vector<HandleTable::Slot>& HandleTable::slots() {
    // Slot 0 stands for null and is never handed out.
    static auto* table = new std::vector<Slot>(1);
    return *table;
}

uint32_t HandleTable::Acquire(Object* object) {
    std::vector<Slot>& table = slots();
    uint32_t index;
    if (!FreeSlots().empty()) {
        index = FreeSlots().back();
        FreeSlots().pop_back();
    } else {
        index = static_cast<uint32_t>(table.size());
        table.emplace_back();
    }
    Slot& s = table[index];
    s.object = object;
    s.count = 0;
    s.alive = true;
    s.queued = false;
    return index;
}

void HandleTable::MarkDestroyed(uint32_t slot) {
    Slot& s = slots()[slot];
    if (!s.alive) return;
    s.alive = false;
    if (s.count == 0) QueueReclaim(slot);
}

void HandleTable::QueueReclaim(uint32_t slot) {
    Slot& s = slots()[slot];
    if (s.queued) return;
    s.queued = true;
    ReclaimQueue().push_back(slot);
}

void HandleTable::SetOwner(uint32_t slot, uint32_t owner) {
    Slot& s = slots()[slot];
    if (s.owner == owner) return;
    if (s.owner != 0) slots()[s.owner].count -= s.count;
    s.owner = owner;
    if (owner != 0) slots()[owner].count += s.count;
}

void HandleTable::Free(uint32_t slot, const Object* expected) {
    Slot& s = slots()[slot];
    if (s.object != expected || expected == nullptr) return;
    s.object = nullptr;
    s.count = 0;
    s.queued = false;
    s.alive = false;
    s.owner = 0;
    ++s.generation;
    FreeSlots().push_back(slot);
}

void HandleTable::Reclaim(uint32_t slot) {
    Object* object = slots()[slot].object;
    Free(slot, object);
    delete object; // its own handles see a new generation and leave the table alone
}

void HandleTable::ReclaimUnreferenced() {
    // Deleting an object drops the handles it holds, which can queue more slots: loop until none is left.
    while (!ReclaimQueue().empty()) {
        std::vector<uint32_t> batch;
        batch.swap(ReclaimQueue());
        for (uint32_t slot : batch) {
            Slot& s = slots()[slot];
            s.queued = false;
            if (s.object == nullptr || s.alive || s.count != 0) continue;
            // The components of a destroyed object go with it: the object still needs its transform.
            if (s.owner != 0 && !slots()[s.owner].alive) continue;
            Reclaim(slot);
        }
    }
}

void HandleTable::ReclaimAllDestroyed() {
    std::vector<Slot>& table = slots();
    std::vector<Object*> doomed;
    std::vector<uint32_t> owned;
    for (uint32_t i = 1; i < table.size(); ++i) {
        Slot& s = table[i];
        if (s.object == nullptr || s.alive) continue;
        if (s.owner != 0 && !table[s.owner].alive) continue; // goes with its dead owner
        doomed.push_back(s.object);
    }
    // Every slot is freed before any delete, so handles between doomed objects are inert.
    for (Object* object : doomed) {
        owned.clear();
        object->CollectOwnedSlots(owned);
        for (uint32_t slot : owned) Free(slot, table[slot].object);
        Free(object->slot_, object);
    }
    for (Object* object : doomed) delete object;
    ReclaimUnreferenced();
}

size_t HandleTable::LiveSlotCount() {
    size_t n = 0;
    for (const Slot& s : slots())
        if (s.object != nullptr) ++n;
    return n;
}

void ThrowBadHandle(const char* what) { throw HandleError(what); }

} // namespace garrison
