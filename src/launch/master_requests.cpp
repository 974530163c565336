// The launcher's requests to the master server: channel id, master address, server list and account record.

#include "common/config_data.h"
#include "common/resources/hot_updata_manager.h"
#include "engine/json_mapping.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/web_request.h"
#include "engine/scene_object.h"
#include "engine/tween/tweens.h"
#include "launch/launch_manager.h"
#include "launch/launch_support.h"
#include "platform/channel_manager.h"
#include "scripthost/script_host_manager.h"


#include <algorithm>
#include <charconv>
#include <exception>
#include <string_view>

namespace garrison {

using launch::ShowQuittingBox;

namespace {

constexpr const char* kChannelIdAddress = "{0}/GamePay/index.php/svrconfigApi/getchannelid?pkg={1}";
constexpr const char* kServerListAddress = "http://{0}/GamePay/index.php/svrconfigApi/getsvrinfo";
constexpr const char* kAccountAddress =
    "http://{0}/GamePay/index.php/globalaccountApi/getaccountinfo?accountid={1}&cid={2}";

// `format` with each "{N}" replaced by values[N], in one pass: other braces stay as they are, and a filled-in
// value is never read as a placeholder.
std::string FillPlaceholders(std::string_view format, const std::vector<std::string>& values) {
    // With the values "a" and "b", "{0}/x?{1}" gives "a/x?b". A brace pair is copied unchanged
    // when it is empty, holds anything but digits, or names an index past the values, as "{7}"
    // does here.
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            size_t close = format.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = format.substr(i + 1, close - i - 1);
                size_t index = 0;
                auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
                if (error == std::errc() && end == digits.data() + digits.size() && index < values.size()) {
                    out += values[index];
                    i = close;
                    continue;
                }
            }
        }
        out += format[i];
    }
    return out;
}

// The answer as JSON text: unescaped, then trimmed; line breaks that the unescaping put into texts are escaped
// again.
std::string AnswerJson(const std::string& text) {
    // Trimming comes after unescaping so that white space which was escaped at either end goes
    // too. The last step is needed because JSON forbids raw control characters inside a string,
    // and unescaping turns a written \n into a real line break.
    return launch::ControlsEscapedInStrings(launch::Trimmed(launch::RegexUnescape(text)));
}

std::string ClientVersion() {
    Handle<ChannelManager> channels = ChannelManager::Instance();
    if (!channels) return "0.0.0";
    return channels->VersionText();
}

} // namespace

// ---- the common scheme ----

Routine LaunchManager::Get(std::string url, Answer answer) {
    // The address and the action are taken by value because they must live in the routine's frame
    // across the wait; references could outlast what the caller passed.
    auto request = WebRequest::Get(std::move(url));
    co_await request;
    // A network error never reaches the answer action. The request stays unanswered, and its timer
    // decides whether to send again or give up.
    if (request->isNetworkError()) {
        Log::Info("{}", request->error());
        co_return;
    }
    answer(request->text());
}

// Runs one request by the scheme the others share: `send` fetches the text, `handle` gets the
// first answer, and a repeating timer re-sends until then. `logCount` only switches the log line
// for time-outs. Each sending calls `send` afresh, so the address is rebuilt from the
// configuration of that moment.
void LaunchManager::StartRequest(Sender send, Handling handle, bool logCount, std::function<void()> continuation) {
    auto request = std::make_shared<MasterRequest>();
    request->continuation = std::move(continuation);
    Handle<LaunchManager> self = HandleOf(this);
    // The action holds the request weakly: the timer and the sending routines keep it alive.
    std::weak_ptr<MasterRequest> weak = request;
    // A strong pointer here would make the request own itself through its own action and never be
    // freed.
    request->answer = [self, weak, handle](const std::string& text) {
        std::shared_ptr<MasterRequest> answered = weak.lock();
        if (self && answered) self->OnAnswer(*answered, handle, text);
    };
    // The timer is set before the first sending, so that an answer arriving at once would already
    // find it there to be killed.
    Tweens::DelayedCall(maxHttpDelayTime, [self, request, send, logCount] {
        if (self) self->OnTimeout(request, send, logCount);
    })->SetLoops(request->waitCount);
    StartRoutine((this->*send)([request](const std::string& text) { request->answer(text); }));
}

// With waitCount 3, the first and second time-outs send again, which makes three sendings in all;
// the third finds callCount at 3, logs the error and shows the box. The request still accepts an
// answer after that.
void LaunchManager::OnTimeout(const std::shared_ptr<MasterRequest>& request, Sender send, bool logCount) {
    request->callCount += 1;
    if (logCount) Log::Info("http access callCount:{}", request->callCount);
    if (request->callCount < request->waitCount) {
        StartRoutine((this->*send)([request](const std::string& text) { request->answer(text); }));
        return;
    }
    Log::Error("Error: Master Http Network isnot ack!!!");
    // The box is shared by all requests of this manager, so a second one is not opened over it.
    if (!netDisntHotShowBox && !request->isExcute) netDisntHotShowBox = ShowQuittingBox("warnText_NetworkDiscnt");
}

// Lets the first answer through and drops the rest, which re-sending makes possible: a slow first
// sending and its repeat may both be answered. An answer that comes after the last time-out takes
// the network box away and the launch goes on.
void LaunchManager::OnAnswer(MasterRequest& request, Handling handle, const std::string& text) {
    if (request.isExcute) return;
    if (netDisntHotShowBox) {
        Destroy(netDisntHotShowBox.Get());
        netDisntHotShowBox = {};
    }
    // This ends the request's time-out timer along with every other running tween. It has to come
    // before the handler, which may start the next request: killing afterwards would take away
    // that request's new timer.
    Tweens::KillAll();
    request.isExcute = true;
    (this->*handle)(request, text);
}

// ---- channel id ----

void LaunchManager::InitLoginEnvOver() {
    // The continuation runs only after an answer from the network, when this manager may be gone,
    // hence the handle and its test instead of a bare `this`.
    Handle<LaunchManager> self = HandleOf(this);
    InitMasterGet_ChannelIDByPkgName([self] {
        if (self) self->InitMasterAddress();
    });
}

void LaunchManager::InitMasterGet_ChannelIDByPkgName(std::function<void()> callback) {
    StartRequest(&LaunchManager::GetHttp_ChannelIDByPkgName, &LaunchManager::OnChannelId, true, std::move(callback));
}

Routine LaunchManager::GetHttp_ChannelIDByPkgName(std::function<void(const std::string&)> callback) {
    std::string url = FillPlaceholders(
        kChannelIdAddress, {HotUpdataManager::ResourcesIPAddress(), launch::PercentEscaped(Application::identifier())});
    Log::Error("{}", url);
    // The answer is logged before the answered test, so a second answer shows in the log too.
    co_await Get(std::move(url), [callback](const std::string& text) {
        Log::Info("Master Http:{}", text);
        if (callback) callback(text);
    });
}

// An empty answer and one that is not a 32-bit integer get different boxes, the second showing the
// text received. Either way the continuation is not called, so the launch stops here.
void LaunchManager::OnChannelId(MasterRequest& request, const std::string& text) {
    if (text.empty()) {
        ShowQuittingBox("warnText_HttpGetChannelIdError");
        return;
    }
    std::optional<int32_t> id = launch::ParseInt32(text);
    if (!id) {
        ShowQuittingBox("warnText_GetChannelIdError", text);
        return;
    }
    Log::Error("childChannelId:{}", *id);
    // The platform must be set before the continuation, because the master address and the account
    // address are both filled with it.
    ConfigData::SetPlatform(*id);
    if (request.continuation) request.continuation();
}

// ---- master address ----

void LaunchManager::InitMasterAddress() {
    StartRequest(&LaunchManager::HttpGetMasterAddress, &LaunchManager::OnMasterAddress, true);
}

Routine LaunchManager::HttpGetMasterAddress(std::function<void(const std::string&)> callback) {
    Handle<HotUpdataManager> hot = HotUpdataManager::Instance();
    // An address set on the update manager wins; without the manager, or with that address empty,
    // the default query is appended to the resources address. Either format may use {0} for the
    // platform and {1} for the client version.
    std::string format = hot && !hot->payIPAddrees.empty()
                             ? hot->payIPAddrees
                             : HotUpdataManager::ResourcesIPAddress() + HotUpdataManager::kPayAddressQuery;
    std::string url = FillPlaceholders(format, {std::to_string(ConfigData::platform()), ClientVersion()});
    Log::Error("{}", url);
    co_await Get(std::move(url), std::move(callback));
}

void LaunchManager::OnMasterAddress(MasterRequest&, const std::string& text) {
    std::vector<std::shared_ptr<CfgInfo>> records;
    try {
        records = FromJson<std::vector<std::shared_ptr<CfgInfo>>>(AnswerJson(text));
        // Only the first record is used, so only that one is tested for null; throwing sends it
        // down the same path as unreadable JSON.
        if (!records.empty() && !records.front()) throw JsonMappingError("[0]: null record");
    } catch (const std::exception& e) {
        Log::Error("Master0 :{}  text:{}", e.what(), text);
        ShowQuittingBox(kBadAnswerText);
        return;
    }
    // A readable but empty list means that the server has no record for this platform, so the box
    // names the platform instead of reporting a bad answer.
    if (records.empty()) {
        ShowQuittingBox("warnText_ChannelIDError", std::to_string(ConfigData::platform()));
        Tweens::KillAll();
        return;
    }
    cfginfo = records.front();
    // An empty address is left empty: joined, it would become the relative path "androidRes" and
    // no longer test as unset.
    if (HotUpdateOn() && !cfginfo->resourceaddress.empty())
        cfginfo->resourceaddress = PlatfromHotUpdateAddress(cfginfo->resourceaddress);
    ConfigData::Port_Login = cfginfo->port;
    // Must be set before the server list is requested, since that address and the account address
    // take their host from here.
    ConfigData::IP_Extranet_Login = cfginfo->ip;
    GetServerAllInfo();
}

// Joins with exactly one separator and turns backslashes into slashes: "res\pack" gives
// "res/pack/androidRes", and "res/" gives "res/androidRes".
std::string LaunchManager::PlatfromHotUpdateAddress(const std::string& resourceAddress) {
    std::string joined = resourceAddress;
    if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
    joined += "androidRes";
    std::replace(joined.begin(), joined.end(), '\\', '/');
    return joined;
}

// ---- server list ----

void LaunchManager::GetServerAllInfo() {
    StartRequest(&LaunchManager::GetServerAllInfo_Http, &LaunchManager::OnServerList, false);
}

Routine LaunchManager::GetServerAllInfo_Http(std::function<void(const std::string&)> callback) {
    co_await Get(FillPlaceholders(kServerListAddress, {ConfigData::IP_Extranet_Login}), std::move(callback));
}

void LaunchManager::OnServerList(MasterRequest&, const std::string& text) {
    auto servers = std::make_shared<ServerMngData>();
    try {
        servers->serverlist = FromJson<std::vector<std::shared_ptr<OneServerData>>>(AnswerJson(text));
        // One null entry rejects the whole list, so InitMasterData can rely on every pointer in
        // it.
        if (std::ranges::find(servers->serverlist, nullptr) != servers->serverlist.end())
            throw JsonMappingError("a null server");
    } catch (const std::exception& e) {
        Log::Error("text 1:{}", text);
        Log::Error("server list: {}", e.what());
        ShowQuittingBox(kBadAnswerText);
        return;
    }
    InitMasterData(std::move(servers));
}

// ---- account record and server selection ----

void LaunchManager::ShowServerSelect() {
    // Relies on the master address and the server list being there already: the first supplies the
    // host, and the roles are checked against serverInfos.
    StartRequest(&LaunchManager::GetAcountRegInfo_Http, &LaunchManager::OnAccount, false);
}

Routine LaunchManager::GetAcountRegInfo_Http(std::function<void(const std::string&)> callback) {
    std::string url =
        FillPlaceholders(kAccountAddress, {ConfigData::IP_Extranet_Login, launch::PercentEscaped(ConfigData::acount),
                                           std::to_string(ConfigData::platform())});
    Log::Info("{}", url);
    co_await Get(std::move(url), std::move(callback));
}

void LaunchManager::OnAccount(MasterRequest&, const std::string& text) {
    std::shared_ptr<AcountData> record;
    try {
        record = FromJson<std::shared_ptr<AcountData>>(AnswerJson(text));
    } catch (const std::exception& e) {
        Log::Error("账号注册信息数据异常:{} text:{}", e.what(), text);
        ShowQuittingBox(kBadAnswerText);
        return;
    }
    // The JSON text "null" maps to a null pointer without throwing; it becomes an empty record
    // with code 0 and no roles, so acountData is not null from here on.
    acountData = record ? record : std::make_shared<AcountData>();
    if (acountData->code == AcountData::kBlacklisted) {
        ShowQuittingBox("txtBlacklistUser");
        return;
    }
    auto& roles = acountData->data;
    // Drops null roles and roles whose server is not in serverInfos; if that list is empty, no
    // role remains. Going backwards, an erase shifts only entries already checked: for roles on
    // servers 1, 9, 2 and listed servers 1 and 2, index 2 stays, index 1 goes, index 0 stays. No
    // roles at all ends the loop at its first test.
    for (size_t i = roles.size(); i-- > 0;) {
        bool listed = roles[i] && std::ranges::any_of(serverInfos, [&](const std::shared_ptr<OneServerData>& server) {
                          return server && server->svrid == roles[i]->svrid;
                      });
        if (!listed) roles.erase(roles.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Comes last, so that the selection starts with the filtered roles.
    ScriptHostManager::ShowServerSelect();
}

} // namespace garrison
