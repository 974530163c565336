#pragma once
// What the four distribution channels share: the player's values read by name from the game assembly, the
// payment and player-info texts built from them, the quit box and the login check at the pay server. Internal
// to the channels and their manager. Main thread only.

#include "engine/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class ChannelManager;
class LaunchManager;
struct RechargeItemVo;

namespace ChannelSystem {
class Channel;
}

namespace channels {

// The running channel manager and launcher; std::logic_error when the scene has none.
ChannelManager& Manager();
LaunchManager& Launcher();

// Entry `index` of the login fields; "" when the message carried fewer.
const std::string& Field(const std::vector<std::string>& msgs, size_t index);

// A value in its own text form: texts as they are, integers in decimal, booleans "True" or "False", floats in
// general decimal form, enumerations by constant name, game objects through their ToString; "" for none.
std::string TextOf(const Value& value);

// Read from the game assembly's user record and game manager, each with one property step.
struct Player {
    std::string CreateTime; // role creation time
    std::string lv;
    std::string uid;
    std::string name; // role name
    int32_t serverID = 0;
    std::string NowTime;    // the game manager's current time
    std::string serverName; // of the launcher's server list; "" when no entry has serverID
};
Player ReadPlayer();

// The svrname of the first server of the launcher's list whose svrid is `serverID`; "" when none matches.
std::string ServerName(int32_t serverID);

// The operator's payment texts (eleven and eight fields joined by ",").
std::string ItemText(const RechargeItemVo& item, const Player& player, const std::string& userId);
std::string ExtraText(const RechargeItemVo& item, const Player& player, const std::string& userId);
// The regional channel's payment text.
std::string RegionalPayText(const Player& player, const std::string& userId);
// The player-info report: 1 user data, 2 role created, 3 level up.
std::string PlayerInfoText(const Player& player, const std::string& userId, int32_t gameType);
// The player-info report of a running game, logged as an error line; nullopt, and nothing read, when the game has
// no manager.
std::optional<std::string> LogPlayerInfo(const std::string& userId, int32_t gameType);

// The operator's two payment texts for `data`, logged as error lines, the item text first; std::invalid_argument
// when the game hands over no item.
struct PayTexts {
    std::string item;
    std::string extra;
};
PayTexts LogPayTexts(const std::shared_ptr<RechargeItemVo>& data, const std::string& userId);

// The quit box: close un-pauses the back-key listener, OK quits the application. Each channel class makes its OK
// action once and reuses it.
void QuitApplication();
void ShowQuitBox(const std::function<void()>& quit);
template <class ChannelClass>
void ShowQuitBox() {
    static const std::function<void()> quit = QuitApplication;
    ShowQuitBox(quit);
}

// Form-URL escaping of UTF-8 bytes: letters, digits and "-_.!*()" stay, a space becomes "+", every other byte
// "%xx" in lower-case hex.
std::string FormEscape(std::string_view text);
// The form escaping undone: "%xx" decoded, "+" a space; a "%" without two hex digits stays as it is.
std::string Unescape(std::string_view text);

// The operator's login check.
struct LoginQuery {
    std::string userId;        // juhe_userid: entry 0
    std::string token;         // juhe_token: entry 3
    std::string appId;         // app_id: entry 2
    std::string channelUserId; // channel_userid: entry 1
};
LoginQuery QueryOf(const std::vector<std::string>& msgs);
// "juhe_userid={0}&juhe_token={1}&app_id={2}&channel_userid={3}", each value form-escaped.
std::string QueryText(const LoginQuery& query);
// "{ResourcesIPAddress}/{childUrl}?{query}".
std::string CheckAddress(const char* childUrl, const std::string& query);
// The address with the value of every juhe_token parameter replaced by "***", for the log.
std::string MaskToken(std::string_view address);
// Logs the address (masked) and fetches it in a routine of the channel manager. The answer's success opens the
// launcher's server selection, its failure reboots `channel`; a failed request, answer or mapping logs
// "Try Exception:" with the error, and nothing else happens.
void CheckLogin(ChannelSystem::Channel& channel, const std::string& address);
// The part of HandlerSuccessLogin that both operator channels share, after their base step: the user id, the
// query, the child channel and its log line; returns the query for HttpPost.
std::string OperatorLogin(ChannelSystem::Channel& channel, std::string& userId, const std::vector<std::string>& msgs);

} // namespace channels

} // namespace garrison
