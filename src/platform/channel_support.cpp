/*
 * Holds the steps that channels share: reading the player out of the game assembly, building
 * comma-separated payment and player texts, and checking a login with the pay server. For a login,
 * OperatorLogin splits the SDK's texts and returns a query, CheckAddress makes an address of it,
 * and CheckLogin starts the request as a routine of the ChannelManager. For a payment, LogPayTexts
 * reads the player once and builds both texts from that reading. Manager and Launcher throw when
 * their object is not there, so code that needs either stops with a clear message.
 */
#include "platform/channel_support.h"

#include "common/config_data.h"
#include "common/esc_key_listening.h"
#include "common/language_mgr.h"
#include "common/resources/hot_updata_manager.h"
#include "engine/json_mapping.h"
#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/platform/application.h"
#include "engine/platform/web_request.h"
#include "engine/reflect.h"
#include "launch/hot_show_box.h"
#include "launch/launch_manager.h"
#include "platform/channel.h"
#include "platform/channel_manager.h"
#include "platform/channel_records.h"
#include "platform/channels.h"
#include "scripthost/marshal.h"
#include "scripthost/script_host_manager.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>

namespace garrison::channels {

namespace {

// Seconds the login check waits for the pay server before it fails.
constexpr int kCheckTimeout = 10;

// One property step on a game object.
Value Read(const Value& owner, const char* name) {
    auto steps = std::array{InvokeStack{.Name = name, .invokeType = InvokeType::Property}};
    return ScriptHostManager::Invoke(owner, steps);
}

} // namespace

ChannelManager& Manager() {
    Handle<ChannelManager> manager = ChannelManager::Instance();
    if (!manager) throw std::logic_error("the channel needs a running ChannelManager");
    return *manager;
}

LaunchManager& Launcher() {
    Handle<LaunchManager> launcher = LaunchManager::Instance();
    if (!launcher) throw std::logic_error("the channel needs a running LaunchManager");
    return *launcher;
}

// The result refers either into msgs or to one shared empty string, so it must not be kept longer
// than msgs lives. An index past the end is no error.
const std::string& Field(const std::vector<std::string>& msgs, size_t index) {
    static const std::string none;
    return index < msgs.size() ? msgs[index] : none;
}

std::string TextOf(const Value& value) {
    if (value.IsNothing()) return {};
    switch (value.GetKind()) {
    case Kind::String:
        return value.AsString();
    case Kind::Bool:
        return value.AsBool() ? "True" : "False";
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
        return std::to_string(value.AsInt());
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64:
        return std::to_string(value.AsUInt());
    case Kind::Float:
        return FormatNumber(value.AsFloat());
    case Kind::Double:
        return FormatNumber(value.AsDouble());
    case Kind::Enum:
        if (const EnumConstant* constant = value.Type()->FindConstant(value.AsInt())) return constant->name;
        return std::to_string(value.AsInt());
    default:
        break;
    }
    if (IsHotObject(value)) {
        // A hot object is asked for its own text. The answer is a Value again and goes through
        // TextOf once more, so an answer that holds nothing ends as empty text.
        auto steps = std::array{InvokeStack{.Name = "ToString", .paramFullName = TypeNames({})}};
        return TextOf(ScriptHostManager::Invoke(value, steps));
    }
    return value.Describe();
}

Player ReadPlayer() {
    const Value user = ScriptHostManager::UserInfoObj();
    Player player;
    player.CreateTime = TextOf(Read(user, "CreateTime"));
    player.lv = TextOf(Read(user, "lv"));
    player.uid = TextOf(Read(user, "uid"));
    player.name = TextOf(Read(user, "name"));
    // Kept as a number because ServerName compares it with svrid. NowTime, below, comes from the
    // game manager and not from the user record.
    player.serverID = static_cast<int32_t>(Read(user, "serverID").AsInt());
    player.NowTime = TextOf(Read(ScriptHostManager::GameManagerObj(), "NowTime"));
    player.serverName = ServerName(player.serverID);
    return player;
}

std::string ServerName(int32_t serverID) {
    Handle<LaunchManager> launcher = LaunchManager::Instance();
    if (!launcher) return {};
    // Null entries in the list are skipped, and the first match wins. A server that is not listed
    // gives an empty name, as does a missing launcher.
    for (const auto& server : launcher->serverInfos)
        if (server && server->svrid == serverID) return server->svrname;
    return {};
}

std::string ItemText(const RechargeItemVo& item, const Player& player, const std::string& userId) {
    // The order text is the three parts joined without separators: server 12, uid 345 and time 678
    // give "12345678".
    const std::string order = std::to_string(player.serverID) + player.uid + player.NowTime;
    return fmt::format("{},{},{},{},{},1,{},{},{},{},{}", item.Name, item.ID, order, item.Discribe,
                       FormatNumber(item.Money), userId, player.name, player.lv, player.serverID, player.serverName);
}

std::string ExtraText(const RechargeItemVo& item, const Player& player, const std::string& userId) {
    return fmt::format("{},{},{},1,{},{},{},{}", player.serverID, player.uid, item.ID, item.Type, userId,
                       ConfigData::platform(), Manager().VersionText());
}

std::string RegionalPayText(const Player& player, const std::string& userId) {
    return fmt::format("{},{},{},{},{}", player.serverID, player.uid, userId, ConfigData::platform(), Manager().VersionText());
}

std::string PlayerInfoText(const Player& player, const std::string& userId, int32_t gameType) {
    return fmt::format("{},{},{},{},{},{},{}", player.CreateTime, userId, player.lv, player.name, player.serverID,
                       player.serverName, gameType);
}

std::optional<std::string> LogPlayerInfo(const std::string& userId, int32_t gameType) {
    // Checked first because ReadPlayer reads from the game's objects; without a game manager
    // nothing is logged and the caller gets nullopt.
    if (!ScriptHostManager::HasGameManager()) return std::nullopt;
    std::string text = PlayerInfoText(ReadPlayer(), userId, gameType);
    Log::Error("{}", text);
    return text;
}

PayTexts LogPayTexts(const std::shared_ptr<RechargeItemVo>& data, const std::string& userId) {
    if (!data) throw std::invalid_argument("Pay: the game handed over no recharge item");
    const Player player = ReadPlayer();
    PayTexts texts{.item = ItemText(*data, player, userId), .extra = ExtraText(*data, player, userId)};
    Log::Error("{}", texts.item);
    Log::Error("{}", texts.extra);
    return texts;
}

void QuitApplication() {
    Application::Quit();
}

void ShowQuitBox(const std::function<void()>& quit) {
    HotShowBox::Show(
        LanguageMgr::Get("warnTitle"), "", LanguageMgr::Get("txtQuitGame"),
        [] {
            // The manager is looked up when the callback runs, since the box is answered later;
            // both it and its key listener are tested before the reset.
            if (Handle<ChannelManager> manager = ChannelManager::Instance(); manager && manager->escKeyListening)
                manager->escKeyListening->ResetKeyValue();
        },
        quit);
}

std::string FormEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // The bytes are taken as unsigned so that c >> 4 stays within 0..15 for values of 128 and up.
    // "a b&é" in UTF-8 becomes "a+b%26%c3%a9".
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '!' || c == '*' || c == '(' || c == ')') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Unescape(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign counts only with two hex digits after it; otherwise it is kept as it is.
        // "%41+b%" gives "A b%", and a decoded byte is not decoded again, so "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

LoginQuery QueryOf(const std::vector<std::string>& msgs) {
    // The initializers follow the member order of LoginQuery, as C++ requires, not the order of
    // msgs: there the token is entry 3, the app id entry 2 and the channel's user id entry 1.
    return {
        .userId = Field(msgs, 0), .token = Field(msgs, 3), .appId = Field(msgs, 2), .channelUserId = Field(msgs, 1)};
}

std::string QueryText(const LoginQuery& query) {
    // Each value is escaped, so an & inside one cannot end its parameter; MaskToken relies on this
    // to find the end of the token.
    return fmt::format("juhe_userid={}&juhe_token={}&app_id={}&channel_userid={}", FormEscape(query.userId),
                       FormEscape(query.token), FormEscape(query.appId), FormEscape(query.channelUserId));
}

std::string CheckAddress(const char* childUrl, const std::string& query) {
    return fmt::format("{}/{}?{}", HotUpdataManager::ResourcesIPAddress(), childUrl, query);
}

std::string MaskToken(std::string_view address) {
    // Must stay the same as the parameter name that QueryText writes, or the token would be logged
    // in full.
    static constexpr std::string_view kName = "juhe_token=";
    std::string out;
    size_t at = 0;
    while (at < address.size()) {
        size_t found = address.find(kName, at);
        // Only a whole parameter name: at the start of the query or after a separator.
        while (found != std::string_view::npos && found > 0 && address[found - 1] != '?' && address[found - 1] != '&')
            found = address.find(kName, found + 1);
        if (found == std::string_view::npos) {
            out += address.substr(at);
            break;
        }
        // Keeps everything up to and including the equals sign and replaces the value:
        // "?juhe_token=abc&app_id=7" becomes "?juhe_token=***&app_id=7". The search goes on from
        // the &, which the next round copies.
        size_t value = found + kName.size();
        out += address.substr(at, value - at);
        out += "***";
        size_t end = address.find('&', value);
        at = end == std::string_view::npos ? address.size() : end;
    }
    return out;
}

namespace {

// Takes the address by value because the coroutine runs on after CheckLogin has returned, when a
// reference to the caller's string could be dangling.
Routine FetchCheck(ChannelSystem::Channel* channel, std::string address) {
    auto request = WebRequest::Get(address);
    request->timeout = kCheckTimeout;
    co_await request;
    std::shared_ptr<QVChannelJsonClass> answer;
    try {
        if (!request->error().empty()) throw std::runtime_error(request->error());
        const std::string body = request->text();
        Log::Error("{}", body);
        answer = FromJson<std::shared_ptr<QVChannelJsonClass>>(body);
        if (!answer) throw std::runtime_error("the login check answered null");
    } catch (const std::exception& e) {
        // A failed request, an unreadable answer and a null answer all end here: the login neither
        // goes on nor reboots the channel. Only an answer whose success is false leads to Reboot.
        Log::Error("Try Exception:{}", e.what());
        co_return;
    }
    if (answer->success) {
        Log::Error("QVChannel 验证成功");
        Launcher().ShowServerSelect();
    } else {
        Log::Error("QVChannel 验证出错");
        channel->Reboot();
    }
}

} // namespace

void CheckLogin(ChannelSystem::Channel& channel, const std::string& address) {
    Log::Error("{}", MaskToken(address));
    // The manager lives as long as the channel; its routines stop with it.
    Manager().StartRoutine(FetchCheck(&channel, address));
}

std::string OperatorLogin(ChannelSystem::Channel& channel, std::string& userId, const std::vector<std::string>& msgs) {
    // The caller's userId gets the decoded text, while the query is built from msgs as received.
    // No request is sent here.
    userId = Unescape(Field(msgs, 0));
    std::string query = QueryText(QueryOf(msgs));
    channel.ChannelID = Field(msgs, 4);
    channel.ChannelName = Field(msgs, 5);
    Log::Warning("当前渠道ID：{}渠道名称：{}", channel.ChannelID, channel.ChannelName);
    return query;
}

} // namespace garrison::channels

namespace garrison {

// FetchCheck decides on success alone; message is mapped but not read there.
GARRISON_REFLECT(QVChannelJsonClass) {
    r.Constructor<>();
    r.Field("success", &QVChannelJsonClass::success);
    r.Field("message", &QVChannelJsonClass::message);
}

} // namespace garrison
