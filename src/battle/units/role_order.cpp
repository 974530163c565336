#include "battle/units/role_order.h"

#include "battle/units/role_control.h"
#include "common/object_pool.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace garrison {

RoleOrderExecute::RoleOrderExecute() : playerHeroList(std::make_shared<std::vector<RoleHandle>>()) {}

RoleOrderExecute& RoleOrderExecute::Instance() {
    if (RoleOrderExecute* current = Current()) return *current;
    Handle<SceneObject> holder = SceneObject::Create("RoleOrderExecute");
    return *holder->AddComponent<RoleOrderExecute>();
}

RoleOrderExecute* RoleOrderExecute::Current() { return s_instance.Alive(); }

void RoleOrderExecute::Awake() { s_instance = Handle<RoleOrderExecute>(this); }

void RoleOrderExecute::OnDestroy() {
    if (s_instance.Raw() == this) s_instance = nullptr;
}

void RoleOrderExecute::GotoPosition(Vector3 targetPos) {
    // Handing a path to a hero needs its ordered-move state, which the units do not have yet: the order is
    // refused in the open, and ends as every order ends, with the selection cleared.
    Log::Error("RoleOrderExecute.GotoPosition({}, {}): move orders are not available, the units have no "
               "ordered-move state",
               targetPos.x, targetPos.y);
    CannelAnySelect();
}

void RoleOrderExecute::CannelAnySelect() {
    for (const RoleHandle& hero : std::vector<RoleHandle>(*playerHeroList)) {
        if (!hero) continue;
        if (Handle<SceneObject> sign = TransformHelper::FindChild(Handle<Transform>(&hero->transform()), "SelectSign"))
            ObjectPool::Instance().DestoryObj(sign, true);
    }
    playerHeroList->clear();
    if (std::function<void()> hook = anyHitOuthandle) hook();
    isSelectAnyHero = false;
}

void RoleOrderListen::Start() {
    role = sceneObject().GetComponent<RoleControl>();
    if (!role) role = sceneObject().GetComponentInParent<RoleControl>();
}

GARRISON_REFLECT(RoleOrderExecute) {
    r.Base<Behaviour>();
    r.StaticProperty("Instance", [] { return HandleOf(&RoleOrderExecute::Instance()); });
    r.Field("anyHitOuthandle", &RoleOrderExecute::anyHitOuthandle).NotStored();
    r.Field("isSelectAnyHero", &RoleOrderExecute::isSelectAnyHero);
    r.Field("playerHeroList", &RoleOrderExecute::playerHeroList).NotStored();
    r.Method("GotoPosition", &RoleOrderExecute::GotoPosition);
    r.Method("CannelAnySelect", &RoleOrderExecute::CannelAnySelect);
}

GARRISON_REFLECT(RoleOrderListen) {
    r.Base<Behaviour>();
    r.Field("role", &RoleOrderListen::role);
}

} // namespace garrison
