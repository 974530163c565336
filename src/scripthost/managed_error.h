#pragma once
// Errors across the boundary to managed code, both ways.
//
// Managed to native: a managed exception that reaches native code becomes a ManagedError, thrown once the
// managed frames have unwound. It keeps the exception object, so that an internal call that lets it pass raises
// the very same object again (type and trace kept) rather than a copy.
//
// Native to managed: every internal call runs its body inside Guarded, which turns any C++ exception into a
// pending managed exception of a matching type and returns a default. No C++ exception crosses a managed frame.

#include "scripthost/managed_ref.h"
#include "scripthost/mono_types.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace garrison {

class ManagedError : public std::runtime_error {
public:
    // Reads type, message and trace of `exception` at once (they stay readable after its domain is dropped).
    explicit ManagedError(MonoObject* exception);
    // A managed exception of the runtime's library, made in the current domain: "System.MissingMethodException".
    static ManagedError Make(const char* nameSpace, const char* name, const std::string& message);

    const ManagedRef& Exception() const { return exception_; }
    const std::string& TypeName() const { return typeName_; } // "System.NullReferenceException"
    const std::string& Message() const { return message_; }
    const std::string& Trace() const { return trace_; } // frames, "in file.cs:line" when symbols were loaded
    // Type, message and the first frame of the trace.
    std::string Describe() const;

private:
    ManagedError(ManagedRef exception, std::string typeName, std::string message, std::string trace);

    ManagedRef exception_;
    std::string typeName_;
    std::string message_;
    std::string trace_;
};

// Failures that native bodies raise on purpose; Guarded turns one into the managed exception of that kind with
// the message: NullReferenceException, KeyNotFoundException, InvalidCastException, Exception, ArgumentException,
// FormatException, NotImplementedException.
enum class FailureKind { NullReference, KeyNotFound, InvalidCast, General, Argument, Format, NotImplemented };

class ManagedFailure : public std::runtime_error {
public:
    ManagedFailure(FailureKind kind, const std::string& message) : std::runtime_error(message), kind(kind) {}
    FailureKind kind;
};

[[noreturn]] void Fail(FailureKind kind, std::string message);

// Makes `error` the pending managed exception of the calling internal call. A ManagedError is raised again as
// the same object with its captured trace restored, so that an outer catch sees the inner frames; the other
// mappings: HandleError → NullReferenceException, ManagedFailure → its kind, ReflectionError →
// InvalidCastException, std::out_of_range → ArgumentOutOfRangeException, std::invalid_argument →
// ArgumentException, any other std::exception → InvalidOperationException, anything else → Exception.
void RaiseInManaged(const std::exception_ptr& error) noexcept;

// The edge of every internal call: runs `body`; anything it throws becomes a pending managed exception and the
// call answers R's default.
template <class R, class F>
R Guarded(F&& body) noexcept {
    try {
        if constexpr (std::is_void_v<R>) {
            body();
        } else {
            return body();
        }
    } catch (...) {
        RaiseInManaged(std::current_exception());
    }
    if constexpr (!std::is_void_v<R>) return R{};
}

} // namespace garrison
