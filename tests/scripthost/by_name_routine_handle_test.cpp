// Routines cross calls by name: one built but not started as the record a start call takes over, a started one
// as its handle, which a later call stops.

#include "common/enum_coroutine.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

Routine CountFrames(int* frames) {
    while (true) {
        ++*frames;
        co_await NextFrame();
    }
}

class RoutineByNameTest : public WorldTest {};

TEST_F(RoutineByNameTest, AStartedRoutineComesBackAsItsHandleAndIsStoppedByName) {
    const TypeInfo& host = TypeOf<Handle<EnumCoroutine>>();
    const MethodInfo* start = host.FindMethod("StartCoroutine", 1);
    const MethodInfo* stop = host.FindMethod("StopCoroutine", 1);
    ASSERT_TRUE(start && stop);
    EXPECT_EQ(TypeOf<RoutineHandle>().FullName(), "RoutineHandle");
    EXPECT_EQ(TypeOf<UnstartedRoutine>().FullName(), "Routine");

    int frames = 0;
    Value self = ToValue(HandleOf(&EnumCoroutine::Instance()));
    std::vector<Value> args{ToValue(Unstarted(CountFrames(&frames)))};
    Value started = start->Invoke(self, args);
    ASSERT_EQ(started.Type(), &TypeOf<RoutineHandle>());
    EXPECT_EQ(frames, 1); // the first step runs inside the start call
    Frames(2);
    EXPECT_EQ(frames, 3);

    std::vector<Value> handle{started};
    stop->Invoke(self, handle);
    Frames(2);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(FromValue<RoutineHandle>(started)->finished);
    // The record was taken over: starting it again is refused.
    EXPECT_THROW(start->Invoke(self, args), std::exception);
}

} // namespace
} // namespace garrison::testing
