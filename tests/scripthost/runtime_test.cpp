// The runtime's start, and threads other than the main one calling into a domain: while the main thread collects,
// and around a drop.

#include "domain_fixture.h"

#include "scripthost/managed_ref.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>

namespace garrison {
namespace {

using namespace domain_test;
using Clock = std::chrono::steady_clock;

TEST(RuntimeThreads, OnlyTheStartingThreadIsTheMainThread) {
    ScriptRuntime::Start();
    ScriptRuntime::Start();
    EXPECT_TRUE(ScriptRuntime::IsMainThread());
    bool seen = true;
    std::thread([&] { seen = ScriptRuntime::IsMainThread(); }).join();
    EXPECT_FALSE(seen);
    EXPECT_STREQ(std::getenv("MONO_THREADS_SUSPEND"), "preemptive");
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST(RuntimeStart, RunsGameCodeInTheInterpreter) {
    // An integer loop costs about 30 ns an iteration interpreted and about 2 ns compiled to machine code; the
    // thread's own processor time does not depend on the machine's load.
    auto domain = PlainDomain();
    MonoMethod* loop = MethodOf(*domain, "DomainFixture.Work", "Loop", 1);
    int n = 2000000;
    void* args[] = {&n};
    double start = ThreadCpuSeconds();
    EXPECT_EQ(IntOf(domain->Invoke(loop, nullptr, args)), n / 4 * 6);
    double perIteration = (ThreadCpuSeconds() - start) / n * 1e9;
    EXPECT_GT(perIteration, 8.0) << "the game's code ran compiled, not interpreted";
}

TEST(RuntimeThreads, AWorkerCallsInCorrectlyWhileTheMainThreadCollects) {
    auto domain = PlainDomain();
    MonoMethod* add = MethodOf(*domain, "DomainFixture.Work", "Add", 2);
    ManagedRef adder(domain->Invoke(MethodOf(*domain, "DomainFixture.Work", "Adder", 0), nullptr, nullptr),
                     ManagedRef::Strength::Strong);
    MonoMethod* invoke = mono_get_delegate_invoke(mono_object_get_class(adder.Target()));
    constexpr int kCalls = 10000;
    std::atomic<int> right{0};
    std::thread worker([&] {
        ScriptRuntime::AttachThisThread();
        for (int i = 0; i < kCalls; ++i) {
            int a = i % 7, b = i % 10;
            void* args[] = {&a, &b};
            // A static method, then the delegate that the ref holds.
            bool byMethod = IntOf(domain->Invoke(add, nullptr, args)) == a * 10 + b;
            bool byDelegate = IntOf(domain->Invoke(invoke, adder.Target(), args)) == a * 10 + b;
            if (byMethod && byDelegate) ++right;
        }
    });
    MonoMethod* allocate = MethodOf(*domain, "DomainFixture.Work", "Allocate", 1);
    MonoMethod* collect = MethodOf(*domain, "DomainFixture.Work", "Collect", 0);
    for (int i = 0; i < 20; ++i) {
        int n = 100000;
        void* args[] = {&n};
        domain->Invoke(allocate, nullptr, args);
        domain->Invoke(collect, nullptr, nullptr);
    }
    worker.join();
    EXPECT_EQ(right.load(), kCalls);
}

TEST(RuntimeThreads, ADropWaitsForAWorkersCallAndLaterCallsAreRefused) {
    auto domain = PlainDomain();
    uint32_t generation = domain->Generation();
    MonoMethod* sleep = MethodOf(*domain, "DomainFixture.Work", "Sleep", 1);
    MonoMethod* add = MethodOf(*domain, "DomainFixture.Work", "Add", 2);
    std::atomic<bool> entering{false};
    int slept = 0;
    std::thread worker([&] {
        int milliseconds = 400;
        void* args[] = {&milliseconds};
        entering = true;
        slept = IntOf(domain->Invoke(sleep, nullptr, args));
    });
    while (!entering)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = Clock::now();
    domain->Drop();
    double waited = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    worker.join();
    EXPECT_EQ(slept, 400);
    EXPECT_TRUE(domain->IsUnloaded());
    EXPECT_GT(waited, 150.0) << "the unload did not wait for the worker's call";

    // A worker arriving after the drop: the domain is no longer found, and calling it anyway is refused.
    bool found = true, refused = false;
    std::thread late([&] {
        found = ScriptDomain::Find(generation) != nullptr;
        int a = 1, b = 2;
        void* args[] = {&a, &b};
        try {
            domain->Invoke(add, nullptr, args);
        } catch (const DomainDropped&) {
            refused = true;
        }
    });
    late.join();
    EXPECT_FALSE(found);
    EXPECT_TRUE(refused);
}

} // namespace
} // namespace garrison
