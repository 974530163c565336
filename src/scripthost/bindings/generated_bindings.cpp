// Step 3 of the start-up: the generated bindings. Every reflected member of the contract is served by its own
// native member through the internal-call thunks; registering it marks the slot as bound, after the
// redirections, so that a slot the tables redirected keeps its body.

#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/script_domain.h"

namespace garrison {

void ScriptHostLaunch::RegisterGeneratedBindings() {
    CallRegistry& calls = appdomain->Calls();
    for (const MemberSlot& slot : appdomain->Contract().Slots()) {
        // Hand-written methods have no reflected member: only a redirection serves them.
        if (slot.what == MemberSlot::What::Extra) continue;
        calls.RegisterMember(slot.id);
    }
}

} // namespace garrison
