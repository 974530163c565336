#pragma once
// TimedCalls: delayed and repeating calls of a behaviour's method by name (Invoke, InvokeRepeating), on scaled
// time. They go on while the behaviour is disabled or its object inactive, and end when it is destroyed.

#include <string>
#include <string_view>

namespace garrison {

class Behaviour;

class TimedCalls {
public:
    // A rate below 0 calls once; a rate of 0 repeats once a frame.
    static void Add(Behaviour& target, std::string method, float delay, float rate);
    static void Cancel(Behaviour& target, std::string_view method);
    static void CancelAll(Behaviour& target);
    // An empty method name asks for any.
    static bool IsPending(const Behaviour& target, std::string_view method);
    // Runs the calls that are due; called once a frame.
    static void RunDue();
    static void Clear();
};

} // namespace garrison
