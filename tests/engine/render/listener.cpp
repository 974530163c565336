/*
 * Holds the single definition of the shared calls log and registers Listener's methods under the
 * names by which messages find them.
 */
#include "listener.h"

#include "engine/reflect.h"

namespace garrison::testing {

// One log serves every Listener, so entries from several objects mix in order of arrival.
std::vector<std::string> calls;

GARRISON_REFLECT(Listener) {
    r.Base<Behaviour>();
    r.Method("OnForwardComplete", &Listener::OnForwardComplete);
    r.Method("OnBackComplete", &Listener::OnBackComplete);
    r.Method("Say", &Listener::Say);
    r.Method("OnClick", &Listener::OnClick);
    r.Method("OnBecameVisible", &Listener::OnBecameVisible);
    r.Method("OnBecameInvisible", &Listener::OnBecameInvisible);
    r.Method("OnPreCull", &Listener::OnPreCull);
    r.Method("OnPreRender", &Listener::OnPreRender);
    r.Method("OnPostRender", &Listener::OnPostRender);
}

} // namespace garrison::testing
