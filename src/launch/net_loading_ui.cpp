/*
 * Keeps at most one network overlay through the shared s_instance, which Show fills and Hide
 * empties.
 */
#include "launch/net_loading_ui.h"

#include "engine/content/template.h"
#include "engine/log.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

namespace garrison {

Handle<NetLoadingUI> NetLoadingUI::Show() {
    if (s_instance) return s_instance;
    std::shared_ptr<Template> original = Resources::Load<Template>(kTemplate);
    if (!original) {
        Log::Error("network overlay: the template {} is missing", kTemplate);
        return {};
    }
    Handle<SceneObject> canvas = SceneObject::Find("Canvas");
    Handle<SceneObject> overlay = Instantiate(*original, canvas ? &canvas->transform() : nullptr);
    s_instance = overlay->GetComponent<NetLoadingUI>();
    // A template without the component gets one here, so s_instance can track it all the same.
    if (!s_instance) s_instance = overlay->AddComponent<NetLoadingUI>();
    return s_instance;
}

void NetLoadingUI::Hide() {
    // Destroys the whole scene object, not just this component. Clearing the handle straight after
    // lets the next Show build a new overlay at once.
    if (s_instance) Destroy(&s_instance->sceneObject());
    s_instance = {};
}

GARRISON_REFLECT(NetLoadingUI) {
    r.Base<Behaviour>();
    r.StaticField("s_instance", &NetLoadingUI::s_instance);
    r.Static("Show", &NetLoadingUI::Show);
    r.Static("Hide", &NetLoadingUI::Hide);
}

} // namespace garrison
