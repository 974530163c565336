#pragma once
// ManagedExtras: the hand-written methods of the contract (generic component searches, routine starts and the
// like, written in C# beside the generated classes) that native code numbers and may redirect. Each row names
// one C# method; the contract model gives it a slot like any reflected member, and the C# body passes that slot
// through the constant `Garrison.Interop.Slots.<slotConstant>`, which the generated contract defines.

#include <initializer_list>
#include <span>

namespace garrison {

struct ManagedExtra {
    const char* owner; // full name of the contract type that declares the method ("SceneObject")
    const char* name;  // the C# method name ("GetComponent")
    int genericArity;  // number of generic parameters (1 for GetComponent<T>)
    bool isStatic;
    std::initializer_list<const char*> parameterTypes; // full names as the redirection rows test them
    const char* resultType;                            // full name of the result type, "System.Void" for none
    const char* slotConstant;                          // "SceneObject_GetComponent_T", emitted into Slots
};

// Every row, in the order they were declared (the model orders slots canonically itself).
std::span<const ManagedExtra> AllManagedExtras();

} // namespace garrison
