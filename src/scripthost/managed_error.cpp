/*
 * Copies managed exceptions into native text and turns C++ exceptions back into managed ones at
 * the edge of an internal call. ManagedError reads type, message and trace as it is built and
 * keeps a strong ref to the exception object; RaiseInManaged later raises that very object while
 * the ref has a target, and otherwise makes a new library exception chosen by the C++ type.
 * Raising here means setting the runtime's pending exception, which is thrown once the internal
 * call returns to managed code, so the native code after it still runs.
 */
#include "scripthost/managed_error.h"

#include "engine/handle.h"
#include "engine/value.h"

#include <fmt/format.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>

#include <utility>

namespace garrison {
namespace {

// The runtime hands over a UTF-8 buffer that the caller owns, so it is copied and then given back
// with mono_free. Null text reads as empty.
std::string FromManaged(MonoString* text) {
    if (text == nullptr) return {};
    char* utf8 = mono_string_to_utf8(text);
    std::string result = utf8 ? utf8 : "";
    mono_free(utf8);
    return result;
}

// Reads a text property of an exception through its own (possibly overridden) getter; empty when it throws.
std::string ReadProperty(MonoObject* exception, const char* name) {
    // The property is looked up on System.Exception, since the object's class may not declare it,
    // and then resolved to the object's own override.
    MonoProperty* property = mono_class_get_property_from_name(mono_get_exception_class(), name);
    MonoMethod* getter = property ? mono_property_get_get_method(property) : nullptr;
    if (getter == nullptr) return {};
    MonoMethod* own = mono_object_get_virtual_method(exception, getter);
    // A throwing getter leaves its exception here instead of letting it out, so that describing
    // one error does not start another.
    MonoObject* raised = nullptr;
    MonoObject* text = mono_runtime_invoke(own ? own : getter, exception, nullptr, &raised);
    return raised ? std::string{} : FromManaged(reinterpret_cast<MonoString*>(text));
}

std::string ClassName(MonoObject* object) {
    MonoClass* klass = mono_object_get_class(object);
    std::string nameSpace = mono_class_get_namespace(klass);
    std::string name = mono_class_get_name(klass);
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

// Skips leading white space, takes the text up to the first line feed and trims spaces and
// carriage returns from its end. A trace of the two lines "  at A.B () " and "  at C.D ()" gives
// "at A.B ()"; a blank trace gives an empty frame.
std::string FirstFrame(const std::string& trace) {
    size_t start = trace.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return {};
    size_t end = trace.find('\n', start);
    std::string frame = trace.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!frame.empty() && (frame.back() == ' ' || frame.back() == '\r'))
        frame.pop_back();
    return frame;
}

// With type T, message m and frame f the text is "T: m (f)"; an empty message drops the colon, an
// empty trace the brackets.
std::string Describe(const std::string& type, const std::string& message, const std::string& trace) {
    std::string frame = FirstFrame(trace);
    std::string text = message.empty() ? type : type + ": " + message;
    return frame.empty() ? text : text + " (" + frame + ")";
}

// Restores the trace captured when the exception was first thrown onto the object itself, so that raising it
// again keeps the inner frames (a plain raise starts the trace again at the internal call). Without the
// library's internal restore method the exception is raised plainly: type and message are kept.
void KeepCapturedTrace(MonoObject* exception) {
    // Both look-ups run once per process: they name methods of the runtime's core library, which
    // outlives the script domains.
    static MonoMethod* capture = [] {
        MonoClass* info =
            mono_class_from_name(mono_get_corlib(), "System.Runtime.ExceptionServices", "ExceptionDispatchInfo");
        return info ? mono_class_get_method_from_name(info, "Capture", 1) : nullptr;
    }();
    static MonoMethod* restore =
        mono_class_get_method_from_name(mono_get_exception_class(), "RestoreExceptionDispatchInfo", 1);
    if (capture == nullptr || restore == nullptr) return;
    void* captureArgs[] = {exception};
    MonoObject* raised = nullptr;
    MonoObject* info = mono_runtime_invoke(capture, nullptr, captureArgs, &raised);
    if (raised != nullptr || info == nullptr) return;
    void* restoreArgs[] = {info};
    mono_runtime_invoke(restore, exception, restoreArgs, &raised);
}

void RaiseNew(const char* nameSpace, const char* name, const std::string& message) {
    MonoException* exception = mono_exception_from_name_msg(mono_get_corlib(), nameSpace, name, message.c_str());
    // False keeps an exception that is already pending rather than replacing it.
    mono_runtime_set_pending_exception(exception, false);
}

struct ManagedName {
    const char* nameSpace;
    const char* name;
};

ManagedName NameOf(FailureKind kind) {
    switch (kind) {
    case FailureKind::NullReference:
        return {"System", "NullReferenceException"};
    case FailureKind::KeyNotFound:
        return {"System.Collections.Generic", "KeyNotFoundException"};
    case FailureKind::InvalidCast:
        return {"System", "InvalidCastException"};
    case FailureKind::Argument:
        return {"System", "ArgumentException"};
    case FailureKind::Format:
        return {"System", "FormatException"};
    case FailureKind::NotImplemented:
        return {"System", "NotImplementedException"};
    case FailureKind::General:
        break;
    }
    return {"System", "Exception"};
}

} // namespace

// A null exception gives the type "System.Exception" with an empty message and trace, and an empty
// ref.
ManagedError::ManagedError(MonoObject* exception)
    : ManagedError(ManagedRef(exception, ManagedRef::Strength::Strong),
                   exception ? ClassName(exception) : "System.Exception",
                   exception ? ReadProperty(exception, "Message") : std::string{},
                   exception ? ReadProperty(exception, "StackTrace") : std::string{}) {}

// The base class is initialised before the members, so Describe reads the three texts before they
// are moved from.
ManagedError::ManagedError(ManagedRef exception, std::string typeName, std::string message, std::string trace)
    : std::runtime_error(garrison::Describe(typeName, message, trace)), exception_(std::move(exception)),
      typeName_(std::move(typeName)), message_(std::move(message)), trace_(std::move(trace)) {}

ManagedError ManagedError::Make(const char* nameSpace, const char* name, const std::string& message) {
    MonoException* exception = mono_exception_from_name_msg(mono_get_corlib(), nameSpace, name, message.c_str());
    return ManagedError(reinterpret_cast<MonoObject*>(exception));
}

std::string ManagedError::Describe() const {
    return garrison::Describe(typeName_, message_, trace_);
}

void Fail(FailureKind kind, std::string message) {
    throw ManagedFailure(kind, message);
}

// The handlers go from the particular to the general: std::out_of_range and std::invalid_argument
// derive from std::exception, so its handler must stay behind theirs or their own mappings would
// be lost. The last handler keeps throws of other types inside this noexcept function.
void RaiseInManaged(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const ManagedError& e) {
        if (MonoObject* exception = e.Exception().Target()) {
            KeepCapturedTrace(exception);
            mono_runtime_set_pending_exception(reinterpret_cast<MonoException*>(exception), false);
        } else {
            // Its domain is gone: raise its text as a new exception.
            RaiseNew("System", "Exception", e.what());
        }
    } catch (const ManagedFailure& e) {
        ManagedName name = NameOf(e.kind);
        RaiseNew(name.nameSpace, name.name, e.what());
    } catch (const HandleError& e) {
        RaiseNew("System", "NullReferenceException", e.what());
    } catch (const ReflectionError& e) {
        RaiseNew("System", "InvalidCastException", e.what());
    } catch (const std::out_of_range& e) {
        RaiseNew("System", "ArgumentOutOfRangeException", e.what());
    } catch (const std::invalid_argument& e) {
        RaiseNew("System", "ArgumentException", e.what());
    } catch (const std::exception& e) {
        RaiseNew("System", "InvalidOperationException", e.what());
    } catch (...) {
        RaiseNew("System", "Exception", "a native call failed");
    }
}

} // namespace garrison
