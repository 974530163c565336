// The effect components as the game code and the templates reach them: by name only.

#include "world_fixture.h"

#include "common/ui/effect_material.h"
#include "common/ui/effect_particles.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

#include <string>
#include <vector>

namespace garrison::testing {
namespace {

using EffectReflection = WorldTest;

// Looks up each effect type by its string name, then its fields and its methods by name and
// argument count. The spelling is part of the contract: names such as isUpdata, contineTFList and
// invalter are lookup keys, so changing one in the code alone breaks the lookup. The table asks
// for presence only, so extra members pass, and an empty list means nothing is checked for that
// kind.
TEST_F(EffectReflection, FieldsAndMethodsAreReachableByNameAsTheirKind) {
    struct Members {
        const char* type;
        std::vector<std::string> fields;
        // The argument count is part of the lookup, so adding a parameter to a method fails here
        // even if its name stays.
        std::vector<std::pair<const char*, size_t>> methods; // name, argument count
    };
    const Members all[] = {
        {"ParticleSortLayer",
         {"sortingLayerName", "sortingOrder", "isUpdata"},
         {{"RendererLevel", 0}, {"setRendererLevel", 2}, {"SetOrderLayer", 1}}},
        {"RenderSortLayer",
         {"sortingLayerName", "sortingOrder", "isUpdata"},
         {{"RendererLevel", 0}, {"setRendererLevel", 2}}},
        {"ParticleSystemScaleAndSort", {"contineTFList", "SortingOrder", "isUpdate"}, {}},
        {"mParticleSystem", {"ParitcleTF", "oriSocal"}, {}},
        {"UIParticleScale", {"scaleDatas"}, {}},
        {"ScaleData", {"transform", "beginScale", "beginTrans"}, {}},
        {"ActivateSort", {"invalter", "firstPos", "isFixPos", "direction"}, {{"RefreshSort", 0}}},
        {"BaseMaterial", {"life", "_TintColor", "alphaCurve", "UVTile", "UVSpeed"}, {{"OswinDelete", 0}}},
        {"FixRotation", {"rotation", "randomize"}, {}},
        {"Vortex", {"direction", "strength", "useCurve", "vortexOverLifetime"}, {}},
        {"LookAt", {"target", "lockY"}, {}},
        {"LookAtMainCamera", {"LookMode"}, {}},
        {"TouchEffect", {}, {}},
        {"ClubAnimation",
         {"onForwardComplete", "onBackComplete"},
         {{"PlayAnimation", 1}, {"OnForwardComplete", 0}, {"OnBackComplete", 0}}},
        {"ClubEffect",
         {"PsA", "PsB", "targetSpeed", "OnUpdate", "OnComplete"},
         {{"PlayFast", 1}, {"SetAnimationSpeed", 1}, {"CompleteCallBack", 0}, {"PlayOnComplete", 0}}},
    };
    for (const Members& m : all) {
        SCOPED_TRACE(m.type);
        const TypeInfo* type = TypeInfo::Find(m.type);
        // A missing type or field ends the test at once, since the pointer is used next. A missing
        // method is only noted, and the remaining ones are still checked.
        ASSERT_NE(type, nullptr);
        for (const std::string& name : m.fields) {
            const FieldInfo* field = type->FindField(name);
            ASSERT_NE(field, nullptr) << name;
            EXPECT_FALSE(field->isProperty) << name << " is a plain field";
            EXPECT_FALSE(field->isStatic) << name;
        }
        for (auto [name, arguments] : m.methods)
            EXPECT_NE(type->FindMethod(name, arguments), nullptr) << name;
    }
}

TEST_F(EffectReflection, ACurveReadByNameIsTheComponentsOwn) {
    // The game code edits a template's curve in place, as it would edit any object it holds.
    Handle<SceneObject> object = SceneObject::Create("Flash");
    Handle<BaseMaterial> flash = object->AddComponent<BaseMaterial>();
    // Get hands back a value that refers to the curve inside the component, and the keys taken
    // from it refer to that curve's own list. A change made through either one is therefore a
    // change to the component.
    Value curve = TypeInfo::Find("BaseMaterial")->FindField("alphaCurve")->Get(ToValue(flash));
    Value keys = curve.Type()->FindField("keys")->Get(curve);
    // The list operations hang on the type and work on a raw pointer to the list. Index 2 is the
    // end of the two default keys, so the new key, value 0 at time 4, goes last and the keys stay
    // in time order.
    keys.Type()->list->insert(keys.Ptr(), 2, ToValue(CurveKey{4, 0}));
    ASSERT_EQ(flash->alphaCurve.keys.size(), 3u);
    // The component's own evaluation picks up the inserted key: time 3 lies before it, on the way
    // down to 0.
    EXPECT_FLOAT_EQ(flash->alphaCurve.Evaluate(3), 0.5f);

    // Set by name, a curve is copied in: the caller's curve and the component's stay apart.
    Handle<Vortex> vortex = object->AddComponent<Vortex>();
    TypeInfo::Find("Vortex")->FindField("vortexOverLifetime")->Set(ToValue(vortex), curve);
    // Still refers to the keys of flash, so this empties the source curve. The three keys in
    // vortex survive because Set made its own copy.
    keys.Type()->list->clear(keys.Ptr());
    EXPECT_EQ(vortex->vortexOverLifetime.keys.size(), 3u);
    EXPECT_TRUE(flash->alphaCurve.keys.empty());
}

} // namespace
} // namespace garrison::testing
