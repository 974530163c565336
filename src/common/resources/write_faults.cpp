/*
 * Numbers the writes with an atomic counter and compares each number with the armed one, so asking
 * threads need no lock.
 */
#include "common/resources/write_faults.h"

#include <atomic>
#include <cerrno>

namespace garrison {
namespace {

std::atomic<int> counted{0};
std::atomic<int> failAt{0};
std::atomic<bool> failLater{false};

} // namespace

bool WriteFaults::Allow() {
    // fetch_add returns the old value, hence the + 1.
    const int n = counted.fetch_add(1, std::memory_order_relaxed) + 1;
    const int first = failAt.load(std::memory_order_relaxed);
    // After Arm(3), write 3 fails and write 4 passes; with fromThenOn, 4 fails too.
    if (first == 0 || n < first || (n > first && !failLater.load(std::memory_order_relaxed))) return true;
    errno = ENOSPC;
    return false;
}

void WriteFaults::Arm(int nth, bool fromThenOn) {
    failAt.store(0, std::memory_order_relaxed);
    counted.store(0, std::memory_order_relaxed);
    failLater.store(fromThenOn, std::memory_order_relaxed);
    failAt.store(nth < 0 ? 0 : nth, std::memory_order_relaxed);
}

int WriteFaults::Count() {
    return counted.load(std::memory_order_relaxed);
}

} // namespace garrison
