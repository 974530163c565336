// A game assembly for the channel manager: the game manager and user record that a login fills, and the
// game's own calls on the manager and the analytics shortcuts, reached through the contract.
using System;

public class UserInfo {
    public string password { get; set; }
}

public class GameManager {
    static GameManager instance;
    // Set by a test: asking for the game manager fails.
    public static bool broken;
    // Null until the game has started.
    public static GameManager Instance {
        get {
            if (broken) throw new InvalidOperationException("the game manager is broken");
            return instance;
        }
    }
    public UserInfo UserInfo = new UserInfo();

    public static void StartGame() { instance = new GameManager(); }
    // A game manager whose user record is gone.
    public static void DropUser() { instance = new GameManager(); instance.UserInfo = null; }
}

public static class ChannelManagerGame {
    public static string Password() { return GameManager.Instance.UserInfo.password; }

    // The login screen's two buttons and the quick login, as the game calls them.
    public static void Login(string accout, string password) { ChannelManager.Instance.Login(accout, password); }
    public static void Register(string accout, string password) {
        ChannelManager.Instance.RegisterUser(accout, password);
    }
    public static void QuickLogin() { ChannelManager.Instance.QuitlyLogin(); }

    // What the game reads of the manager: its version, its channel and the channel's code.
    public static string Describe() {
        ChannelManager manager = ChannelManager.Instance;
        return manager.versionBigCode + "." + manager.versionSmallCode + "." + manager.versionModifyCode + "|" +
               manager.channelCode + "|" + manager.mChannel.channelCode;
    }

    // A purchase reported through the tool and through the shortcuts.
    public static void Spend() {
        ChannelManager.Instance.profilerTool.LevelUp(4);
        ProfilerToolHelp.Instance.UpByDiamon(1, 12);
        ProfilerToolHelp.Instance.UpByFoodOrGold(1, 30, true);
        ProfilerToolHelp.Instance.UpByFoodOrGold(1, 5, false);
    }
}
