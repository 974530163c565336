#pragma once
// TriggerReceivers: the behaviours of a collider's object as the trigger step last read them, so that a step
// does not search the object's components for every contact.

#include <cstdint>
#include <vector>

namespace garrison {

class Behaviour;

struct TriggerReceivers {
    // A behaviour by pointer, slot and generation: it is called only while that slot holds it alive, and the
    // list keeps no handle, so it holds no memory of the object.
    struct Entry {
        Behaviour* behaviour;
        uint32_t slot, generation;
    };
    std::vector<Entry> entries;
    uint64_t version = ~uint64_t{0}; // the object's components version the entries were read at
    uint8_t silent = 0;              // trigger bits that none of the entries takes, as a full walk found them
    bool busy = false;               // a delivery is walking the entries
};

} // namespace garrison
