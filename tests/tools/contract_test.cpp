// The contract generator: what each kind of member becomes, the members it refuses by name, the canonical
// order and hash, and C# compiled against the contract that the build wrote.

#include "contract.h"

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "scripthost/contract/contract_model.h"
#include "scripthost/contract/csharp_names.h"
#include "scripthost/contract/csharp_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace garrison::testing {

// Never registered.
class Widget : public Object {};
// These two have no reflection block on purpose. Secret appears as a result and as a list element,
// SecretBase as a base class, and each use has its own refusal message.
struct Secret {};
struct SecretBase {};

enum class Banner { Red, Blue };

// Members the contract cannot express, beside members it can.
class Bastion : public Behaviour {
public:
    // This field and the method Range are both registered as "range", which gives the clash of a
    // field and a method.
    int range = 0;
    int level = 0;
    // Five parameters, one more than the limit of 4 that the refusal message names.
    std::function<void(int, int, int, int, int)> onVolley;
    std::vector<std::shared_ptr<Secret>> stash;
    void Aim(Handle<Widget>) {}
    std::shared_ptr<Secret> Reveal() { return nullptr; }
    int Range() const { return range; }
    void Fire(int) {}
    // Registered as a second "Fire". A const reference to int and a plain int are both `int` in
    // C#, so the two overloads cannot stand side by side.
    void FireAgain(const int&) {}
    int Self() const { return 0; }
    // Registered twice, as "Hold fast" and as "Hold". The first is refused for its name and the
    // second has to bind all the same.
    void Hold() {}
};
// The base is refused while `guards` still gets its slots, so one bad part does not take the whole
// type away.
struct Outpost : SecretBase {
    int guards = 0;
};
// The place in the contract comes from the registered name, "Bastion.Wing.Depot". No type called
// Bastion.Wing is registered, so the nesting cannot be built.
struct Depot {
    int crates = 0;
};

// One member of each kind that binds.
struct Keep {
    // The default constructor counts as well: together with the registered one that takes an int,
    // Keep gets two constructor slots.
    Keep() = default;
    explicit Keep(int g) : garrison(g) {}
    float height = 0;
    int garrison = 0;
    bool open = false;
    // An unsigned 64-bit value uses the same carrier letter, W, as the int, the bool and the enum
    // beside it.
    uint64_t stores = 0;
    std::string name;
    // Registered as "event", a C# keyword, so the contract writes it as @event and the tests look
    // it up by that spelling.
    std::string eventName;
    Banner banner = Banner::Red;
    Vector3 gate{0};
    std::vector<int> levels;
    std::map<std::string, int> tally;
    std::function<void(int)> onSiege;
    static int built;
    int Count(int a, int b) { return a + b; }
    // A vector, a float and a text in one call have no direct shape here, so the test expects this
    // method to go through CallBoxed.
    void Place(Vector3, float, std::string) {}
    // Its reference parameter is marked as an output where it is registered. Swap below takes a
    // reference without that mark and becomes `ref` in C#.
    bool TryTake(int& taken) {
        taken = garrison;
        return true;
    }
    void Swap(std::string& text) { text += "!"; }
    static int Total() { return built; }
};
int Keep::built = 0;

// Its registered name, "Keep.Cellar", starts with a registered type, so the contract nests it in
// Keep as Cellar.
struct Cellar {
    int barrels = 0;
};

// A value type made of plain floats, so it can cross as raw memory. Label is a value type too, but
// the string inside it rules that out.
struct Plate {
    float width = 0, depth = 0;
};
struct Label {
    int id = 0;
    std::string text;
};

// Seen as an interface that managed classes implement.
class Armory {
public:
    virtual ~Armory() = default;
    virtual int Stock(std::string item) = 0;
    virtual void Refill() = 0;
};
// A native class whose base is reflected as an interface. The contract refuses it, since it leaves
// such interfaces to managed classes.
class CityArmory : public Armory {
public:
    int Stock(std::string) override { return 0; }
    void Refill() override {}
};

// A generic family: one C# class for every registered instantiation.
template <class T>
struct Rank {
    T top{};
    int count = 0;
    void Push(T v) {
        top = v;
        ++count;
    }
    // Registered for Rank<float> alone. The two instantiations therefore disagree, and the family
    // test expects the refusal that follows.
    int Size() const { return count; }
};

} // namespace garrison::testing

// Specialisations have to stand before the first use that would instantiate the template, so they
// come ahead of the reflection blocks.
template <>
inline constexpr bool garrison::kValueType<garrison::testing::Plate> = true;
template <>
inline constexpr bool garrison::kValueType<garrison::testing::Label> = true;

namespace t = garrison::testing;

GARRISON_ENUM_NAMED(t::Banner, "Banner", Red, Blue)

GARRISON_REFLECT_NAMED(t::Bastion, "Bastion") {
    // Behaviour is a reflected base and draws no error, unlike the base of Outpost below.
    r.Base<garrison::Behaviour>();
    r.Field("range", &t::Bastion::range);
    r.Field("level", &t::Bastion::level);
    r.Field("onVolley", &t::Bastion::onVolley);
    r.Field("stash", &t::Bastion::stash);
    r.Method("Aim", &t::Bastion::Aim);
    r.Method("Reveal", &t::Bastion::Reveal);
    r.Method("range", &t::Bastion::Range);
    r.Method("Fire", &t::Bastion::Fire);
    r.Method("Fire", &t::Bastion::FireAgain);
    // Gives a member the name of its own class, which C# keeps for constructors.
    r.Method("Bastion", &t::Bastion::Self);
    r.Method("Hold fast", &t::Bastion::Hold);
    r.Method("Hold", &t::Bastion::Hold);
}
GARRISON_REFLECT_NAMED(t::Outpost, "Outpost") {
    r.Base<t::SecretBase>();
    r.Field("guards", &t::Outpost::guards);
}
GARRISON_REFLECT_NAMED(t::Depot, "Bastion.Wing.Depot") {
    r.Field("crates", &t::Depot::crates);
}

GARRISON_REFLECT_NAMED(t::Keep, "Keep") {
    // Names the parameter list of the constructor to bind. In C# it becomes `public Keep(int p0)`.
    r.Constructor<int>();
    r.Field("height", &t::Keep::height);
    r.Field("garrison", &t::Keep::garrison);
    r.Field("open", &t::Keep::open);
    r.Field("stores", &t::Keep::stores);
    r.Property("name", &t::Keep::name);
    r.Field("event", &t::Keep::eventName);
    r.Field("banner", &t::Keep::banner);
    r.Field("gate", &t::Keep::gate);
    r.Field("levels", &t::Keep::levels);
    r.Field("tally", &t::Keep::tally);
    r.Field("onSiege", &t::Keep::onSiege);
    r.StaticField("built", &t::Keep::built);
    r.Method("Count", &t::Keep::Count);
    r.Method("Place", &t::Keep::Place);
    // The index counts from 0, so this marks the first parameter. It turns the C# signature into
    // `out int p0`, and callers pass no value in.
    r.Method("TryTake", &t::Keep::TryTake).Out(0);
    r.Method("Swap", &t::Keep::Swap);
    r.Static("Total", &t::Keep::Total);
}
// Size is left out here and present in the Rank<float> block.
GARRISON_REFLECT_NAMED(t::Rank<int>, "Rank<Int32>") {
    r.Field("top", &t::Rank<int>::top);
    r.Field("count", &t::Rank<int>::count);
    r.Method("Push", &t::Rank<int>::Push);
}
GARRISON_REFLECT_NAMED(t::Rank<float>, "Rank<Single>") {
    r.Field("top", &t::Rank<float>::top);
    r.Field("count", &t::Rank<float>::count);
    r.Method("Push", &t::Rank<float>::Push);
    r.Method("Size", &t::Rank<float>::Size);
}
GARRISON_REFLECT_NAMED(t::Cellar, "Keep.Cellar") {
    r.Field("barrels", &t::Cellar::barrels);
}
GARRISON_REFLECT_NAMED(t::Armory, "Armory") {
    // Makes the contract write a C# interface with bare signatures instead of a class that calls
    // into native code.
    r.Interface();
    r.Method("Stock", &t::Armory::Stock);
    r.Method("Refill", &t::Armory::Refill);
}
GARRISON_REFLECT_NAMED(t::CityArmory, "CityArmory") {
    r.Base<t::Armory>();
}
GARRISON_REFLECT_NAMED(t::Plate, "Plate") {
    r.Field("width", &t::Plate::width);
    r.Field("depth", &t::Plate::depth);
    // A lambda in place of a member pointer: the receiver is its first argument. Area therefore
    // crosses as Static_R_R, with the struct passed by reference.
    r.Property("area", [](t::Plate& p) { return p.width * p.depth; });
    r.Method("Grow", [](t::Plate& p, float by) { p.width += by; });
}
GARRISON_REFLECT_NAMED(t::Label, "Label") {
    r.Field("id", &t::Label::id);
    r.Field("text", &t::Label::text);
    // Changes its receiver, a struct holding a text. The call is boxed, so the generated code has
    // to copy the changed struct back into `this` afterwards.
    r.Method("Stamp", [](t::Label& l) { l.text += "*"; });
}

namespace garrison::testing {
namespace {

// An unknown name fails the test but does not stop it, and it is left out of the result. The list
// can thus be shorter than the names given but holds no null.
std::vector<const TypeInfo*> TypesNamed(std::initializer_list<const char*> names) {
    std::vector<const TypeInfo*> types;
    for (const char* n : names) {
        const TypeInfo* type = TypeInfo::Find(n);
        EXPECT_NE(type, nullptr) << n;
        if (type != nullptr) types.push_back(type);
    }
    return types;
}

// Keeps the model's own order, so comparing the result with a fixed list also checks how the
// errors are sorted.
std::vector<std::string> Messages(const ContractModel& model) {
    std::vector<std::string> lines;
    for (const BindError& e : model.Errors())
        lines.push_back(e.Describe());
    return lines;
}

// Owner, name and kind must all match, since a field's read and write slots differ in kind alone.
// Among overloads the first match wins. The pointer leads into the model's own slots, so the model
// must outlive it; null means no such slot.
const MemberSlot* SlotOf(const ContractModel& model, std::string_view owner, std::string_view name,
                         MemberSlot::What what) {
    for (const MemberSlot& s : model.Slots())
        if (s.owner->FullName() == owner && s.name == name && s.what == what) return &s;
    return nullptr;
}

TEST(Contract, RefusesEachUnbindableMemberByNameWithItsReason) {
    ContractModel model =
        ContractModel::FromTypes(TypesNamed({"Bastion", "Outpost", "Bastion.Wing.Depot", "CityArmory"}), {});
    // The order is plain byte order, in which capitals come before small letters:
    // Bastion.Wing.Depot stands ahead of Bastion.onVolley. Of the two overloads named Fire, one is
    // reported and the other stays.
    const std::vector<std::string> expected = {
        "cannot bind Bastion.Aim: parameter 1 has type Handle<testing::Widget>, which is not reflected",
        "cannot bind Bastion.Bastion: a member cannot be named like its class",
        "cannot bind Bastion.Fire: another overload has the same C# parameters (int)",
        "cannot bind Bastion.Hold fast: its name is not a C# name",
        "cannot bind Bastion.Reveal: the result has type testing::Secret, which is not reflected",
        "cannot bind Bastion.Wing.Depot: it would be nested in Bastion through Wing, which is not a reflected type",
        "cannot bind Bastion.onVolley: the field has type Action<Int32,Int32,Int32,Int32,Int32>, which has more than 4 "
        "parameters",
        "cannot bind Bastion.range: a field or property and a method share the name",
        "cannot bind Bastion.stash: the field has type List<testing::Secret>, whose element type testing::Secret is "
        "not reflected",
        "cannot bind CityArmory: its base Armory is an interface, which only managed classes implement",
        "cannot bind Outpost: its base testing::SecretBase is not reflected",
    };
    EXPECT_EQ(Messages(model), expected);
    // The members beside them still bind.
    EXPECT_NE(SlotOf(model, "Bastion", "level", MemberSlot::What::FieldGet), nullptr);
    // The method bound under its valid name, although its other registration was refused.
    EXPECT_NE(SlotOf(model, "Bastion", "Hold", MemberSlot::What::Method), nullptr);
    EXPECT_NE(SlotOf(model, "Outpost", "guards", MemberSlot::What::FieldSet), nullptr);
}

TEST(Contract, TheToolReportsEveryUnbindableMemberAndWritesNothing) {
    // This program registers the members above, so the tool run inside it sees them.
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "garrison_contract_refused";
    // Clears what an earlier run may have left, since the last check of this test relies on the
    // file being absent.
    std::filesystem::remove_all(out);
    ::testing::internal::CaptureStderr();
    const int status = tool::RunContract({.out = out, .extras = {}, .mcs = "mcs"});
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // The tool must report the refusals through its exit status as well as in text, so that a
    // build calling it stops.
    EXPECT_EQ(status, 2);
    EXPECT_NE(printed.find("contract: cannot bind Bastion.Aim: parameter 1 has type Handle<testing::Widget>, which is "
                           "not reflected\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("contract: cannot bind Outpost: its base"), std::string::npos) << printed;
    EXPECT_FALSE(std::filesystem::exists(out / "Garrison.Contract.cs"));
}

TEST(Contract, EachKindCrossesByItsCarrier) {
    ContractModel model = ContractModel::FromTypes(TypesNamed({"Keep", "Keep.Cellar", "Plate", "Label", "Banner"}), {});
    // Ends the test on any refusal, because a refused member would have no slot to look up below.
    ASSERT_EQ(Messages(model), std::vector<std::string>{});
    using W = MemberSlot::What;
    struct Case {
        const char* owner;
        const char* name;
        W what;
        const char* call; // internal-call name, without "Garrison.Interop.Native::"
    };
    // In these names the first letter is the result and the letters after the next underscore are
    // the arguments: Count takes two ints and returns one, so Call_W_WW. V marks no result, R
    // floats and vectors, O texts, lists, maps and callbacks. The receiver of an instance member
    // is not spelled out.
    const Case cases[] = {
        {"Keep", "height", W::FieldGet, "Call_R"},    {"Keep", "height", W::FieldSet, "Call_V_R"},
        {"Keep", "garrison", W::FieldGet, "Call_W"},  {"Keep", "open", W::FieldSet, "Call_V_W"},
        {"Keep", "stores", W::FieldGet, "Call_W"},    {"Keep", "name", W::FieldGet, "Call_O"},
        {"Keep", "@event", W::FieldSet, "Call_V_O"},  {"Keep", "banner", W::FieldGet, "Call_W"},
        {"Keep", "gate", W::FieldGet, "Call_R"},      {"Keep", "levels", W::FieldGet, "Call_O"},
        {"Keep", "tally", W::FieldGet, "Call_O"},     {"Keep", "onSiege", W::FieldSet, "Call_V_O"},
        {"Keep", "built", W::FieldGet, "Static_W"},   {"Keep", "Count", W::Method, "Call_W_WW"},
        {"Keep", "Place", W::Method, "CallBoxed"},    {"Keep", "TryTake", W::Method, "CallBoxed"},
        {"Keep", "Swap", W::Method, "CallBoxed"},     {"Keep", "Total", W::Method, "Static_W"},
        {"Plate", "area", W::FieldGet, "Static_R_R"}, {"Plate", "Grow", W::Method, "Static_V_RR"},
        {"Label", "Stamp", W::Method, "CallBoxed"},
    };
    for (const Case& c : cases) {
        const MemberSlot* slot = SlotOf(model, c.owner, c.name, c.what);
        // Must be an assertion, as the next line reads through the pointer.
        ASSERT_NE(slot, nullptr) << c.owner << "." << c.name;
        EXPECT_EQ(InternalCallName(slot->shape), std::string("Garrison.Interop.Native::") + c.call)
            << c.owner << "." << c.name;
    }
    const ContractType& cellar = *model.TypeOf(*TypeInfo::Find("Keep.Cellar"));
    EXPECT_EQ(cellar.outer, TypeInfo::Find("Keep")) << "a dotted name whose prefix is a type is nested in it";
    EXPECT_EQ(cellar.name, "Cellar");
    EXPECT_TRUE(model.TypeOf(*TypeInfo::Find("Plate"))->blittable);
    EXPECT_FALSE(model.TypeOf(*TypeInfo::Find("Label"))->blittable) << "a text inside is no plain data";
    // Grow comes from a lambda whose first parameter is the Plate, which is why its shape,
    // Static_V_RR, has two arguments for one C# parameter.
    EXPECT_TRUE(SlotOf(model, "Plate", "Grow", W::Method)->receiverAsArgument);
    EXPECT_EQ(SlotOf(model, "Keep", "name", W::FieldSet)->parameterTypeNames,
              std::vector<std::string>{"System.String"});

    // Constructors: the reflected one, and the default record the type can make.
    int constructors = 0;
    // Counts by the short name and not the full one, which is enough here because no other type in
    // this model is called Keep.
    for (const MemberSlot& s : model.Slots())
        if (s.what == W::Constructor && s.owner->name == "Keep") {
            ++constructors;
            EXPECT_TRUE(s.shape.hasSelf);
        }
    EXPECT_EQ(constructors, 2);
}

TEST(Contract, GeneratedBodiesPassTheirSlotAndWriteBackByReferenceArguments) {
    ContractModel model = ContractModel::FromTypes(TypesNamed({"Keep", "Plate", "Label", "Banner", "Armory"}), {});
    const std::string cs = CSharpWriter::Write(model);
    // Slot numbers are given out by the model, so the expected text is built from the model
    // instead of from fixed numbers. It looks in Keep alone, and the name must exist.
    auto slotOf = [&](const char* name, MemberSlot::What what) {
        return std::to_string(SlotOf(model, "Keep", name, what)->id);
    };
    // Each fragment is searched for on its own, so the order of the generated members is left
    // open. The assignments from args[0] matter most: without them a boxed call would lose what
    // native code wrote to an out parameter or to a struct receiver.
    const std::string expected[] = {
        "public float height {",
        "global::Garrison.Interop.Native.Call_R(" + slotOf("height", MemberSlot::What::FieldGet) +
            ", this, out result);",
        "public string @event {",
        "public bool TryTake(out int p0) {",
        "p0 = (int)args[0];",
        "public void Swap(ref string p0) {",
        "public Keep(int p0) : base(global::Garrison.Interop.Bare.Value) {",
        "public static int Total() {",
        "public enum Banner : int {",
        "public partial struct Plate {",
        "internal static extern void Static_R_R(int slot, ref global::Plate a0, out float r);",
        "this = (global::Label)args[0];",
        "public interface Armory {\n    int Stock(string p0);\n    void Refill();\n}",
        "[assembly: global::System.Reflection.AssemblyVersion(\"" + ContractModel::StampText(model.VersionStamp()) +
            "\")]",
    };
    for (const std::string& line : expected)
        EXPECT_NE(cs.find(line), std::string::npos) << line;
    EXPECT_EQ(cs.find("ToString"), std::string::npos) << "the runtime's own text form stays";
}

// Two programs that register the same types in another order must agree on every slot number.
TEST(Contract, SlotOrderAndHashDependOnTheTypesAloneNotOnTheirRegistrationOrder) {
    // `reversed` turns round three orders at once: the two types, the fields of Tower and the
    // overloads of Wall. The content stays the same.
    auto makeTypes = [](bool reversed) {
        // Both elements exist from the start, because fields and methods keep a pointer to their
        // owner and a growing vector would move it. The unique_ptr lets the set be handed back
        // without moving them either.
        auto types = std::make_unique<std::vector<TypeInfo>>(2);
        TypeInfo& tower = (*types)[reversed ? 1 : 0];
        TypeInfo& wall = (*types)[reversed ? 0 : 1];
        // These types bypass the reflection macros, so what marks a type as a registered record is
        // set by hand.
        for (TypeInfo* t : {&tower, &wall}) {
            t->kind = Kind::Record;
            t->registered = true;
        }
        tower.name = "Tower";
        tower.nameSpace = "Siege";
        wall.name = "Wall";
        wall.nameSpace = "Siege";
        std::vector<std::pair<std::string, const TypeInfo*>> fields = {
            {"hp", &TypeOf<int>()}, {"armour", &TypeOf<float>()}, {"title", &TypeOf<std::string>()}};
        if (reversed) std::reverse(fields.begin(), fields.end());
        for (auto& [name, type] : fields) {
            FieldInfo& f = tower.fields.emplace_back();
            f.name = name;
            f.type = type;
            f.owner = &tower;
            // Does nothing, but its presence makes the field writable, and a writable field gets a
            // second slot.
            f.setter = [](const FieldInfo&, void*, const Value&) {};
        }
        // The last overload takes no parameters. Reversed, it becomes the first, which the change
        // made near the end of the test builds on.
        std::vector<std::vector<const TypeInfo*>> overloads = {{&TypeOf<int>()}, {&TypeOf<float>()}, {}};
        if (reversed) std::reverse(overloads.begin(), overloads.end());
        for (auto& params : overloads) {
            MethodInfo& m = wall.methods.emplace_back();
            m.name = "Repair";
            m.owner = &wall;
            for (const TypeInfo* p : params)
                m.params.push_back({p, false});
        }
        return types;
    };
    auto forward = makeTypes(false);
    auto backward = makeTypes(true);
    std::vector<const TypeInfo*> a = {&(*forward)[0], &(*forward)[1]};
    std::vector<const TypeInfo*> b = {&(*backward)[0], &(*backward)[1]};
    ContractModel one = ContractModel::FromTypes(a, {});
    ContractModel two = ContractModel::FromTypes(b, {});
    ASSERT_TRUE(one.Errors().empty());
    // Compares the full descriptions besides the hashes, so that a failure shows what differs and
    // not just that something does.
    EXPECT_EQ(one.Describe(), two.Describe());
    EXPECT_EQ(one.Hash(), two.Hash());
    EXPECT_EQ(one.Slots().size(), 3u * 2u + 3u) << "a read and a write a field, one slot an overload";

    // Any change to what the contract holds changes the stamp.
    TypeInfo& wall = (*backward)[0]; // the reversed set holds the wall first
    // The lines below change this type through its position in the set, so the position is checked
    // first.
    ASSERT_EQ(wall.name, "Wall");
    // Method 0 of the reversed set is the overload without parameters. It turns into
    // Repair(double), which clashes with neither the int nor the float overload, so the only
    // difference is one signature.
    wall.methods[0].params.clear();
    wall.methods[0].params.push_back({&TypeOf<double>(), false});
    ContractModel three = ContractModel::FromTypes(b, {});
    EXPECT_NE(three.Hash(), one.Hash());
    EXPECT_NE(three.VersionStamp(), one.VersionStamp());
    for (uint16_t piece : one.VersionStamp())
        EXPECT_LT(piece, 65535) << "an assembly version piece";
}

TEST(Contract, HandWrittenMethodsGetSlotsAndAreFoundByTheirSelection) {
    // The first two entries share a name and differ in generic arity, 1 against 0, and in
    // parameters. The third names an owner that is not reflected: it must be reported without
    // harming the other two.
    static const ManagedExtra extras[] = {
        {"Keep", "Seek", 1, false, {"System.String"}, "System.Object", "Keep_Seek_T"},
        {"Keep", "Seek", 0, false, {"System.String", "System.Type"}, "System.Object", "Keep_Seek"},
        {"Nowhere", "Seek", 0, true, {}, "System.Void", "Nowhere_Seek"},
    };
    ContractModel model = ContractModel::FromTypes(TypesNamed({"Keep", "Banner"}), extras);
    EXPECT_EQ(Messages(model),
              std::vector<std::string>{"cannot bind Nowhere.Seek: its owner is not a reflected type of the contract"});
    const std::string one[] = {"System.String"};
    const std::string two[] = {"System.String", "System.Type"};
    // The four parts of the key are owner, name, generic arity and the exact parameter types. Both
    // lookups must succeed and lead to different slots.
    const MemberSlot* generic = model.FindExtra("Keep", "Seek", 1, one);
    const MemberSlot* plain = model.FindExtra("Keep", "Seek", 0, two);
    ASSERT_NE(generic, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(generic->id, plain->id);
    EXPECT_EQ(model.FindExtra("Keep", "Seek", 0, one), nullptr) << "the generic arity is part of the selection";
    EXPECT_EQ(InternalCallName(plain->shape), "Garrison.Interop.Native::Call_O_OO");
    const std::string cs = CSharpWriter::Write(model);
    // Hand-written C# refers to a slot by this constant, so the written number must equal the id
    // in the model.
    EXPECT_NE(cs.find("internal const int Keep_Seek_T = " + std::to_string(generic->id) + ";"), std::string::npos);
}

TEST(Contract, AGenericFamilyIsOneClassWhoseInstantiationsMustAgree) {
    ContractModel model = ContractModel::FromTypes(TypesNamed({"Rank<Int32>", "Rank<Single>"}), {});
    // The instantiations are measured against Rank<Int32>, so the message falls on Rank<Single>,
    // the one with the extra member.
    EXPECT_EQ(Messages(model),
              std::vector<std::string>{
                  "cannot bind Rank<Single>.Size: the generic family has no such member in Rank<Int32>"});
    const ContractType& ints = *model.TypeOf(*TypeInfo::Find("Rank<Int32>"));
    // The runtime's form of a generic name, with the number of type arguments after the backtick,
    // stands beside the C# form, Rank<int>.
    EXPECT_EQ(ints.name, "Rank`1");
    EXPECT_EQ(ints.genericBase, "Rank");
    EXPECT_EQ(ints.genericArgument, &TypeOf<int>());
    EXPECT_EQ(ints.fullName, "Rank<int>");
    for (const char* owner : {"Rank<Int32>", "Rank<Single>"}) {
        // A member that mentions the argument has one shape whatever the argument: boxed.
        EXPECT_TRUE(SlotOf(model, owner, "Push", MemberSlot::What::Method)->shape.boxed) << owner;
        EXPECT_TRUE(SlotOf(model, owner, "top", MemberSlot::What::FieldGet)->shape.boxed) << owner;
        // `count` is an int in each instantiation and does not mention the argument, so it keeps
        // the direct call.
        EXPECT_EQ(InternalCallName(SlotOf(model, owner, "count", MemberSlot::What::FieldGet)->shape),
                  "Garrison.Interop.Native::Call_W")
            << owner;
    }
    const std::string cs = CSharpWriter::Write(model);
    EXPECT_NE(cs.find("public partial class Rank<T> : global::Garrison.NativeRecord {"), std::string::npos);
    EXPECT_NE(cs.find("public void Push(T p0) {"), std::string::npos);
    // One C# class serves both instantiations, so the generated code picks the slots at run time
    // from the type argument. This is the start of the row for int.
    const std::string row = "if (t == typeof(int)) return new int[] { ";
    ASSERT_NE(cs.find(row), std::string::npos);
    // The second search starts one character past the first hit, so finding nothing means a single
    // definition. The earlier check has already proved that there is one.
    EXPECT_EQ(cs.find("class Rank<T>", cs.find("class Rank<T>") + 1), std::string::npos) << "written once";
}

#if defined(GARRISON_CONTRACT_DLL) && defined(GARRISON_MCS)

// The contract of this program's own test types, with the hand-written files it needs, compiles with code that
// uses each of its kinds.
TEST(Contract, TheContractOfTheTestTypesCompilesWithCodeUsingThem) {
    ContractModel model =
        ContractModel::FromTypes(TypesNamed({"Keep", "Keep.Cellar", "Plate", "Label", "Banner", "Armory", "Vector2",
                                             "Vector3", "Vector4", "Quaternion", "Color", "Color32", "Rect", "Bounds",
                                             "LayerMask"}),
                                 {});
    ASSERT_EQ(Messages(model), std::vector<std::string>{});
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "garrison_contract_kinds";
    std::filesystem::create_directories(dir);
    const std::filesystem::path generated = dir / "Kinds.Contract.cs";
    // The unnamed stream is closed by the end of the statement, so the compiler started below
    // reads a finished file.
    std::ofstream(generated) << CSharpWriter::Write(model);
    // With warnings counted as errors, a contract that compiles with a warning fails the test too.
    std::vector<std::string> argv = {GARRISON_MCS,
                                     "-target:library",
                                     "-nologo",
                                     "-warnaserror",
                                     "-out:" + (dir / "Kinds.dll").string(),
                                     generated.string(),
                                     std::string(GARRISON_TEST_SOURCE_DIR) + "/managed/test_kinds.cs"};
    for (const char* file : {"interop", "object", "values", "collections", "callbacks", "routines"})
        argv.push_back(std::string(GARRISON_CONTRACT_SOURCES) + "/" + file + ".cs");
    EXPECT_EQ(tool::RunProgram(argv), 0);
}

// Compiles one source against the contract assembly that the build produced, not against a model
// made in this program. The result is the compiler's exit status, 0 for success.
int Compile(const std::filesystem::path& source, const std::filesystem::path& dll) {
    return tool::RunProgram({GARRISON_MCS, "-target:library", "-nologo", "-warnaserror",
                             std::string("-r:") + GARRISON_CONTRACT_DLL, "-out:" + dll.string(), source.string()});
}

TEST(Contract, CSharpUsingEveryKindCompilesAgainstTheBuiltContract) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "garrison_contract_uses";
    std::filesystem::create_directories(dir);
    EXPECT_EQ(
        Compile(std::filesystem::path(GARRISON_TEST_SOURCE_DIR) / "managed" / "every_kind.cs", dir / "every_kind.dll"),
        0);

    // The check can fail: a member the contract does not have is refused.
    const std::filesystem::path wrong = dir / "wrong.cs";
    // Transform exists in the contract and the method does not, so the missing member is the one
    // thing here meant to be refused. This guards against a Compile that would report success for
    // anything.
    std::ofstream(wrong) << "public class Wrong { public void F(Transform t) { t.NoSuchMember(); } }\n";
    EXPECT_NE(Compile(wrong, dir / "wrong.dll"), 0);
}

#endif

} // namespace
} // namespace garrison::testing
