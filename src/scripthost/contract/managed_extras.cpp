#include "scripthost/contract/managed_extras.h"

#include "scripthost/contract/hand_written_methods.h"

namespace garrison {

// The rows live beside the C# they describe: the component, resource, routine and object methods.
std::span<const ManagedExtra> AllManagedExtras() {
    return HandWrittenMethods();
}

} // namespace garrison
