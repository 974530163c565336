#pragma once
// CSharpWriter: the generated half of the contract (Garrison.Contract.cs), written from the model. Every member
// body is one internal call that passes its slot number as a constant; the hand-written half (interop, the
// engine-object base, value-type operators, live collections, callbacks, routines) is compiled beside it.

#include <string>

namespace garrison {

class ContractModel;

class CSharpWriter {
public:
    // The whole generated file. The model must have no bind errors.
    static std::string Write(const ContractModel& model);
};

} // namespace garrison
