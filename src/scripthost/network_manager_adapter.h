#pragma once
// NetworkManagerAdapter: the packet sink that the game assembly makes around its network manager and hands to
// the TCP client.
//
// AddPacket runs on the client's socket threads, at times on two at once: it attaches the calling thread to the
// runtime, looks the hot "AddPacket" (one parameter) up once for all threads, and passes each packet in an
// argument list of its own. The hot method runs on the calling thread; its errors reach the caller. Once the
// domain that was current at construction is dropped, AddPacket does nothing.

#include "engine/value.h"
#include "scripthost/adaptors.h"
#include "scripthost/managed_ref.h"

#include <cstdint>
#include <memory>
#include <string>

namespace garrison {

class ScriptDomain;

class NetworkManagerAdapter {
public:
    // Keeps `networkManager` when it is a hot object (otherwise instance stays empty) and the current domain.
    explicit NetworkManagerAdapter(const Value& networkManager);

    // Hands a packet record to the hot network manager; nothing when its class has no AddPacket(packet).
    void AddPacket(const Value& packet);
    std::string ToString() const;

    ManagedRef instance;
    uint32_t appdomain = 0; // the generation of the domain current at construction
    ForwardedMethod mAddPacket{"AddPacket", 1};

private:
    std::weak_ptr<ScriptDomain> domain_; // the domain of `appdomain`, found once rather than at every packet
};

} // namespace garrison
