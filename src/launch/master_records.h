#pragma once
// The master server's answers as the launcher maps them from JSON (members matched by name, integers 32-bit
// signed), and the context of one request to it. Plain data: text that was never set is empty; lists and
// records are shared, because the game assembly reads them live.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

// The master-address record: the game entry, the resource server and the notice.
struct CfgInfo {
    int32_t id = 0;
    std::string ip; // the game entry's host: ConfigData::IP_Extranet_Login and the host of later requests
    int32_t port = 0;
    std::string photoip;
    std::string resourceaddress; // the resource server's base address
    std::string noticeText;
    std::map<int32_t, int32_t> HostServerMap;

    // "id:{0},ip:{1},port:{2},resourceaddress:{3}".
    std::string ToString() const;
};

// One game server of the server list.
struct OneServerData {
    int32_t zoneid = 0;
    int32_t svrid = 0;
    std::string svrname;
    std::string ip;
    int32_t port = 0;
    int32_t state = 0;
    int32_t opentime = 0;
    int32_t closestarttime = 0;
    int32_t closeendtime = 0;
    int32_t comsvrid = 0;
};

struct ServerMngData {
    std::vector<std::shared_ptr<OneServerData>> serverlist;
};

// One role of the account.
struct AcountRegData {
    int32_t svrid = 0;
    int32_t uid = 0;
    int32_t lv = 0;
    std::string name;
    int32_t lastlogintime = 0;
    int32_t isfinish = 0;
};

// The account record: its roles, and code 2 for a blacklisted account.
struct AcountData {
    static constexpr int32_t kBlacklisted = 2;
    int32_t code = 0;
    std::vector<std::shared_ptr<AcountRegData>> data;
};

// A role record of the same family, handed to ChannelManager::HandlerSuccessLogin by the host.
struct OneSvrData {
    int32_t svrid = 0;
    int32_t uin = 0;
    std::string name;
    int32_t resid = 0;
    int32_t lv = 0;
};

// One started request to the master server: answered once, re-sent on time-outs.
struct MasterRequest {
    bool isExcute = false; // answered
    int32_t callCount = 0; // time-outs so far
    int32_t waitCount = 3;
    std::function<void(const std::string& answer)> answer;
    std::function<void()> continuation; // the channel-id request's next step
};

} // namespace garrison
