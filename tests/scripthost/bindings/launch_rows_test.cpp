// Row by row: which contract method each of rows 1-97 redirects in this program's contract, and what game code
// gets from rows 98-104, the runtime library's own list searches and enumeration test, with hot objects.

#include "engine/reflect.h"
#include "scripthost/bindings/redirection_tables.h"
#include "scripthost/contract/contract_model.h"

#include "bindings_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace garrison {
namespace {

// Checks which contract methods the redirection tables take over, and what the runtime library
// answers for the calls left to it. The first two tests need no script host: they build a contract
// model, pass it to SelectRedirections and compare the chosen slots and reported problems with
// expected text. Describe turns a chosen slot into that text, so its format and the strings in the
// expected list must change together. The remaining tests go through the RuntimeRows fixture,
// which sends a method name and arguments to the script host and gets one string back, or read the
// call registry that start-up has filled.
std::string Describe(const MemberSlot& slot) {
    // The "<T>" marks a slot with exactly one type parameter and keeps pairs such as
    // GetComponents<T>() and GetComponents(System.Type) visibly different. A slot with two type
    // parameters would be printed like a plain method, so the expected list could not tell those
    // apart without a change here.
    std::string text = slot.owner->FullName() + "." + slot.name + (slot.genericArity == 1 ? "<T>(" : "(");
    // The separator goes before every name but the first, so a method without parameters ends as
    // "()", as in "Behaviour.IsInvoking()", and two parameters give "(System.String,
    // System.Single)".
    for (size_t i = 0; i < slot.parameterTypeNames.size(); ++i)
        text += (i == 0 ? "" : ", ") + slot.parameterTypeNames[i];
    return text + ")";
}

// Each row takes exactly one method of this contract, the one its operation and overload name; every other
// method of the tables' classes (the engine's look-ups by type name, the untyped loads, the plain FindChild and
// FindParent) keeps its member.
TEST(RedirectionRows, EachRowTakesTheOneMethodItNames) {
    // The position in this list is the row number less one: the first string is row 1 and the last
    // is row 97. The numbers at the line ends are for the reader and are not checked, so a string
    // inserted or dropped in the middle shifts the expectation of all rows after it. The length of
    // the list also sets the highest row number the loop below accepts.
    const std::vector<std::string> expected = {
        "Behaviour.Invoke(System.String, System.Single)",                                            // 1
        "Behaviour.InvokeRepeating(System.String, System.Single, System.Single)",                    // 2
        "Behaviour.IsInvoking(System.String)",                                                       // 3
        "Behaviour.IsInvoking()",                                                                    // 4
        "Behaviour.CancelInvoke(System.String)",                                                     // 5
        "Behaviour.CancelInvoke()",                                                                  // 6
        "Behaviour.StartCoroutine(System.String)",                                                   // 7
        "Behaviour.StartCoroutine(System.String, System.Object)",                                    // 8
        "Behaviour.StartCoroutine(System.Collections.IEnumerator)",                                  // 9
        "Behaviour.StopCoroutine(System.Collections.IEnumerator)",                                   // 10
        "Behaviour.StopCoroutine(RoutineHandle)",                                                    // 11
        "Behaviour.StopAllCoroutines()",                                                             // 12
        "SceneObject.AddComponent<T>()",                                                             // 13
        "SceneObject.AddComponent(System.Type)",                                                     // 14
        "SceneObject.GetComponent<T>()",                                                             // 15
        "SceneObject.GetComponent(System.Type)",                                                     // 16
        "SceneObject.GetComponent(System.String)",                                                   // 17
        "SceneObject.GetComponents<T>(System.Collections.Generic.List`1)",                           // 18
        "SceneObject.GetComponents<T>()",                                                            // 19
        "SceneObject.GetComponents(System.Type, System.Collections.Generic.List`1)",                 // 20
        "SceneObject.GetComponents(System.Type)",                                                    // 21
        "SceneObject.GetComponentInChildren<T>(System.Boolean)",                                     // 22
        "SceneObject.GetComponentInChildren<T>()",                                                   // 23
        "SceneObject.GetComponentInChildren(System.Type, System.Boolean)",                           // 24
        "SceneObject.GetComponentInChildren(System.Type)",                                           // 25
        "SceneObject.GetComponentInParent<T>()",                                                     // 26
        "SceneObject.GetComponentInParent(System.Type)",                                             // 27
        "SceneObject.GetComponentsInChildren<T>(System.Boolean)",                                    // 28
        "SceneObject.GetComponentsInChildren<T>(System.Boolean, System.Collections.Generic.List`1)", // 29
        "SceneObject.GetComponentsInChildren<T>(System.Collections.Generic.List`1)",                 // 30
        "SceneObject.GetComponentsInChildren<T>()",                                                  // 31
        "SceneObject.GetComponentsInChildren(System.Type, System.Boolean)",                          // 32
        "SceneObject.GetComponentsInChildren(System.Type)",                                          // 33
        "SceneObject.GetComponentsInParent<T>(System.Boolean)",                                      // 34
        "SceneObject.GetComponentsInParent<T>(System.Boolean, System.Collections.Generic.List`1)",   // 35
        "SceneObject.GetComponentsInParent<T>()",                                                    // 36
        "SceneObject.GetComponentsInParent(System.Type, System.Boolean)",                            // 37
        "SceneObject.GetComponentsInParent(System.Type)",                                            // 38
        "Component.GetComponent<T>()",                                                               // 39
        "Component.GetComponent(System.Type)",                                                       // 40
        "Component.GetComponent(System.String)",                                                     // 41
        "Component.GetComponents<T>(System.Collections.Generic.List`1)",                             // 42
        "Component.GetComponents<T>()",                                                              // 43
        "Component.GetComponents(System.Type, System.Collections.Generic.List`1)",                   // 44
        "Component.GetComponents(System.Type)",                                                      // 45
        "Component.GetComponentInChildren<T>(System.Boolean)",                                       // 46
        "Component.GetComponentInChildren<T>()",                                                     // 47
        "Component.GetComponentInChildren(System.Type, System.Boolean)",                             // 48
        "Component.GetComponentInChildren(System.Type)",                                             // 49
        "Component.GetComponentInParent<T>()",                                                       // 50
        "Component.GetComponentInParent(System.Type)",                                               // 51
        "Component.GetComponentsInChildren<T>(System.Boolean)",                                      // 52
        "Component.GetComponentsInChildren<T>(System.Boolean, System.Collections.Generic.List`1)",   // 53
        "Component.GetComponentsInChildren<T>(System.Collections.Generic.List`1)",                   // 54
        "Component.GetComponentsInChildren<T>()",                                                    // 55
        "Component.GetComponentsInChildren(System.Type, System.Boolean)",                            // 56
        "Component.GetComponentsInChildren(System.Type)",                                            // 57
        "Component.GetComponentsInParent<T>(System.Boolean)",                                        // 58
        "Component.GetComponentsInParent<T>(System.Boolean, System.Collections.Generic.List`1)",     // 59
        "Component.GetComponentsInParent<T>()",                                                      // 60
        "Component.GetComponentsInParent(System.Type, System.Boolean)",                              // 61
        "Component.GetComponentsInParent(System.Type)",                                              // 62
        "Object.FindObjectOfType<T>()",                                                              // 63
        "Object.FindObjectOfType(System.Type)",                                                      // 64
        "Object.FindObjectsOfTypeAll(System.Type)",                                                  // 65
        "Object.Destroy(Object, System.Single)",                                                     // 66
        "Object.Destroy(Object)",                                                                    // 67
        "Object.DestroyImmediate(Object, System.Boolean)",                                           // 68
        "Object.DestroyImmediate(Object)",                                                           // 69
        "Object.DontDestroyOnLoad(Object)",                                                          // 70
        "Resources.FindObjectsOfTypeAll<T>()",                                                       // 71
        "Resources.FindObjectsOfTypeAll(System.Type)",                                               // 72
        "Resources.Load<T>(System.String)",                                                          // 73
        "Resources.Load(System.String, System.Type)",                                                // 74
        "Resources.LoadAll<T>(System.String)",                                                       // 75
        "Resources.LoadAll(System.String, System.Type)",                                             // 76
        "Resources.LoadAsync<T>(System.String)",                                                     // 77
        "Resources.LoadAsync(System.String, System.Type)",                                           // 78
        "JsonUtility.FromJson<T>(System.String)",                                                    // 79
        "JsonUtility.FromJson(System.String, System.Type)",                                          // 80
        "JsonUtility.ToJson(System.Object, System.Boolean)",                                         // 81
        "JsonUtility.ToJson(System.Object)",                                                         // 82
        "HotResources.Load<T>(System.String)",                                                       // 83
        "HotResources.Load(System.String, System.Type)",                                             // 84
        "HotResources.LoadAll<T>(System.String)",                                                    // 85
        "HotResources.LoadAll(System.String, System.Type)",                                          // 86
        "HotResources.LoadAsync<T>(System.String, System.Action`1)",                                 // 87
        "HotResources.LoadAsync(System.String, System.Type, System.Action`1)",                       // 88
        "TransformHelper.FindChild<T>(SceneObject, System.String)",                                  // 89
        "TransformHelper.FindChild<T>(Transform, System.String)",                                    // 90
        "TransformHelper.FindParent<T>(Transform, System.String)",                                   // 91
        "TransformHelper.FindParent<T>(Transform)",                                                  // 92
        "MessageSerializer.Serialize(System.IO.Stream, System.Object)",                              // 93
        "MessageSerializer.Serialize(System.IO.Stream, System.Type, System.Object)",                 // 94
        "MessageSerializer.Serialize<T>(System.IO.Stream, T)",                                       // 95
        "MessageSerializer.Deserialize<T>(System.IO.Stream)",                                        // 96
        "MessageSerializer.Deserialize(System.Type, System.IO.Stream)",                              // 97
    };
    const ContractModel contract = ContractModel::FromReflection();
    const RedirectionSelection selection = SelectRedirections(contract);
    // The streamed front() is evaluated only when the expectation fails, which means there is at
    // least one problem, so it never reads from an empty list. It shows just the first problem;
    // the test then goes on, and the comparison by row shows which rows came out wrong.
    EXPECT_TRUE(selection.problems.empty()) << selection.problems.front();
    // A list of texts for each row, not a single text, so that a row which selected nothing stays
    // empty and a row which selected two methods keeps both. With one string per row, a second
    // match would overwrite the first unseen.
    std::vector<std::vector<std::string>> byRow(expected.size());
    for (const SelectedRedirection& s : selection.selected) {
        // These two checks guard the index below and therefore have to end the test, not just note
        // a failure. Row 0 would become index -1, which wraps to a huge number when cast to
        // size_t, and row 98 would be index 97, one past the end of the 97 lists.
        ASSERT_GE(s.row->row, 1);
        ASSERT_LE(s.row->row, static_cast<int>(expected.size())) << "rows 98-104 select no contract method";
        // Rows count from 1 and the vector from 0: row 39 puts "Component.GetComponent<T>()" into
        // byRow[38]. The order in which the selection lists its results does not matter between
        // rows.
        byRow[static_cast<size_t>(s.row->row - 1)].push_back(Describe(*s.slot));
    }
    // Comparing with a list of one string checks two things at once, that the row chose exactly
    // one method and that it is the right one. A mismatch does not stop the loop, so one run
    // reports all the rows that differ, by their number from 1.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(byRow[i], std::vector<std::string>{expected[i]}) << "row " << i + 1;
}

// A build whose behaviour class lacks the methods of table A: each row names what it did not find, and the
// start-up logs them and goes on.
TEST(RedirectionRows, NameTheBehaviourRowsThatFindNoMethod) {
    // A model built from no types at all stands for the build without those methods, so the
    // outcome does not depend on what this program's own contract holds.
    const ContractModel contract = ContractModel::FromTypes({}, {});
    const RedirectionSelection selection = SelectRedirections(contract);
    EXPECT_TRUE(selection.selected.empty());
    // Twelve is the number of Behaviour rows, 1 to 12, in the list of the test above. The other
    // rows find nothing in an empty model either, yet are expected to add no problem. The check
    // ends the test on a mismatch because the lines below index into the list.
    ASSERT_EQ(selection.problems.size(), 12u);
    // Problems are expected in row order, so row n sits at index n - 1. The three samples cover
    // the forms of the message: a method named without parameters, one with an empty parameter
    // list, and one with its parameter types spelled out. Invoke has a single form among the rows,
    // while IsInvoking and StartCoroutine have several that only the parameters tell apart.
    EXPECT_EQ(selection.problems[0], "row 1: Behaviour has no method Invoke");
    EXPECT_EQ(selection.problems[3], "row 4: Behaviour has no method IsInvoking()");
    EXPECT_EQ(selection.problems[7], "row 8: Behaviour has no method StartCoroutine(System.String, System.Object)");
}

// Fixture for the rows that the runtime library serves itself. The managed side does the searching
// and joins its findings with commas, and the tests compare that whole string, so a changed result
// and a changed order of results both show. The type name that Run passes to the host is the same
// word as this class's name, but it is a separate string: renaming one does not rename the other.
class RuntimeRows : public testing::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // A skip raised in the base SetUp leaves only that function, and control comes back here.
        // Without this return the lines below would go on to create objects for a test that is not
        // going to run.
        if (IsSkipped()) return;
        host = SceneObject::Create("Host");
        Adapt(*host, "B1");
        Adapt(*host, "B2");
    }
    // Static, so it cannot reach host; a test that needs the object passes it as an argument. A
    // call that returns nothing and one that returns null both give an empty string, which an
    // expectation cannot tell from a method that returned empty text.
    static std::string Run(const std::string& name, std::vector<Value> args = {}) {
        // The call is described as a sequence of steps, here with a single one. The parameter list
        // is always allocated, so a call without arguments, such as "Defined", carries an empty
        // list and not a null pointer. The designated initializers have to keep the order in which
        // InvokeStack declares its fields.
        auto steps =
            std::array{InvokeStack{.Name = name, .param = std::make_shared<std::vector<Value>>(std::move(args))}};
        Value result = ScriptHostManager::Invoke(std::string_view("RuntimeRows"), steps);
        return result.IsVoid() || result.IsNull() ? "" : result.AsString();
    }
    // Set by SetUp after the skip check, and new for each test, since the test framework builds a
    // fresh fixture every time.
    Handle<SceneObject> host;
};

// Rows 98-103: the runtime's own searches compare hot objects by the hot class's equality (identity for a
// behaviour, the class's Equals where it has one), over the range each form names.
TEST_F(RuntimeRows, TheListsSearchesFindHotObjectsOverEachFormsRange) {
    // The adjacent literals form one string of seventeen numbers, so every group but the last
    // needs its closing comma. A number is an index into the whole list, not an offset from the
    // start given, and -1 means not found. The forms with a range run in opposite directions:
    // IndexOf with start 1 and count 3 looks at 1, 2 and 3, while LastIndexOf with start 4 and
    // count 2 looks at 4 and then 3.
    EXPECT_EQ(Run("Searches", {Of(host)}),
              "1,2,-1,"   // IndexOf (value)
              "4,-1,3,"   // IndexOf (value, start)
              "-1,4,0,"   // IndexOf (value, start, count)
              "3,3,"      // LastIndexOf (value)
              "1,-1,0,"   // LastIndexOf (value, start)
              "-1,0,-1"); // LastIndexOf (value, start, count)
    // A range outside the list is refused by the list itself, a hot value or not.
    EXPECT_EQ(Run("OutOfRange", {Of(host)}),
              "ArgumentOutOfRangeException,ArgumentOutOfRangeException,ArgumentOutOfRangeException");
}

// Row 104: the runtime's own enumeration test, by name or by number, for the game's enumerations and the
// contract's; a class that is no enumeration and a missing type or value are refused.
TEST_F(RuntimeRows, TheEnumerationTestKnowsHotAndNativeEnumerations) {
    // Six answers come first, then the names of three exceptions. In the runtime library
    // ArgumentNullException derives from ArgumentException, so comparing the names, and not just
    // that something was thrown, keeps a class that is no enumeration apart from a missing type or
    // value.
    EXPECT_EQ(Run("Defined"), "True,False,True,False,True,False,ArgumentException,ArgumentNullException,"
                              "ArgumentNullException");
}

// The start-up records each of the seven as served by the runtime, with the method it found there.
TEST_F(RuntimeRows, AreRecordedWithTheMethodTheRuntimeServesThemWith) {
    // Each record is flattened to its row number and method text, so a single comparison covers
    // number, method, order and count, and a failure prints both lists in readable form.
    std::vector<std::string> served;
    for (const CallRegistry::RuntimeServed& s : ScriptHostManager::appdomain()->Calls().ServedByRuntime())
        served.push_back(std::to_string(s.row) + " " + s.what);
    // The parentheses around the expected vector are needed: the preprocessor does not treat
    // braces as grouping and would split the macro's arguments at the commas between the strings.
    // The ArrayList entries carry their parameter types because the overloads differ in nothing
    // else; the entry for row 104 is the bare method name.
    EXPECT_EQ(served, (std::vector<std::string>{
                          "98 System.Collections.ArrayList::IndexOf(System.Object)",
                          "99 System.Collections.ArrayList::IndexOf(System.Object, System.Int32)",
                          "100 System.Collections.ArrayList::IndexOf(System.Object, System.Int32, System.Int32)",
                          "101 System.Collections.ArrayList::LastIndexOf(System.Object)",
                          "102 System.Collections.ArrayList::LastIndexOf(System.Object, System.Int32)",
                          "103 System.Collections.ArrayList::LastIndexOf(System.Object, System.Int32, System.Int32)",
                          "104 System.Enum::IsDefined",
                      }));
}

} // namespace
} // namespace garrison
