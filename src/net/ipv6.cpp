/*
 * Splits an address marked by GetIPv6 into the address and its family, and registers both steps
 * for reflection.
 */
#include "net/ipv6.h"

#include "engine/reflect.h"

namespace garrison::ClientNetwork {

std::string IPv6::GetIPv6(const std::string& mHost, const std::string&) {
    return mHost + "&&ipv4";
}

void IPv6::getIPType(const std::string& serverIp, const std::string& serverPorts, std::string& newServerIp,
                     AddressFamily& mIPType) {
    // The IPv4 answer is set first, so each early return below leaves both outputs valid.
    mIPType = AddressFamily::InterNetwork;
    newServerIp = serverIp;
    const std::string marked = GetIPv6(serverIp, serverPorts);
    if (marked.empty()) return;
    const size_t split = marked.find("&&");
    if (split == std::string::npos) return;
    // For "h&&ipv6&&x" the rest is "ipv6&&x" and the part compared is "ipv6".
    const std::string rest = marked.substr(split + 2);
    // The second part is the text up to a further "&&", if any.
    if (rest.substr(0, rest.find("&&")) != "ipv6") return;
    newServerIp = marked.substr(0, split);
    mIPType = AddressFamily::InterNetworkV6;
}

GARRISON_ENUM_NAMED(AddressFamily, "ClientNetwork::AddressFamily", InterNetwork, InterNetworkV6)

GARRISON_REFLECT(ClientNetwork::IPv6) {
    r.Static("GetIPv6", &IPv6::GetIPv6);
    // Parameters 2 and 3, counted from 0, are the outputs newServerIp and mIPType.
    r.Static("getIPType", &IPv6::getIPType).Out(2).Out(3);
}

} // namespace garrison::ClientNetwork
