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
// Calls made while the due ones run wait for the next step, even with a delay of 0.
bool running = false;
std::vector<Call> added;

void Insert(Call call) {
    Calls().emplace(std::make_pair(call.due, ++order), std::move(call));
}

} // namespace

void TimedCalls::Add(Behaviour& target, std::string method, float delay, float rate) {
    double due = Time::time() + std::max(0.0f, delay);
    Call call{Handle<Behaviour>(&target), std::move(method), due, rate};
    if (running) added.push_back(std::move(call));
    else Insert(std::move(call));
}

void TimedCalls::Cancel(Behaviour& target, std::string_view method) {
    for (auto& [key, call] : Calls())
        if (call.target.Raw() == &target && call.method == method) call.cancelled = true;
    for (Call& call : added)
        if (call.target.Raw() == &target && call.method == method) call.cancelled = true;
}

void TimedCalls::CancelAll(Behaviour& target) {
    for (auto& [key, call] : Calls())
        if (call.target.Raw() == &target) call.cancelled = true;
    for (Call& call : added)
        if (call.target.Raw() == &target) call.cancelled = true;
}

bool TimedCalls::IsPending(const Behaviour& target, std::string_view method) {
    auto matches = [&](const Call& call) {
        return !call.cancelled && call.target.Raw() == &target && (method.empty() || call.method == method);
    };
    for (const auto& [key, call] : Calls())
        if (matches(call)) return true;
    for (const Call& call : added)
        if (matches(call)) return true;
    return false;
}

void TimedCalls::RunDue() {
    auto& calls = Calls();
    double now = Time::time();
    running = true;
    while (!calls.empty() && calls.begin()->first.first <= now) {
        Call call = std::move(calls.begin()->second);
        calls.erase(calls.begin());
        Behaviour* target = call.target.Alive();
        if (call.cancelled || target == nullptr) continue;
        if (call.rate > 0) {
            // The next repeat is queued before the call, so that the call can cancel it; repeats that fall
            // due within this frame catch up in it.
            Insert(Call{call.target, call.method, call.due + call.rate, call.rate});
        } else if (call.rate == 0) {
            // A repeat without a period comes once a frame.
            added.push_back(Call{call.target, call.method, now, call.rate});
        }
        World::Get().Guard(target, "timed call", [&] {
            if (!target->ReceiveMessage(call.method, Value()))
                throw std::runtime_error("no method " + call.method + " to call by name");
        });
    }
    running = false;
    std::vector<Call> fresh;
    fresh.swap(added);
    for (Call& call : fresh)
        if (!call.cancelled) Insert(std::move(call));
}

void TimedCalls::Clear() {
    Calls().clear();
    added.clear();
}

} // namespace garrison
