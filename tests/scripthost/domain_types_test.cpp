// The loaded-type map and the views of hot classes: names, bases, fields by index, methods up the base chain,
// objects made with and without their constructor.

#include "domain_fixture.h"

#include "engine/reflect.h"
#include "engine/transform.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace garrison {
namespace {

using namespace domain_test;

// gtest makes a new fixture object for each test, so every test has a domain with statics and
// classes of its own. Nothing a test does to Counter or to the type map reaches the next one.
class DomainTypes : public ::testing::Test {
protected:
    void SetUp() override { domain = PlainDomain(); }
    // Throws on an unknown name, which ends the test with that name in its report instead of a
    // null dereference. Tests that expect a name to be absent call domain->FindType themselves.
    HotType& Type(std::string_view name) {
        HotType* type = domain->FindType(name);
        if (type == nullptr) throw std::runtime_error("no type " + std::string(name));
        return *type;
    }
    std::shared_ptr<ScriptDomain> domain;
};

TEST_F(DomainTypes, TheMapListsHotAndContractClassesByFullName) {
    EXPECT_TRUE(Type("DomainFixture.Shape").IsHot());
    EXPECT_FALSE(Type("DomainFixture.Shape").IsNative());
    // Both spellings of a nested class, with + and with /, lead to one entry. Two nulls would also
    // compare equal, but the next line's Type() throws if the name is not found.
    EXPECT_EQ(domain->FindType("DomainFixture.Square+Corner"), domain->FindType("DomainFixture.Square/Corner"));
    EXPECT_EQ(Type("DomainFixture.Square+Corner").FullName(), "DomainFixture.Square+Corner");
    EXPECT_EQ(domain->FindType("DomainFixture.Missing"), nullptr);
    EXPECT_EQ(domain->FindType("Shape"), nullptr) << "names are full names";

    HotType& transform = Type("Transform");
    EXPECT_TRUE(transform.IsNative());
    // The link between a native class and its contract class is followed both ways and compared by
    // address, so each side must hand out the one object that stands for the class.
    EXPECT_EQ(transform.Native(), &ClassType<Transform>());
    EXPECT_EQ(domain->NativeType(ClassType<Transform>()), &transform);
    // The runtime's own classes are reached apart from the map.
    ASSERT_NE(domain->RuntimeType("System.String"), nullptr);
    EXPECT_EQ(domain->RuntimeType("System.String")->FullName(), "System.String");
    // FindType does not fall back to the runtime's classes: the name that RuntimeType just
    // resolved is unknown here.
    EXPECT_EQ(domain->FindType("System.String"), nullptr);
}

TEST_F(DomainTypes, KindsAndBases) {
    HotType& square = Type("DomainFixture.Square");
    HotType& shape = Type("DomainFixture.Shape");
    // Bases are compared by address: Base() has to return the same HotType the map holds for
    // Shape, not a second view of the class.
    EXPECT_EQ(square.Base(), &shape);
    EXPECT_TRUE(square.DerivesFrom(shape));
    // A class counts as derived from itself, so callers need no separate test for equality.
    EXPECT_TRUE(square.DerivesFrom(square));
    EXPECT_FALSE(shape.DerivesFrom(square));
    EXPECT_TRUE(Type("DomainFixture.Kind").IsEnum());
    EXPECT_TRUE(Type("DomainFixture.Pair").IsValueType());
    EXPECT_FALSE(shape.IsValueType());
    HotType* disposable = domain->RuntimeType("System.IDisposable");
    ASSERT_NE(disposable, nullptr);
    EXPECT_TRUE(disposable->IsInterface());
    EXPECT_FALSE(square.DerivesFrom(*disposable));
}

TEST_F(DomainTypes, FieldsAreNumberedBaseFirstWithoutStatics) {
    std::span<const HotField> fields = Type("DomainFixture.Square").Fields();
    std::vector<std::string> names;
    for (const HotField& field : fields)
        names.push_back(field.name);
    // A field's number is its place in this list. Private and non-serialized fields keep their
    // places too: label is 1 and cached is 4, though neither would be seen by a filter on public
    // or serialized fields.
    EXPECT_EQ(names, (std::vector<std::string>{"corners", "label", "area", "side", "cached"}));
    // Stops the test on a wrong count, since the lines below index up to fields[4] and a span does
    // not check its bounds.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_TRUE(fields[0].isPublic);
    EXPECT_FALSE(fields[1].isPublic);
    EXPECT_EQ(fields[1].declaredType, domain->RuntimeType("System.String"));
    EXPECT_EQ(fields[2].attributeNames, std::vector<std::string>{"System.ObsoleteAttribute"});
    // C# compiles NonSerialized to a flag on the field, not to a stored attribute, so its name has
    // to be derived from the flags. The comparison depends on order: the stored attribute comes
    // first, the flag's name after it.
    EXPECT_EQ(fields[4].attributeNames,
              (std::vector<std::string>{"System.ObsoleteAttribute", "System.NonSerializedAttribute"}));
    EXPECT_TRUE(fields[3].attributeNames.empty());
    // The pointer must be to the very element of the span, so a field found by name and one found
    // by number are the same object.
    EXPECT_EQ(Type("DomainFixture.Square").FindField("side"), &fields[3]);
}

TEST_F(DomainTypes, MethodsAreFoundUpTheBaseChainByCountOrByTypes) {
    HotType& square = Type("DomainFixture.Square");
    HotType& shape = Type("DomainFixture.Shape");
    HotMethod* size = square.FindMethod("Size", 0);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(&size->Owner(), &square) << "the override is nearer than the base's method";
    // Square has no Scale with two parameters, so the search goes on to Shape. Owner() names the
    // class that declares the method, not the one that was asked.
    HotMethod* two = square.FindMethod("Scale", 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(&two->Owner(), &shape);
    EXPECT_EQ(two->ParameterCount(), 2);
    EXPECT_EQ(square.FindMethod("Missing", -1), nullptr);

    HotType* text = domain->RuntimeType("System.String");
    HotType* number = domain->RuntimeType("System.Int32");
    // Scale has two overloads with one parameter each, which a count of 1 cannot tell apart. The
    // list of types picks one: String or Int32.
    HotType* const byText[] = {text};
    HotType* const byNumber[] = {number};
    HotMethod* scaleText = square.FindMethod("Scale", byText);
    HotMethod* scaleNumber = square.FindMethod("Scale", byNumber);
    ASSERT_NE(scaleText, nullptr);
    ASSERT_NE(scaleNumber, nullptr);
    EXPECT_NE(scaleText, scaleNumber);
    EXPECT_EQ(scaleText->ParameterTypes()[0], text);
    HotType* const none[] = {nullptr};
    EXPECT_EQ(square.FindMethod("Scale", none), nullptr) << "an unresolved parameter type matches nothing";
    EXPECT_TRUE(Type("DomainFixture.Counter").FindMethod("Touch", 0)->IsStatic());

    // The by-types overload is the one that runs.
    MonoObject* made = square.NewConstructed();
    MonoString* by = mono_string_new(domain->RuntimeDomain(), "big ");
    // A reference argument is passed as the object pointer itself. A value type is passed as the
    // address of its value, as with the int given to CatchNative in the error tests.
    void* args[] = {by};
    EXPECT_EQ(TextOf(domain->Invoke(scaleText->Method(), made, args)), "big shape");
}

TEST_F(DomainTypes, ObjectsWithAndWithoutTheirConstructor) {
    HotType& thing = Type("DomainFixture.Thing");
    MonoClassField* value = thing.FindField("value")->field;
    // Starts at neither expected value, so a read that wrote nothing could not pass for the 0 or
    // the 7.
    int read = -1;
    mono_field_get_value(thing.NewUninitialised(), value, &read);
    EXPECT_EQ(read, 0) << "no constructor, so no field initialiser, ran";
    mono_field_get_value(thing.NewConstructed(), value, &read);
    EXPECT_EQ(read, 7);
    EXPECT_EQ(&HotObject::TypeOf(thing.NewUninitialised()), &thing);

    struct Row {
        const char* type;
        const char* error;
    };
    // One class has no constructor to call without arguments, the other's constructor throws. Both
    // failures must come out of NewConstructed as a ManagedError that carries the managed
    // exception's type name.
    for (Row row : {Row{"DomainFixture.NoDefault", "System.MissingMethodException"},
                    Row{"DomainFixture.Refuses", "System.InvalidOperationException"}}) {
        try {
            Type(row.type).NewConstructed();
            ADD_FAILURE() << row.type << " was made";
        } catch (const ManagedError& error) {
            EXPECT_EQ(error.TypeName(), row.error) << row.type;
        }
    }
    // A C# struct need not declare a constructor without parameters, so its lack is no error here
    // as it is for the class NoDefault.
    EXPECT_NE(Type("DomainFixture.Pair").NewConstructed(), nullptr);
    EXPECT_NE(thing.ReflectionType(), nullptr);
}

TEST_F(DomainTypes, GenericInstancesAndMethodsKeepTheirArguments) {
    MonoObject* numbers = domain->Invoke(MethodOf(*domain, "DomainFixture.Generic", "Numbers", 0), nullptr, nullptr);
    HotType& list = HotObject::TypeOf(numbers);
    // rfind from position 0 tests for a prefix. The comparison stops after mscorlib because the
    // argument's assembly name goes on with its version and other details.
    EXPECT_EQ(list.FullName().rfind("System.Collections.Generic.List`1[[System.Int32, mscorlib", 0), 0u)
        << list.FullName();
    EXPECT_TRUE(list.IsGeneric());
    HotMethod* first = Type("DomainFixture.Generic").FindMethod("First", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GenericArguments().size() == 1) << "the definition's own parameter T";
}

} // namespace
} // namespace garrison
