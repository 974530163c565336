#pragma once
// The hand-written generic and type-object methods of the contract (components.cs): component look-ups and
// adds, typed resource loads, routine starts and stops, object search, the transform helper's generic searches,
// the JSON utility and the message serializer. Each row gets a slot like a reflected member; the start-up gives
// most of them a native body by the redirection rows.

#include "scripthost/contract/managed_extras.h"

#include <span>

namespace garrison {

std::span<const ManagedExtra> HandWrittenMethods();

} // namespace garrison
