/*
 * Clears the debug user id and account when the component starts, so values written before Start
 * are lost.
 */
#include "common/uid_debug.h"

#include "engine/reflect.h"

namespace garrison {

void UidDebug::Start() {
    DebugUID = 0;
    acount.clear();
}

GARRISON_REFLECT(UidDebug) {
    r.Base<Behaviour>();
    r.StaticField("Instance", &UidDebug::Instance);
    r.Field("DebugUID", &UidDebug::DebugUID);
    r.Field("acount", &UidDebug::acount);
}

} // namespace garrison
