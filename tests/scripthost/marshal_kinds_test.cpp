// Values of every kind to managed values and back, in a domain holding only the contract.

#include "common/language_mgr.h"
#include "common/ui/effect_curve.h"
#include "engine/math.h"
#include "engine/physics/physics.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas.h"
#include "scripthost/hot_type.h"
#include "scripthost/marshal.h"
#include "scripthost/script_domain.h"
#include "scripthost/wrapper_cache.h"
#include "world_fixture.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace garrison {
namespace {

// Each test gets a fresh world and a fresh domain, so wrappers and managed objects from one test
// are never seen by the next. The conversions under test take no domain argument; the member
// serves to look up the domain's types, to create objects in it and to drop it.
class MarshalTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The domain is made after the world is set up and let go before the world is torn down,
        // the reverse order, so its lifetime lies inside the world's.
        domain = ScriptDomain::Create();
    }
    void TearDown() override {
        domain.reset();
        WorldTest::TearDown();
    }
    std::shared_ptr<ScriptDomain> domain;
};

// One row of the scalar table. boxClass holds Mono's getter rather than the class itself, so the
// class is asked for in the loop, when the case runs.
struct ScalarCase {
    const char* what;
    Value value;
    MonoClass* (*boxClass)();
};

// The numbers sit where a detour through a wrong type would change them: 250 read as a signed byte
// is -6, 65000 as a signed 16-bit number is -536, and the lowest int64 plus 7 does not survive a
// double, whose steps are far wider than 7 at that size.
TEST_F(MarshalTest, ScalarsAndTextsCrossBothWaysInTheirExactManagedType) {
    const ScalarCase cases[] = {
        {"bool", Value::Boolean(true), &mono_get_boolean_class},
        {"int8", Value::Number(TypeOf<int8_t>(), -100), &mono_get_sbyte_class},
        {"uint8", Value::Unsigned(TypeOf<uint8_t>(), 250), &mono_get_byte_class},
        {"int16", Value::Number(TypeOf<int16_t>(), -30000), &mono_get_int16_class},
        {"uint16", Value::Unsigned(TypeOf<uint16_t>(), 65000), &mono_get_uint16_class},
        {"int32", Value::Number(TypeOf<int32_t>(), -2000000000), &mono_get_int32_class},
        {"uint32", Value::Unsigned(TypeOf<uint32_t>(), 4000000000u), &mono_get_uint32_class},
        {"int64", Value::Number(TypeOf<int64_t>(), std::numeric_limits<int64_t>::min() + 7), &mono_get_int64_class},
        {"uint64", Value::Unsigned(TypeOf<uint64_t>(), std::numeric_limits<uint64_t>::max() - 3),
         &mono_get_uint64_class},
        {"float", Value::Real(TypeOf<float>(), 1.5), &mono_get_single_class},
        {"double", Value::Real(TypeOf<double>(), -2.25e300), &mono_get_double_class},
        {"string", Value::Text("h\xc3\xa9llo, w\xc3\xb6rld"), &mono_get_string_class},
        {"empty string", Value::Text(""), &mono_get_string_class},
    };
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.what);
        MonoObject* managed = ToManaged(c.value);
        ASSERT_NE(managed, nullptr);
        // Class pointers are compared, so a box of a wider type fails even when it holds the same
        // number.
        EXPECT_EQ(mono_object_get_class(managed), c.boxClass());
        // Two ways back: here the caller names the wanted type, below the object's own class
        // decides. Types are compared by address, which relies on one descriptor for each type.
        Value back = ToValue(managed, *c.value.Type());
        EXPECT_EQ(back.Type(), c.value.Type());
        EXPECT_TRUE(back == c.value) << back.Describe() << " vs " << c.value.Describe();
        Value own = ToValue(managed); // by the object's own type
        EXPECT_EQ(own.Type(), c.value.Type());
        EXPECT_TRUE(own == c.value) << own.Describe();
    }
}

TEST_F(MarshalTest, WordsAndReferencesCarryTheFullRange) {
    // Words carry every integer kind's bits; unsigned 64-bit values above the signed range survive.
    const Value words[] = {Value::Unsigned(TypeOf<uint64_t>(), std::numeric_limits<uint64_t>::max()),
                           Value::Number(TypeOf<int64_t>(), std::numeric_limits<int64_t>::min()),
                           Value::Unsigned(TypeOf<uint32_t>(), 0xFFFFFFFFu), Value::Number(TypeOf<int8_t>(), -1),
                           Value::Boolean(true)};
    for (const Value& v : words) {
        SCOPED_TRACE(v.Describe());
        // The type is handed to FromWord separately, since the word holds only bits and cannot
        // tell a Boolean true from the integer 1.
        EXPECT_TRUE(FromWord(ToWord(v), *v.Type()) == v);
    }
    float f = 0;
    // The value holds 0.1 as a double but the target is a float, so what must arrive is the
    // nearest float, 0.1f, which is not equal to the double 0.1.
    WriteRef(Value::Real(TypeOf<float>(), 0.1), TypeOf<float>(), &f);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(ReadRef(&f, TypeOf<float>()).AsFloat(), 0.1f);
    Vector3 v{1, 2, 3};
    Vector3 out{};
    // The same pair of calls on a whole struct: the pointer is to the vector's own storage, which
    // starts zeroed so that equality shows all three components were written.
    WriteRef(ToValue(v), TypeOf<Vector3>(), &out);
    EXPECT_EQ(out, v);
    EXPECT_EQ(FromValue<Vector3>(ReadRef(&out, TypeOf<Vector3>())), v);
}

TEST_F(MarshalTest, NumbersConvertToTheKindNativeCodeWants) {
    MonoObject* boxed = ToManaged(Value::Number(TypeOf<int32_t>(), 7));
    // One boxed int32 is read as three other kinds: 7 becomes 7.0, an int64 that carries the int64
    // type, and true, being nonzero.
    EXPECT_DOUBLE_EQ(ToValue(boxed, TypeOf<double>()).AsDouble(), 7.0);
    EXPECT_EQ(ToValue(boxed, TypeOf<int64_t>()).Type(), &TypeOf<int64_t>());
    EXPECT_TRUE(ToValue(boxed, BoolType()).AsBool());
    // Anything but a boxed number is refused where a number is wanted.
    EXPECT_THROW(ToValue(ToManaged(Value::Text("7")), TypeOf<int32_t>()), ReflectionError);
    // Null is no number and throws here, whereas for a record type it converts to a null value.
    // The cast gives the bare nullptr the type of a managed object.
    EXPECT_THROW(ToValue(static_cast<MonoObject*>(nullptr), TypeOf<float>()), ReflectionError);
    // The refusal holds in the other direction too: a number is not formatted into text.
    EXPECT_THROW(ToValue(boxed, StringType()), ReflectionError);
}

TEST_F(MarshalTest, EnumerationsAndValueTypesBoxAsTheContractsTypes) {
    Value mode = ToValue(RenderMode::WorldSpace);
    MonoObject* managedMode = ToManaged(mode);
    ASSERT_NE(managedMode, nullptr);
    // NativeType gives this domain's managed counterpart of a reflected type; the box must be of
    // exactly that class, not of the enumeration's underlying integer.
    HotType* modeType = domain->NativeType(TypeOf<RenderMode>());
    ASSERT_NE(modeType, nullptr);
    EXPECT_EQ(mono_object_get_class(managedMode), modeType->Class());
    EXPECT_EQ(ToValue(managedMode).Type(), &TypeOf<RenderMode>());
    EXPECT_EQ(FromValue<RenderMode>(ToValue(managedMode, TypeOf<RenderMode>())), RenderMode::WorldSpace);

    const Vector3 v{1.5f, -2, 1e-7f};
    MonoObject* managedVector = ToManaged(ToValue(v));
    HotType* vectorType = domain->NativeType(TypeOf<Vector3>());
    ASSERT_NE(vectorType, nullptr);
    EXPECT_EQ(mono_object_get_class(managedVector), vectorType->Class());
    EXPECT_EQ(FromValue<Vector3>(ToValue(managedVector)), v);
    // A value type holding references crosses field by field.
    Handle<SceneObject> probe = SceneObject::Create("Hit");
    // The collider is left unset on purpose, so the trip covers a null reference inside a value
    // type beside a live one, the transform.
    RaycastHit hit;
    hit.point = {1, 2, 3};
    hit.distance = 4.5f;
    hit.transform = Handle<Transform>(&probe->transform());
    MonoObject* managedHit = ToManaged(ToValue(hit));
    ASSERT_NE(managedHit, nullptr);
    EXPECT_EQ(mono_object_get_class(managedHit), domain->NativeType(TypeOf<RaycastHit>())->Class());
    RaycastHit back = FromValue<RaycastHit>(ToValue(managedHit, TypeOf<RaycastHit>()));
    EXPECT_EQ(back.point, hit.point);
    EXPECT_EQ(back.distance, 4.5f);
    // Comparing raw pointers shows that the handle came back to the same transform and not to a
    // copy.
    EXPECT_EQ(back.transform.Raw(), &probe->transform());
    EXPECT_TRUE(back.collider.IsNull());
    // A boxed int is no vector.
    EXPECT_THROW(ToValue(ToManaged(Value(3)), TypeOf<Vector3>()), ReflectionError);
    // Boxing into an exact managed type asked for by name.
    HotType* int16Type = domain->RuntimeType("System.Int16");
    ASSERT_NE(int16Type, nullptr);
    // The named type wins over the value's own: an int32 of 12 is boxed as an Int16. Unboxing
    // gives the address of the payload, which is therefore read as two bytes.
    MonoObject* asShort = ToManaged(Value(12), *int16Type);
    EXPECT_EQ(mono_object_get_class(asShort), mono_get_int16_class());
    EXPECT_EQ(*static_cast<int16_t*>(mono_object_unbox(asShort)), 12);
    // An empty value has nothing to box, and a managed value type cannot be null, so this throws
    // instead of answering nullptr.
    EXPECT_THROW(ToManaged(Value(), *int16Type), ReflectionError);
}

TEST_F(MarshalTest, EngineObjectsAndRecordsHaveOneWrapperEach) {
    Handle<SceneObject> probe = SceneObject::Create("Probe");
    MonoObject* a = ToManaged(ToValue(probe));
    // The second crossing starts from a new Value, so the wrapper has to be found by the object it
    // stands for and not by the Value that carried it.
    MonoObject* b = ToManaged(ToValue(probe));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ToValue(a, ClassType<SceneObject>()).AsObject(), probe.Raw());
    EXPECT_EQ(ToValue(a).AsObject(), probe.Raw());
    // A scene object is no transform, and no record.
    EXPECT_THROW(ToValue(a, ClassType<Transform>()), ReflectionError);

    auto curve = std::make_shared<AnimationCurve>();
    curve->keys.push_back({0, 1});
    MonoObject* wrapper = ToManaged(ToValue(curve));
    // Records held by shared_ptr follow the same rule: a second Value over the same curve finds
    // the first wrapper.
    EXPECT_EQ(ToManaged(ToValue(curve)), wrapper);
    std::shared_ptr<AnimationCurve> back =
        FromValue<std::shared_ptr<AnimationCurve>>(ToValue(wrapper, TypeOf<std::shared_ptr<AnimationCurve>>()));
    EXPECT_EQ(back.get(), curve.get());
    // Null both ways.
    EXPECT_EQ(ToManaged(ToValue(std::shared_ptr<AnimationCurve>())), nullptr);
    EXPECT_TRUE(ToValue(static_cast<MonoObject*>(nullptr), TypeOf<std::shared_ptr<AnimationCurve>>()).IsNull());
    // With no type asked for, null has nothing to take a type from and becomes the void value; the
    // line above names a type and gets a null value.
    EXPECT_TRUE(ToValue(static_cast<MonoObject*>(nullptr)).IsVoid());
}

TEST_F(MarshalTest, ListAndMapViewsStayLive) {
    auto curve = std::make_shared<AnimationCurve>();
    const FieldInfo* keysField = TypeOf<std::shared_ptr<AnimationCurve>>().FindField("keys");
    ASSERT_NE(keysField, nullptr);
    // The field's value refers to the vector inside the curve, which is what lets the later insert
    // show up there.
    Value keys = keysField->Get(ToValue(curve));
    ASSERT_EQ(keys.GetKind(), Kind::List);
    MonoObject* managed = ToManaged(keys);
    ASSERT_NE(managed, nullptr);
    Value back = ToValue(managed, *keys.Type());
    EXPECT_EQ(back.Ptr(), &curve->keys); // the very list, not a copy
    // The insert goes through the type's list operations on the pointer that came back; index 0 of
    // an empty list is a valid place, and the curve then holds one key.
    back.Type()->list->insert(back.Ptr(), 0, ToValue(CurveKey{2, 3}));
    EXPECT_EQ(curve->keys.size(), 1u);

    // This map is static and outlives the test, so it is cleared before and after to keep entries
    // from passing between tests.
    LanguageMgr::dicLanguage.clear();
    const FieldInfo* dic = TypeOf<LanguageMgr>().FindField("dicLanguage");
    ASSERT_NE(dic, nullptr);
    // A static field has no owning object, so an empty value is passed in its place.
    Value map = dic->Get(Value());
    MonoObject* managedMap = ToManaged(map);
    ASSERT_NE(managedMap, nullptr);
    Value mapBack = ToValue(managedMap, *map.Type());
    mapBack.Type()->map->set(mapBack.Ptr(), Value::Text("k"), Value::Text("v"));
    EXPECT_EQ(LanguageMgr::dicLanguage["k"], "v");
    LanguageMgr::dicLanguage.clear();
}

TEST_F(MarshalTest, ByteVectorsCrossAsByteArraysCopiedEachWay) {
    MonoClass* byteArray = mono_array_class_get(mono_get_byte_class(), 1);
    // The mapping is checked in both directions: the vector type names the byte array class, and
    // that class leads back to the vector type.
    EXPECT_EQ(ManagedClassOf(TypeOf<std::vector<uint8_t>>()), byteArray);
    EXPECT_EQ(ReflectedTypeOf(byteArray), &TypeOf<std::vector<uint8_t>>());

    auto packet = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0, 7, 0xff});
    // The first value refers to a vector that the packet pointer keeps alive; the second is an
    // empty vector, which must become an array of length 0 and not null.
    for (const Value& native : {Value::Reference(TypeOf<std::vector<uint8_t>>(), packet.get(), packet),
                                ToValue(std::vector<uint8_t>{})}) {
        const auto& bytes = *static_cast<const std::vector<uint8_t>*>(native.Ptr());
        SCOPED_TRACE(bytes.size());
        MonoObject* managed = ToManaged(native);
        ASSERT_NE(managed, nullptr);
        ASSERT_EQ(mono_object_get_class(managed), byteArray);
        auto* array = reinterpret_cast<MonoArray*>(managed);
        ASSERT_EQ(mono_array_length(array), bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), mono_array_addr(array, uint8_t, 0)));
        EXPECT_NE(ToManaged(native), managed); // a new array at each crossing

        // Back: a new vector of the array's bytes; writing into either side leaves the other as it was.
        Value back = ToValue(managed, TypeOf<std::vector<uint8_t>>());
        ASSERT_EQ(back.Type(), &TypeOf<std::vector<uint8_t>>());
        EXPECT_NE(back.Ptr(), native.Ptr());
        EXPECT_EQ(FromValue<std::vector<uint8_t>>(back), bytes);
        if (!bytes.empty()) {
            // Both copies are tested by one write: after the array's first byte turns to 42, the
            // source vector and the vector read back must still hold 0. The empty case has no
            // first byte to write.
            mono_array_set(array, uint8_t, 0, 42);
            EXPECT_EQ(bytes[0], 0);
            EXPECT_EQ(FromValue<std::vector<uint8_t>>(back)[0], 0);
        }
    }
    // A null array stays null and does not turn into an empty vector, so the two remain
    // distinguishable.
    EXPECT_TRUE(ToValue(static_cast<MonoObject*>(nullptr), TypeOf<std::vector<uint8_t>>()).IsNull());
    // Other lists stay live views.
    EXPECT_NE(mono_object_get_class(ToManaged(ToValue(std::vector<int32_t>{1}))),
              mono_array_class_get(mono_get_int32_class(), 1));
}

TEST_F(MarshalTest, NativeCallbacksBecomeDelegatesAndComeBackAsThemselves) {
    std::string heard;
    std::function<void(std::string)> listener = [&](std::string s) { heard = s; };
    Value function = ToValue(listener);
    MonoObject* delegate = ToManaged(function);
    ASSERT_NE(delegate, nullptr);
    EXPECT_TRUE(mono_class_is_delegate(mono_object_get_class(delegate)));
    // Calling the delegate runs the native callable.
    void* args[1] = {ManagedText("called from managed")};
    MonoObject* exception = nullptr;
    // Given somewhere to put it, Mono stores a managed exception there and returns, so a failure
    // inside the call shows up in the check below.
    mono_runtime_delegate_invoke(delegate, args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(heard, "called from managed");
    // The delegate comes back as the same callable, not a wrapper of a wrapper.
    Value back = ToValue(delegate, *function.Type());
    // Equal holders mean that the original callable was recovered from the delegate, so repeated
    // crossings do not add a layer each time.
    EXPECT_EQ(back.Holder(), function.Holder());
}

TEST_F(MarshalTest, HotObjectsTravelInsideValuesAsThemselves) {
    MonoObject* object = mono_object_new(domain->RuntimeDomain(), mono_get_object_class());
    Value v = ToValue(object);
    EXPECT_TRUE(IsHotObject(v));
    EXPECT_EQ(ToManaged(v), object);
    // Even where any type is accepted, a plain object keeps the hot object type; it is not opened
    // up as scalars and texts are.
    EXPECT_EQ(ToValue(object, AnyType()).Type(), &HotObjectType());
    // Where any value is taken, a boxed scalar is that scalar and a text a text.
    EXPECT_EQ(ToValue(ToManaged(Value(5)), AnyType()).Type(), &TypeOf<int32_t>());
    EXPECT_EQ(ToValue(ToManaged(Value::Text("t")), AnyType()).AsString(), "t");
    EXPECT_FALSE(IsHotObject(Value(3)));
    // A hot object is no native record.
    EXPECT_THROW(ToValue(object, TypeOf<std::shared_ptr<AnimationCurve>>()), ReflectionError);
}

TEST_F(MarshalTest, HotObjectValuesOfADroppedDomainAreInert) {
    MonoObject* object = mono_object_new(domain->RuntimeDomain(), mono_get_object_class());
    Value v = HotObjectValue(object);
    // The value outlives the domain its object lived in. From here the raw object pointer must not
    // be used, and the value has to answer null instead of handing it out.
    domain->Drop();
    EXPECT_EQ(HotObjectOf(v), nullptr);
}

} // namespace
} // namespace garrison
