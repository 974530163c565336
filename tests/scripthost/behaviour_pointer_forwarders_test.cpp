// The pointer forwarders, driven by the interface event system's own dispatch.

#include "scripthost/pointer_forwarders.h"

#include "engine/scene_object.h"
#include "engine/ui/event_system.h"

#include "pointer_events.h"
#include "world_fixture.h"

namespace garrison {
namespace {

// Checks that a pointer forwarder calls its handler for its own kind of event, and only while
// enabled. Handlers append names to a test's `seen` list, SendAll dispatches the seven kinds at
// one object, and the whole list is compared.
class PointerForwarders : public testing::WorldTest {};

// Sends one event of each of the seven kinds to `target`.
std::vector<std::string> SendAll(const Handle<SceneObject>& target, std::vector<std::string>& seen) {
    PointerEventData data;
    testing::SendEachPointerEvent(target, data);
    // Returns a copy of the list, which is not cleared first, so names from earlier rounds stay in
    // it.
    return seen;
}

template <class Forwarder>
void Add(SceneObject& object, std::vector<std::string>& seen, std::string name) {
    // `seen` is held by reference and must outlive the last event sent; `name` is copied because
    // the parameter ends with this call.
    object.AddComponent<Forwarder>()->SetHandler([&seen, name](PointerEventData&) { seen.push_back(name); });
}

TEST_F(PointerForwarders, EachReceivesOnlyItsOwnEvent) {
    auto object = SceneObject::Create("Button");
    std::vector<std::string> seen;
    Add<PointerUpEvent>(*object, seen, "up");
    Add<PointerDownEvent>(*object, seen, "down");
    Add<PointerClickEvent>(*object, seen, "click");
    Add<BeginDragEvent>(*object, seen, "begin");
    Add<DragEvent>(*object, seen, "drag");
    Add<EndDragEvent>(*object, seen, "end");
    Add<DropEvent>(*object, seen, "drop");
    // A forwarder that also answered a second kind would add an eighth name and fail the
    // comparison.
    EXPECT_EQ(SendAll(object, seen), (std::vector<std::string>{"up", "down", "click", "begin", "drag", "end", "drop"}));
}

TEST_F(PointerForwarders, WithoutAHandlerOrDisabledTheyIgnoreTheEvent) {
    auto object = SceneObject::Create("Button");
    std::vector<std::string> seen;
    auto bare = object->AddComponent<PointerClickEvent>();
    EXPECT_FALSE(bare->handler());
    SendAll(object, seen); // nothing to call, and nothing breaks
    bare->SetHandler([&](PointerEventData&) { seen.push_back("click"); });
    bare->SetEnabled(false);
    SendAll(object, seen);
    EXPECT_TRUE(seen.empty());
    bare->SetEnabled(true);
    // Three rounds give one "click": the rounds without a handler and while disabled are not
    // delivered late, and the handler survives disabling.
    EXPECT_EQ(SendAll(object, seen), std::vector<std::string>{"click"});
}

} // namespace
} // namespace garrison
