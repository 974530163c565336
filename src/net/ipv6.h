#pragma once
// IPv6: tells callers whether a server address is to be reached over IPv6. The client itself does not use it.
// GetIPv6 marks every address as an IPv4 one, so getIPType always answers the address unchanged and IPv4.

#include <string>

namespace garrison::ClientNetwork {

// The address families that getIPType answers, with the platform's numbers for them.
enum class AddressFamily { InterNetwork = 2, InterNetworkV6 = 23 };

class IPv6 {
public:
    // `mHost` followed by "&&ipv4"; the port is not used.
    static std::string GetIPv6(const std::string& mHost, const std::string& mPort);
    // IPv6 and the address before "&&" when GetIPv6 marks the address "ipv6"; otherwise IPv4 and `serverIp`.
    static void getIPType(const std::string& serverIp, const std::string& serverPorts, std::string& newServerIp,
                          AddressFamily& mIPType);
};

} // namespace garrison::ClientNetwork
