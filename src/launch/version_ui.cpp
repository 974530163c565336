/*
 * Fills a text label with the channel manager's version once on waking, and again whenever
 * RefreshVersion is called. The label that woke last is the one found through `instance`.
 */
#include "launch/version_ui.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/ui/text.h"
#include "platform/channel_manager.h"

#include <exception>

namespace garrison {

Handle<VersionUI> VersionUI::instance;

void VersionUI::Awake() {
    instance = HandleOf(this);
    txtVersion = GetComponent<Text>();
    // Cleared first, because RefreshVersion returns without touching the text when there is no
    // channel manager.
    if (txtVersion) txtVersion->text.clear();
    RefreshVersion();
}

void VersionUI::RefreshVersion() {
    // The label is decoration: whatever keeps it from reading the version leaves it empty and the scene running.
    try {
        Handle<ChannelManager> channels = ChannelManager::Instance();
        if (!channels || !txtVersion) return;
        txtVersion->text = channels->VersionText();
        Log::Info("版本号:{}", txtVersion->text);
    } catch (const std::exception&) {
        if (txtVersion) txtVersion->text.clear();
    }
}

void VersionUI::OnDestroy() {
    txtVersion = {};
    // A label destroyed after a newer one woke must not clear the newer one's entry.
    if (instance.Raw() == this || !instance) instance = {};
}

GARRISON_REFLECT(VersionUI) {
    r.Base<Behaviour>();
    r.Field("txtVersion", &VersionUI::txtVersion);
    r.StaticField("instance", &VersionUI::instance);
    r.Method("RefreshVersion", &VersionUI::RefreshVersion);
}

} // namespace garrison
