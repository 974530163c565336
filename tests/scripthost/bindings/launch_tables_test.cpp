// The redirection tables as data, and how their rows pick methods, without a running domain.

#include "engine/message_codec.h"
#include "engine/reflect.h"
#include "scripthost/bindings/redirection_tables.h"
#include "scripthost/bindings/script_host_launch.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/extensible_message_adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace garrison {
namespace {

using Params = std::vector<std::string>;

TEST(RedirectionTables, HoldTheRowsInOrderWithTheirBindingAndSharedBodies) {
    std::span<const RedirectRow> rows = RedirectionRows();
    ASSERT_EQ(rows.size(), 104u);
    std::set<std::string> bodies;
    std::map<std::string, std::vector<int>> rowsOfBody;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RedirectRow& row = rows[i];
        EXPECT_EQ(row.row, static_cast<int>(i) + 1);
        EXPECT_EQ(&RedirectionRow(row.row), &row);
        EXPECT_EQ(row.boundToLaunch, row.row <= 12) << row.row;
        EXPECT_EQ(IsRuntimeLibraryClass(row.owner), IsRuntimeServedRow(row.row)) << row.row;
        EXPECT_EQ(row.body == nullptr, IsRuntimeServedRow(row.row)) << row.row;
        bodies.insert(row.bodyName);
        rowsOfBody[row.bodyName].push_back(row.row);
    }
    // 104 redirections served by 101 bodies: rows 65 and 72, 79 and 80, 81 and 82 share theirs.
    EXPECT_EQ(bodies.size(), 101u);
    EXPECT_EQ(rowsOfBody["FindObjectsOfTypeAll_Type"], (std::vector<int>{65, 72}));
    EXPECT_EQ(rowsOfBody["EngineJson_FromJson"], (std::vector<int>{79, 80}));
    EXPECT_EQ(rowsOfBody["EngineJson_ToJson"], (std::vector<int>{81, 82}));
    EXPECT_EQ(RedirectionRow(65).body, RedirectionRow(72).body);
    EXPECT_THROW(RedirectionRow(0), std::out_of_range);
    EXPECT_THROW(RedirectionRow(105), std::out_of_range);
}

// Which row a method of the table classes takes: the first fitting row of its class in table order.
TEST(RedirectionTables, PickTheFirstFittingRowOfTheMethodsClass) {
    struct Case {
        RedirectClass owner;
        const char* name;
        int arity;
        Params params;
        int row; // 0: none
    };
    const std::vector<Case> cases = {
        {RedirectClass::SceneObject, "AddComponent", 1, {}, 13},
        {RedirectClass::SceneObject, "AddComponent", 0, {"System.Type"}, 14},
        {RedirectClass::SceneObject, "AddComponent", 0, {"System.String"}, 0}, // the engine's own by name
        {RedirectClass::Component, "AddComponent", 1, {}, 0},                  // components add nothing
        {RedirectClass::SceneObject, "GetComponent", 1, {}, 15},
        {RedirectClass::SceneObject, "GetComponent", 0, {"System.Type"}, 16},
        {RedirectClass::SceneObject, "GetComponent", 0, {"System.String"}, 17},
        {RedirectClass::Component, "GetComponent", 1, {}, 39},
        {RedirectClass::Component, "GetComponent", 0, {"System.String"}, 41},
        {RedirectClass::SceneObject, "GetComponents", 1, {"LiveList<Component>"}, 18},
        {RedirectClass::SceneObject, "GetComponents", 1, {}, 19},
        {RedirectClass::SceneObject, "GetComponents", 0, {"System.Type", "LiveList<Component>"}, 20},
        // The one-parameter generic search of descendants takes whatever the parameter is.
        {RedirectClass::SceneObject, "GetComponentInChildren", 1, {"System.Int32"}, 22},
        {RedirectClass::SceneObject, "GetComponentInChildren", 0, {"System.Type", "System.Boolean"}, 24},
        // The one-component search of ancestors: any plain parameter list.
        {RedirectClass::SceneObject, "GetComponentInParent", 0, {}, 27},
        {RedirectClass::SceneObject, "GetComponentInParent", 0, {"System.Type", "System.Boolean", "x"}, 27},
        // ... but the engine's own look-ups by type name keep their member wherever a row takes a type.
        {RedirectClass::SceneObject, "GetComponentInParent", 0, {"System.String"}, 0},
        {RedirectClass::SceneObject, "GetComponents", 0, {"System.String"}, 0},
        {RedirectClass::Component, "GetComponentsInChildren", 0, {"System.String", "System.Boolean"}, 0},
        {RedirectClass::EngineObject, "FindObjectOfType", 0, {"System.String"}, 0},
        {RedirectClass::HotResources, "Load", 0, {"System.String", "System.String"}, 0},
        {RedirectClass::HotResources, "LoadAsync", 0, {"System.String", "System.String", "Action<Object>"}, 0},
        {RedirectClass::MessageSerializer, "Serialize", 0, {"Stream", "System.String", "System.Object"}, 0},
        {RedirectClass::Component, "GetComponentInParent", 0, {"System.Type"}, 51},
        {RedirectClass::SceneObject, "GetComponentInParent", 2, {}, 27}, // two generic arguments are plain
        // All in descendants, generic: a flag, a flag and a list, a list, more than two, none.
        {RedirectClass::SceneObject, "GetComponentsInChildren", 1, {"System.Boolean"}, 28},
        {RedirectClass::SceneObject, "GetComponentsInChildren", 1, {"System.Boolean", "LiveList<T>"}, 29},
        {RedirectClass::SceneObject, "GetComponentsInChildren", 1, {"LiveList<T>"}, 30},
        {RedirectClass::SceneObject, "GetComponentsInChildren", 1, {"System.Boolean", "a", "b"}, 30},
        {RedirectClass::SceneObject, "GetComponentsInChildren", 1, {}, 31},
        {RedirectClass::Component, "GetComponentsInChildren", 1, {"LiveList<T>"}, 54},
        {RedirectClass::Component, "GetComponentsInChildren", 0, {"System.Type"}, 57},
        // All in ancestors: a generic form with one list parameter has no row, unlike its twin for descendants.
        {RedirectClass::SceneObject, "GetComponentsInParent", 1, {"System.Boolean"}, 34},
        {RedirectClass::SceneObject, "GetComponentsInParent", 1, {"LiveList<T>"}, 0},
        {RedirectClass::Component, "GetComponentsInParent", 1, {"System.Boolean", "LiveList<T>"}, 59},
        {RedirectClass::Component, "GetComponentsInParent", 0, {"System.Type", "System.Boolean"}, 61},
        {RedirectClass::EngineObject, "Destroy", 0, {"Object", "System.Single"}, 66},
        {RedirectClass::EngineObject, "Destroy", 0, {"Object"}, 67},
        {RedirectClass::EngineObject, "DontDestroyOnLoad", 0, {"SceneObject"}, 70},
        {RedirectClass::ResourceLoader, "Load", 0, {"System.String"}, 0}, // the untyped load stays
        {RedirectClass::ResourceLoader, "Load", 1, {"System.String"}, 73},
        {RedirectClass::ResourceLoader, "Load", 0, {"System.String", "System.Type"}, 74},
        {RedirectClass::ResourceLoader, "FindObjectsOfTypeAll", 1, {}, 71},
        {RedirectClass::EngineObject, "FindObjectsOfTypeAll", 1, {}, 0}, // only the loader's generic form
        {RedirectClass::HotResources, "Load", 0, {"System.String"}, 0},
        {RedirectClass::HotResources, "LoadAsync", 0, {"System.String", "Action<Object>"}, 0},
        {RedirectClass::HotResources, "LoadAsync", 1, {"System.String", "Action<Object>"}, 87},
        {RedirectClass::HotResources, "LoadAsync", 0, {"System.String", "System.Type", "Action<Object>"}, 88},
        {RedirectClass::TransformHelper, "FindChild", 1, {"SceneObject", "System.String"}, 89},
        {RedirectClass::TransformHelper, "FindChild", 1, {"Transform", "System.String"}, 90},
        {RedirectClass::TransformHelper, "FindChild", 0, {"Transform", "System.String"}, 0},
        {RedirectClass::TransformHelper, "FindParent", 1, {"Transform"}, 92},
        {RedirectClass::MessageSerializer, "Serialize", 1, {"Stream", "T"}, 95},
        {RedirectClass::MessageSerializer, "Serialize", 0, {"Stream", "System.Type", "System.Object"}, 94},
        {RedirectClass::MessageSerializer, "Deserialize", 0, {"System.Type", "Stream"}, 97},
        {RedirectClass::JsonUtility, "FromJson", 0, {"System.String", "System.Type"}, 80},
        {RedirectClass::JsonUtility, "ToJson", 0, {"System.Object"}, 82},
        // Table A: exact parameter lists, or the name alone.
        {RedirectClass::Behaviour, "IsInvoking", 0, {"System.String"}, 3},
        {RedirectClass::Behaviour, "IsInvoking", 0, {}, 4},
        {RedirectClass::Behaviour, "StartCoroutine", 0, {"System.String", "System.Object"}, 8},
        {RedirectClass::Behaviour, "StartCoroutine", 0, {"System.Collections.IEnumerator"}, 9},
        {RedirectClass::Behaviour, "StopCoroutine", 0, {"RoutineHandle"}, 11},
        {RedirectClass::Behaviour, "StopCoroutine", 0, {"System.String"}, 0}, // the engine's own
        {RedirectClass::Behaviour, "Invoke", 0, {"System.String", "System.Single"}, 1},
        {RedirectClass::UntypedList, "IndexOf", 0, {"System.Object", "System.Int32"}, 99},
        {RedirectClass::UntypedList, "LastIndexOf", 0, {"System.Object", "System.Int32", "System.Int32"}, 103},
        {RedirectClass::EnumBase, "IsDefined", 0, {"System.Type", "System.Object"}, 104},
    };
    for (const Case& c : cases) {
        const RedirectRow* row = RowFor(c.owner, c.name, c.arity, c.params);
        EXPECT_EQ(row != nullptr ? row->row : 0, c.row) << RedirectClassName(c.owner) << "." << c.name << " arity "
                                                        << c.arity << " with " << c.params.size() << " parameters";
    }
}

// The contract this program would generate: every row of the contract's classes finds its method, and the
// engine's own overloads go to the rows their arity and count pick.
TEST(RedirectionTables, SelectTheContractsMethods) {
    const ContractModel contract = ContractModel::FromReflection();
    RedirectionSelection selection = SelectRedirections(contract);
    EXPECT_TRUE(selection.problems.empty()) << selection.problems.front();

    std::map<int, std::vector<const MemberSlot*>> byRow;
    std::set<uint32_t> slots;
    for (const SelectedRedirection& s : selection.selected) {
        byRow[s.row->row].push_back(s.slot);
        EXPECT_TRUE(slots.insert(s.slot->id).second) << "slot " << s.slot->id << " selected twice";
    }
    // Table A: one method per row, in row order first.
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(byRow[row].size(), 1u) << "row " << row;
    ASSERT_GE(selection.selected.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(selection.selected[i].row->row, i + 1);
    // Every row of tables B and C whose class the contract has finds at least one method.
    std::vector<int> unmatched;
    for (const RedirectRow& row : RedirectionRows()) {
        if (row.row <= 12 || IsRuntimeServedRow(row.row)) continue;
        if (contract.FindType(RedirectClassName(row.owner)) == nullptr) continue;
        if (byRow[row.row].empty()) unmatched.push_back(row.row);
    }
    EXPECT_TRUE(unmatched.empty()) << "first row without a method: " << unmatched.front();

    auto rowOf = [&](const char* owner, const char* name, const Params& params) {
        for (const SelectedRedirection& s : selection.selected)
            if (s.slot->owner->FullName() == owner && s.slot->name == name && s.slot->genericArity == 0 &&
                s.slot->parameterTypeNames == params)
                return s.row->row;
        return 0;
    };
    // The engine's look-ups by type name: only the one the tables name by its text (rows 17 and 41) is
    // redirected; the others keep the engine's member, as does the add by name.
    EXPECT_EQ(rowOf("SceneObject", "GetComponent", {"System.String"}), 17);
    EXPECT_EQ(rowOf("Component", "GetComponent", {"System.String"}), 41);
    EXPECT_EQ(rowOf("SceneObject", "GetComponentInParent", {"System.String"}), 0);
    EXPECT_EQ(rowOf("SceneObject", "GetComponentsInChildren", {"System.String", "System.Boolean"}), 0);
    EXPECT_EQ(rowOf("SceneObject", "AddComponent", {"System.String"}), 0);
    EXPECT_EQ(rowOf("HotResources", "Load", {"System.String", "System.String"}), 0);
    EXPECT_EQ(rowOf("SceneObject", "GetComponentInParent", {"System.Type"}), 27);
    EXPECT_EQ(rowOf("HotResources", "Load", {"System.String", "System.Type"}), 84);
    EXPECT_EQ(rowOf("Behaviour", "Invoke", {"System.String", "System.Single"}), 1);
    EXPECT_EQ(rowOf("Behaviour", "CancelInvoke", {}), 6);
}

TEST(DelegateTables, HoldTheConvertorsAndSignaturesInOrder) {
    const std::vector<DelegateRow>& convertors = DelegateConvertorRows();
    const std::vector<DelegateRow>& signatures = DelegateSignatureRows();
    ASSERT_EQ(convertors.size(), 37u);
    ASSERT_EQ(signatures.size(), 61u);
    for (size_t i = 0; i < convertors.size(); ++i)
        EXPECT_EQ(convertors[i].label, "C" + std::to_string(i + 1));
    for (size_t i = 0; i < 22; ++i)
        EXPECT_EQ(signatures[i].label, "A" + std::to_string(i + 1));
    for (size_t i = 22; i < 61; ++i)
        EXPECT_EQ(signatures[i].label, "F" + std::to_string(i - 21));

    // Every registered row is complete, and a convertor's carrier is a registered signature or the built-in
    // parameterless action.
    auto sameShape = [](const DelegateRow& a, const DelegateRow& b) {
        return a.params == b.params && a.result == b.result;
    };
    for (const DelegateRow& c : convertors) {
        if (!c.deferred.empty()) continue;
        ASSERT_NE(c.nativeType, nullptr) << c.label;
        EXPECT_EQ(c.nativeType->args.size(), c.params.size()) << c.label;
        EXPECT_EQ(c.nativeType->result == nullptr, c.result == nullptr) << c.label;
        // The input field's native callback takes its character as a 32-bit code, so its carrier is its own
        // delegate, accepted by the convertor's name; the tables' 16-bit form is registered as F28.
        bool carried = (c.params.empty() && c.result == nullptr) || c.label == "C27";
        for (const DelegateRow& s : signatures)
            if (s.deferred.empty() && sameShape(c, s)) carried = true;
        EXPECT_TRUE(carried) << c.label << " (" << c.describe << ") has no registered carrier";
    }
    for (const DelegateRow& s : signatures) {
        if (!s.deferred.empty()) continue;
        EXPECT_LE(s.params.size(), 4u) << s.label;
        EXPECT_EQ(s.label[0] == 'F', s.result != nullptr) << s.label;
    }
    // The 61 signatures are distinct.
    for (size_t i = 0; i < signatures.size(); ++i)
        for (size_t j = i + 1; j < signatures.size(); ++j)
            if (signatures[i].deferred.empty() && signatures[j].deferred.empty())
                EXPECT_FALSE(sameShape(signatures[i], signatures[j]) &&
                             signatures[i].label[0] == signatures[j].label[0])
                    << signatures[i].label << " and " << signatures[j].label;
}

// The rows over messages name the message wrapper, the interface through whose adaptor native code holds a
// game's message, in every parameter; the engine's message base class is named by no row.
TEST(DelegateTables, MessageRowsTakeTheMessageWrapper) {
    const std::map<std::string, size_t> messageRows = {{"C4", 1}, {"C8", 2},  {"F7", 1},
                                                       {"F9", 1}, {"F13", 2}, {"F20", 2}};
    const TypeInfo* wrapper = &ClassType<IExtensibleMessage>();
    std::set<std::string> seen;
    for (const auto* rows : {&DelegateConvertorRows(), &DelegateSignatureRows()})
        for (const DelegateRow& row : *rows) {
            if (!row.deferred.empty()) continue;
            SCOPED_TRACE(row.label);
            std::vector<const TypeInfo*> params = row.params;
            if (row.nativeType != nullptr)
                params.insert(params.end(), row.nativeType->args.begin(), row.nativeType->args.end());
            size_t wrappers = std::count(params.begin(), params.end(), wrapper);
            EXPECT_EQ(std::count(params.begin(), params.end(), &ClassType<ExtensibleMessage>()), 0);
            if (wrappers == 0) continue;
            seen.insert(row.label);
            ASSERT_TRUE(messageRows.contains(row.label)) << "names the message wrapper";
            // A convertor's own parameters and its native callback's each name it once a parameter.
            EXPECT_EQ(wrappers, messageRows.at(row.label) * (row.nativeType != nullptr ? 2 : 1));
            EXPECT_EQ(params.size(), wrappers);
        }
    EXPECT_EQ(seen.size(), messageRows.size());
}

// The rows over classes of the libraries above the bindings (the battle's records and units, the master
// server's records, the network packet) name those classes, found by their reflected names, in every parameter,
// and a convertor's native callback takes the same.
TEST(DelegateTables, RowsOverClassesAboveTheBindingsNameThoseClasses) {
    struct Named {
        std::vector<const char*> params;
        const TypeInfo* result; // null for an action
    };
    const char* plunder = "GameData.PBPlunderSceneInfoProperty";
    const char* city = "GameData.CityAndMarchData";
    const char* skill = "GameData.PBSkillProperty";
    const char* actor = "BattleSystemMachine.ActorProperty";
    const char* role = "BattleSystemMachine.RoleControl";
    const char* tower = "GameData.PBtowerPassProperty";
    const char* clearance = "GameData.PBclearanceProperty";
    const char* account = "AcountRegData";
    const TypeInfo* boolean = &BoolType();
    const TypeInfo* integer = &TypeOf<int32_t>();
    const std::map<std::string, Named> named = {
        {"C5", {{"OneServerData"}, boolean}},
        {"C23", {{plunder}, boolean}},
        {"C24", {{city}, boolean}},
        {"C28", {{skill, skill}, integer}},
        {"C29", {{skill}, boolean}},
        {"C30", {{"PassData"}, boolean}},
        {"C31", {{actor}, boolean}},
        {"C32", {{role}, boolean}},
        {"C33", {{actor, actor}, integer}},
        {"C34", {{tower}, boolean}},
        {"C35", {{clearance}, boolean}},
        {"C37", {{account}, boolean}},
        {"A9", {{"ClientNetwork.NetPacket"}, nullptr}},
        {"F8", {{"OneServerData"}, boolean}},
        {"F26", {{plunder}, boolean}},
        {"F27", {{city}, boolean}},
        {"F29", {{skill, skill}, integer}},
        {"F30", {{skill}, boolean}},
        {"F31", {{"PassData"}, boolean}},
        {"F32", {{actor}, boolean}},
        {"F33", {{role}, boolean}},
        {"F34", {{actor, actor}, integer}},
        {"F35", {{tower}, boolean}},
        {"F36", {{clearance}, boolean}},
        {"F37", {{"OneHeroIdData"}, integer}},
        {"F38", {{account, account}, boolean}},
        {"F39", {{account}, boolean}},
    };
    std::set<std::string> seen;
    for (const auto* rows : {&DelegateConvertorRows(), &DelegateSignatureRows()})
        for (const DelegateRow& row : *rows) {
            auto it = named.find(row.label);
            if (it == named.end()) continue;
            SCOPED_TRACE(row.label);
            seen.insert(row.label);
            ASSERT_EQ(row.deferred, "");
            std::vector<const TypeInfo*> params;
            for (const char* name : it->second.params) {
                params.push_back(TypeInfo::Find(name));
                ASSERT_NE(params.back(), nullptr) << name;
                EXPECT_EQ(params.back()->FullName(), name);
            }
            const TypeInfo* result = it->second.result;
            EXPECT_EQ(row.params, params);
            EXPECT_EQ(row.result, result);
            if (row.label[0] != 'C') continue;
            ASSERT_NE(row.nativeType, nullptr);
            EXPECT_EQ(row.nativeType->args, params);
            EXPECT_EQ(row.nativeType->result, result);
            std::string kind = result == &BoolType() ? "predicate of " : "comparison of ";
            EXPECT_EQ(row.describe, kind + params[0]->name);
        }
    EXPECT_EQ(seen.size(), named.size());
}

// The rows that register nothing, and why: the runtime's own types, whose delegates only the runtime's own
// library takes and calls.
TEST(DelegateTables, DeferOnlyTheRuntimesOwnRows) {
    const std::set<std::string> runtimes = {"C3", "C36", "A8", "F14"};
    std::set<std::string> deferred;
    for (const auto* rows : {&DelegateConvertorRows(), &DelegateSignatureRows()})
        for (const DelegateRow& row : *rows) {
            if (row.deferred.empty()) continue;
            deferred.insert(row.label);
            SCOPED_TRACE(row.label + ": " + row.deferred);
            EXPECT_TRUE(row.deferred.starts_with("the runtime's own ")) << "no reason given";
        }
    EXPECT_EQ(deferred, runtimes);
}

} // namespace
} // namespace garrison
