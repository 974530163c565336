#pragma once
// ScriptHostLaunch: the registrations a script domain needs before any game code runs in it, made once per
// domain right after the game assembly has been loaded, in this order:
//
//   1. the cross-binding adaptors (BindingAdaptor);
//   2. the redirections of the tables in redirection_tables.h (SetupCLRRedirection);
//   3. the reflected member of every other generated contract member (RegisterGeneratedBindings);
//   4. the JSON object mapper's to-object forms (RegisterJsonRedirections);
//   5. the delegate convertors (RegisterDelegateConvertors);
//   6. the delegate signatures (RegisterDelegate).
//
// The call registry keeps the first handler of a member, so a redirection of step 2 stays in force over the
// reflected member of step 3 and the mapper's form of step 4. The adaptor registry refuses a second adaptor of
// a base type, so a second start-up on one domain fails at step 1 with "Crossbinding Adapter for ... is already
// added." and registers nothing more.
//
// The handlers of rows 13-97 are made once per process and reused by every later domain; those of rows 1-12 are
// bound to a copy of the start-up object that is kept while the domain lives.

#include "scripthost/call_registry.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace garrison {

class ContractModel;
class ScriptDomain;
struct TypeInfo;

// The delegate shapes game code may hand to native code (steps 5 and 6). A convertor names a native callback
// type and the managed delegate type that stands for it; a signature lists the parameter types (and the result
// type) of a generic action or function that may cross. Rows over the runtime's own types, and rows over classes
// of a library that the program leaves out, are listed in the tables and marked deferred with the reason; they
// register nothing.
struct DelegateRow {
    std::string label;                    // "C1".."C37" for convertors, "A1".."A22" and "F1".."F39"
    std::string describe;                 // the shape, by role: "predicate of Int32"
    const TypeInfo* nativeType = nullptr; // convertors: the native callback type
    std::vector<const TypeInfo*> params;  // the carrier's parameter types
    const TypeInfo* result = nullptr;     // the carrier's result type; null for an action
    std::string deferred;                 // why the row registers nothing yet; empty when it does
};
// In registration order: the 37 convertors, then the 22 action and 39 function signatures.
const std::vector<DelegateRow>& DelegateConvertorRows();
const std::vector<DelegateRow>& DelegateSignatureRows();
// The runtime's name of the generic delegate a convertor row stands for ("System.Func<System.Int32,System.Boolean>"),
// with the contract's names for native types.
std::string ManagedDelegateName(const DelegateRow& row, const ContractModel& contract);

class ScriptHostLaunch {
public:
    // Keeps the domain; does nothing else.
    explicit ScriptHostLaunch(ScriptDomain& domain) : appdomain(&domain) {}

    // Makes the script host run the start-up on every domain it loads the game assembly into (the client
    // calls this once, before the first load).
    static void Install();

    // The six steps in order. Throws what a step throws (a repeated start-up: ManagedFailure from step 1).
    void InitializeScriptHost();

    void BindingAdaptor();             // step 1
    void SetupCLRRedirection();        // step 2
    void RegisterGeneratedBindings();  // step 3
    void RegisterJsonRedirections();   // step 4
    void RegisterDelegateConvertors(); // step 5
    void RegisterDelegate();           // step 6

    // The domain this object registers into; never changed.
    ScriptDomain* const appdomain;

    // What step 2 registered, for reports and tests: the row and the contract slot it took (rows 98-104 have
    // no slot). Problems are rows that must find one method and did not; they are logged as errors.
    struct Redirected {
        int row;
        uint32_t slot;
        bool registered; // false when the slot already had a handler
    };
    std::span<const Redirected> RedirectedSlots() const { return redirected_; }
    std::span<const std::string> Problems() const { return problems_; }

    // The handler cache of a row bound to nothing (13-97): made on first need, then the same for the process.
    static const RedirectHandler& StaticHandler(int row);

    // The reflected type that carries a hot object, and the engine's scene object.
    static const TypeInfo& hotObjectType();
    static const TypeInfo& sceneObjectType();

private:
    ScriptHostLaunch* Keeper(); // the copy the domain's behaviour handlers are bound to
    std::vector<Redirected> redirected_;
    std::vector<std::string> problems_;
};

} // namespace garrison
