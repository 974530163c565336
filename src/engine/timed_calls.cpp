#include "engine/timed_calls.h"

#include "engine/component.h"
#include "engine/time.h"
#include "engine/world.h"

#include <algorithm>
#include <map>

namespace garrison {

namespace {

struct Call {
    Handle<Behaviour> target;
    std::string method;
    double due;
    float rate;
    bool cancelled = false;
};

// Keyed by due time, then by the order the calls were made in.
std::multimap<std::pair<double, uint64_t>, Call>& Calls() {
    static auto* calls = new std::multimap<std::pair<double, uint64_t>, Call>();
    return *calls;
}
uint64_t order = 0;

} // namespace

void TimedCalls::Add(Behaviour& target, std::string method, float delay, float rate) {
    double due = Time::time() + std::max(0.0f, delay);
    Calls().emplace(std::make_pair(due, ++order), Call{Handle<Behaviour>(&target), std::move(method), due, rate});
}

void TimedCalls::Cancel(Behaviour& target, std::string_view method) {
    for (auto& [key, call] : Calls())
        if (call.target.Raw() == &target && call.method == method) call.cancelled = true;
}

void TimedCalls::CancelAll(Behaviour& target) {
    for (auto& [key, call] : Calls())
        if (call.target.Raw() == &target) call.cancelled = true;
}

bool TimedCalls::IsPending(const Behaviour& target, std::string_view method) {
    for (const auto& [key, call] : Calls())
        if (!call.cancelled && call.target.Raw() == &target && (method.empty() || call.method == method)) return true;
    return false;
}

void TimedCalls::RunDue() {
    auto& calls = Calls();
    double now = Time::time();
    // Calls made by a call that is running now wait at least until the next frame.
    uint64_t limit = order;
    while (!calls.empty()) {
        auto it = calls.begin();
        if (it->first.first > now) break;
        if (it->first.second > limit) {
            // Added during this step: look further for older due entries.
            auto next = std::find_if(calls.begin(), calls.end(), [&](const auto& e) {
                return e.first.first <= now && e.first.second <= limit;
            });
            if (next == calls.end() || next->first.first > now) break;
            it = next;
        }
        Call call = std::move(it->second);
        calls.erase(it);
        Behaviour* target = call.target.Alive();
        if (call.cancelled || target == nullptr) continue;
        if (call.rate >= 0) {
            double due = call.due + std::max(call.rate, 1e-4f);
            Calls().emplace(std::make_pair(due, ++order), Call{call.target, call.method, due, call.rate});
        }
        World::Get().Guard(target, "timed call", [&] {
            if (!target->ReceiveMessage(call.method, Value()))
                throw std::runtime_error("no method " + call.method + " to call by name");
        });
    }
}

void TimedCalls::Clear() { Calls().clear(); }

} // namespace garrison
