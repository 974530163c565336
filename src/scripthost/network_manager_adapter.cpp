/*
 * Passes packets from native threads to a hot network manager object. The constructor notes the
 * current domain weakly and the object strongly; AddPacket then locks the domain, enters it, finds
 * the hot method and invokes it, returning quietly when one of these steps yields nothing.
 */
#include "scripthost/network_manager_adapter.h"

#include "engine/reflect.h"
#include "scripthost/hot_type.h"
#include "scripthost/managed_error.h"
#include "scripthost/marshal.h"
#include "scripthost/runtime.h"
#include "scripthost/script_domain.h"
#include "scripthost/script_host_manager.h"

#include <mono/metadata/object.h>

namespace garrison {

NetworkManagerAdapter::NetworkManagerAdapter(const Value& networkManager) {
    ScriptDomain* domain = ScriptHostManager::appdomain();
    appdomain = domain->Generation();
    // Weak, so that an adapter still held by the client does not keep a dropped domain alive.
    domain_ = domain->weak_from_this();
    if (IsHotObject(networkManager)) instance = ManagedRef(HotObjectOf(networkManager), ManagedRef::Strength::Strong);
}

void NetworkManagerAdapter::AddPacket(const Value& packet) {
    // Held for the call, so that the domain cannot go away under it.
    std::shared_ptr<ScriptDomain> domain = domain_.lock();
    if (!domain || domain->IsDropped()) return;
    ThreadDomainScope scope(*domain); // the packet is marshalled on this socket thread
    MonoObject* manager = instance.Target();
    if (manager == nullptr) return;
    HotMethod* method = mAddPacket.Get(manager);
    if (method == nullptr) return;
    void* args[1] = {ToManaged(packet)};
    domain->Invoke(method->Method(), manager, args);
}

// The text comes from the managed object's own ToString, and an exception it raises is rethrown as
// ManagedError. No thread is attached here, so the caller's must be attached already.
std::string NetworkManagerAdapter::ToString() const {
    MonoObject* manager = instance.Target();
    if (manager == nullptr) return "NetworkManagerAdapter";
    MonoObject* exception = nullptr;
    MonoString* text = mono_object_to_string(manager, &exception);
    if (exception != nullptr) throw ManagedError(exception);
    return NativeText(text);
}

GARRISON_REFLECT(NetworkManagerAdapter) {
    r.Constructor<Value>();
    r.Method("AddPacket", &NetworkManagerAdapter::AddPacket);
}

} // namespace garrison
