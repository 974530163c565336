#pragma once
// The redirection tables: which contract methods the start-up gives a native body in place of the reflected
// member, as data. One row per redirection, 104 rows in the order of registration:
//
//   rows 1-12   the behaviour class's delayed calls and routines, looked up by name alone or by name and exact
//               parameter list; their handlers are bound to the start-up object;
//   rows 13-38  the scene-object class, rows 39-62 the component class: every method of the class is visited
//               once, its name picks the operation, and the generic arity (exactly one: generic; any other
//               count: plain), the parameter count and, where a row says so, the first parameter's type pick
//               the row, the first fitting row in table order; a method that fits no row keeps its member;
//   rows 63-97  the engine-object base, the resource loader, the JSON utility, HotResources, TransformHelper and
//               the message serializer, selected in the same way;
//   rows 98-104 the untyped list's index searches (exact parameter lists) and the enumeration base's defined-
//               value test (name alone): methods of the runtime's own library, which the runtime runs itself
//               and which cannot be replaced; the start-up checks that each exists and records it as served by
//               the runtime.
//
// Rows that name one operation in several overloads carry their own selection rule, so several methods may fit
// one row (each gets that row's handler) and a method fits at most one.

#include "scripthost/call_registry.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class ContractModel;
struct MemberSlot;

// How a row picks its methods.
enum class Lookup : uint8_t {
    NameAlone,   // the one method of that name (table A, row 104)
    ExactParams, // the method of that name and exactly these parameter types (table A, rows 98-103)
    Visit,       // every method of the class whose name, arity, count and first parameter fit (tables B, C)
};

enum class Arity : uint8_t {
    Any,     // generic or not
    Generic, // exactly one generic argument
    Plain,   // any other number of generic arguments (none, as a rule)
};

struct SelectionRule {
    Lookup lookup = Lookup::Visit;
    Arity arity = Arity::Any;
    int minParams = 0; // parameter count from minParams to maxParams; -1: no upper bound
    int maxParams = -1;
    const char* firstIs = nullptr;    // the first parameter's full type name must be this
    const char* firstIsNot = nullptr; // the first parameter's full type name must not be this
    int orMoreThan = -1;              // also fits, whatever the first parameter, with more parameters than this
    // The parameter the row takes as a type object (System.Type); -1: none. The engine's own overloads that name
    // the type by its full name instead (System.String there) keep their member.
    int typeAt = -1;
    std::initializer_list<const char*> exactParams = {}; // ExactParams: the full parameter type names

    // Whether a method of this generic arity and these parameter types fits (the name is matched apart).
    bool Fits(int genericArity, std::span<const std::string> parameterTypeNames) const;
    std::string Describe() const; // "generic, 1 parameter, first System.Boolean"
};

// The classes the tables name, in the order the start-up walks them.
enum class RedirectClass : uint8_t {
    Behaviour,
    SceneObject,
    Component,
    EngineObject,
    ResourceLoader,
    JsonUtility,
    HotResources,
    TransformHelper,
    MessageSerializer,
    UntypedList,
    EnumBase,
};

struct RedirectRow {
    int row; // 1-104
    RedirectClass owner;
    const char* operation; // the method name in the contract (or in the runtime's library, rows 98-104)
    SelectionRule rule;
    RedirectBody body;    // null for the rows the runtime serves
    const char* bodyName; // the body's name, for reports
    bool boundToLaunch;   // rows 1-12: the handler is bound to the start-up object
};

// The full name of a table class in the contract, or in the runtime's own library for the last two.
const char* RedirectClassName(RedirectClass owner);
bool IsRuntimeLibraryClass(RedirectClass owner);

// All 104 rows, in row order.
std::span<const RedirectRow> RedirectionRows();
const RedirectRow& RedirectionRow(int row); // 1-104; throws std::out_of_range otherwise

// Rows 98-104: served by the runtime's own library.
constexpr int kFirstRuntimeServedRow = 98;
constexpr int kLastRuntimeServedRow = 104;
inline bool IsRuntimeServedRow(int row) {
    return row >= kFirstRuntimeServedRow && row <= kLastRuntimeServedRow;
}

// The first row of `owner`, in table order, that a method of that name, generic arity and parameter types fits;
// null when none does.
const RedirectRow* RowFor(RedirectClass owner, std::string_view name, int genericArity,
                          std::span<const std::string> parameterTypeNames);

// The contract methods the rows of the contract's classes (rows 1-97) select, in the order the start-up
// registers them: table A row by row, then each class of tables B and C with its methods in slot order.
struct SelectedRedirection {
    const RedirectRow* row;
    const MemberSlot* slot;
};
struct RedirectionSelection {
    std::vector<SelectedRedirection> selected;
    // Rows that must find exactly one method (looked up by name alone or by exact parameters) and did not:
    // "row 7: Behaviour has no method StartCoroutine(System.String)".
    std::vector<std::string> problems;
};
// Mono-free: works on the contract model alone. A class the contract does not have selects nothing.
RedirectionSelection SelectRedirections(const ContractModel& contract);

// Full type names the rules test, as the contract lists parameter types.
namespace redirect_types {
constexpr const char* kText = "System.String";
constexpr const char* kBoolean = "System.Boolean";
constexpr const char* kInt32 = "System.Int32";
constexpr const char* kSingle = "System.Single";
constexpr const char* kObject = "System.Object";
constexpr const char* kType = "System.Type";
constexpr const char* kEnumerator = "System.Collections.IEnumerator";
constexpr const char* kRoutineHandle = "RoutineHandle";
constexpr const char* kSceneObject = "SceneObject";
constexpr const char* kTransform = "Transform";
} // namespace redirect_types

} // namespace garrison
