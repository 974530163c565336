/*
 * Registers PointerForwarder under Behaviour and the event components under PointerForwarder, so
 * that reflection repeats the C++ chain of component classes; the handler interfaces they also
 * implement are not registered.
 */
#include "scripthost/pointer_forwarders.h"

#include "engine/reflect.h"

namespace garrison {

GARRISON_REFLECT(PointerForwarder) {
    r.Base<Behaviour>();
}
GARRISON_REFLECT(PointerUpEvent) {
    r.Base<PointerForwarder>();
}
GARRISON_REFLECT(PointerDownEvent) {
    r.Base<PointerForwarder>();
}
GARRISON_REFLECT(PointerClickEvent) {
    r.Base<PointerForwarder>();
}
GARRISON_REFLECT(BeginDragEvent) {
    r.Base<PointerForwarder>();
}
GARRISON_REFLECT(DragEvent) {
    r.Base<PointerForwarder>();
}
GARRISON_REFLECT(EndDragEvent) {
    r.Base<PointerForwarder>();
}
GARRISON_REFLECT(DropEvent) {
    r.Base<PointerForwarder>();
}

} // namespace garrison
