/*
 * Registers the launcher's master-server records for reflection, together with the context of a
 * running request, and prints the master-address record as one line. The string beside each member
 * is the name it is registered under, so renaming a C++ member leaves that name as it was until
 * the string is changed too. Apart from the request's answer action, which gets a wrapper, members
 * are registered directly by pointer.
 */
#include "launch/master_records.h"

#include "engine/reflect.h"

#include <fmt/format.h>

namespace garrison {

// Prints four of the members and leaves out photoip, noticeText and HostServerMap. Id 3, ip "a",
// port 80 and no resource address give "id:3,ip:a,port:80,resourceaddress:".
std::string CfgInfo::ToString() const {
    return fmt::format("id:{0},ip:{1},port:{2},resourceaddress:{3}", id, ip, port, resourceaddress);
}

GARRISON_REFLECT(CfgInfo) {
    r.Constructor<>();
    r.Property("id", &CfgInfo::id);
    r.Property("ip", &CfgInfo::ip);
    r.Property("port", &CfgInfo::port);
    r.Property("photoip", &CfgInfo::photoip);
    r.Property("resourceaddress", &CfgInfo::resourceaddress);
    r.Property("noticeText", &CfgInfo::noticeText);
    r.Field("HostServerMap", &CfgInfo::HostServerMap);
    r.Method("ToString", &CfgInfo::ToString);
}

GARRISON_REFLECT(OneServerData) {
    r.Constructor<>();
    r.Property("zoneid", &OneServerData::zoneid);
    r.Property("svrid", &OneServerData::svrid);
    r.Property("svrname", &OneServerData::svrname);
    r.Property("ip", &OneServerData::ip);
    r.Property("port", &OneServerData::port);
    r.Property("state", &OneServerData::state);
    r.Property("opentime", &OneServerData::opentime);
    r.Property("closestarttime", &OneServerData::closestarttime);
    r.Property("closeendtime", &OneServerData::closeendtime);
    r.Property("comsvrid", &OneServerData::comsvrid);
}

GARRISON_REFLECT(ServerMngData) {
    r.Constructor<>();
    r.Property("serverlist", &ServerMngData::serverlist);
}

GARRISON_REFLECT(AcountRegData) {
    r.Constructor<>();
    r.Property("svrid", &AcountRegData::svrid);
    r.Property("uid", &AcountRegData::uid);
    r.Property("lv", &AcountRegData::lv);
    r.Property("name", &AcountRegData::name);
    r.Property("lastlogintime", &AcountRegData::lastlogintime);
    r.Property("isfinish", &AcountRegData::isfinish);
}

GARRISON_REFLECT(AcountData) {
    r.Constructor<>();
    r.Property("code", &AcountData::code);
    r.Property("data", &AcountData::data);
}

GARRISON_REFLECT(OneSvrData) {
    r.Constructor<>();
    r.Property("svrid", &OneSvrData::svrid);
    r.Property("uin", &OneSvrData::uin);
    r.Property("name", &OneSvrData::name);
    r.Property("resid", &OneSvrData::resid);
    r.Property("lv", &OneSvrData::lv);
}

GARRISON_REFLECT(MasterRequest) {
    r.Constructor<>();
    r.Field("isExcute", &MasterRequest::isExcute);
    r.Field("callCount", &MasterRequest::callCount);
    r.Field("waitCount", &MasterRequest::waitCount);
    // The answer action as the game code calls it (its text by value).
    r.Property("answer", [](MasterRequest& m) {
        // The wrapper owns a copy of the action and no reference to `m`, so it may outlive the
        // request; an action assigned to the request later does not reach a wrapper handed out
        // earlier. An unset action makes the call do nothing.
        return std::function<void(std::string)>([answer = m.answer](std::string text) {
            if (answer) answer(text);
        });
    });
    r.Field("continuation", &MasterRequest::continuation);
}

} // namespace garrison
