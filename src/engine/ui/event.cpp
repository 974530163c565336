/*
 * Registers a reflected type for each listener payload used here, all with the same methods,
 * through one shared template.
 */
#include "engine/ui/event.h"

#include "engine/math.h"
#include "engine/reflect.h"

#include <string>

namespace garrison {

namespace {
// E is the event type and A its argument list, and the two must agree: an event of float is
// declared with float, the plain event with nothing.
template <class E, class... A>
void DeclareEvent(Reflector<E>& r) {
    r.Method("AddListener", [](E& e, std::function<void(A...)> f) { return e.AddListener(std::move(f)); });
    r.Method("RemoveListener", [](E& e, uint64_t id) { return e.RemoveListener(id); });
    r.Method("RemoveAllListeners", &E::RemoveAllListeners);
    r.Method("GetListenerCount", &E::GetListenerCount);
    // Goes through Invoke, so listener errors are reported without a source object.
    r.Method("Invoke", [](E& e, A... args) { e.Invoke(args...); });
}
} // namespace

GARRISON_REFLECT_NAMED(Event<>, "Event") {
    DeclareEvent<Event<>>(r);
}
GARRISON_REFLECT_NAMED(Event<bool>, "EventOfBool") {
    DeclareEvent<Event<bool>, bool>(r);
}
GARRISON_REFLECT_NAMED(Event<float>, "EventOfFloat") {
    DeclareEvent<Event<float>, float>(r);
}
GARRISON_REFLECT_NAMED(Event<Vector2>, "EventOfVector2") {
    DeclareEvent<Event<Vector2>, Vector2>(r);
}
GARRISON_REFLECT_NAMED(Event<std::string>, "EventOfString") {
    DeclareEvent<Event<std::string>, std::string>(r);
}

} // namespace garrison
