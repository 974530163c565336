// A game assembly for the channels' runs against the desktop native side: a game manager behaviour with its
// user record and network manager, the facade and the server selection, each writing what it was asked into one
// journal; and the game's side of payment, logout and the aggregator, through the contract.
using System;
using System.Collections.Generic;

public static class Journal {
    static List<string> notes = new List<string>();
    public static void Add(string note) { notes.Add(note); }
    // What the game was asked since the last call, joined by "|".
    public static string Take() {
        string all = string.Join("|", notes.ToArray());
        notes.Clear();
        return all;
    }
}

public class UserRecord {
    public int lv { get; set; }
    public long uid { get; set; }
    public string name { get; set; }
    public int serverID { get; set; }
    public string CreateTime { get; set; }
    public string password { get; set; }
    public bool isNewGuider { get; set; }
}

public class NetworkManager {
    public void SendNewerGuiderStep(int step) { Journal.Add("guideStep " + step); }
    public void SendNewbieGuiderEndCmd() { Journal.Add("guideEnd"); }
}

public class GameManager : Behaviour {
    static GameManager instance;
    public static GameManager Instance { get { return instance; } }
    public UserRecord UserInfo = new UserRecord { lv = 10, uid = 100, name = "r", serverID = 1, CreateTime = "2018-01-01" };
    NetworkManager network = new NetworkManager();
    public NetworkManager NetworkManager { get { return network; } }
    public long NowTime { get { return 1500000000; } }

    void Awake() { instance = this; }
    public void InitGameData() { Journal.Add("InitGameData"); }
    public void reloadGame() { Journal.Add("reloadGame"); }
}

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance { get { if (instance == null) instance = new AppFacade(); return instance; } }
    public void SendNotification(string name) { Journal.Add("notify " + name); }
}

public static class ChangeAreaPageControl {
    public static void ShowSerSelectUI() { Journal.Add("serverSelect"); }
}

public static class DesktopSdkGame {
    // The shop pays for one gem pack through the current channel.
    public static void PayGem() {
        RechargeItemVo item = new RechargeItemVo();
        item.ID = 7;
        item.Name = "Gem";
        item.Discribe = "d";
        item.Money = 6f;
        item.Type = 2;
        ChannelManager.Instance.mChannel.Pay(item);
    }
    public static void Logout() { ChannelManager.Instance.mChannel.Logout(); }
    public static void CreateRole() { ChannelManager.Instance.mChannel.CreateRole("role"); }
    public static string Password() { return GameManager.Instance.UserInfo.password; }

    // The aggregator's payment class through the helper: init, a payment answered to the SDK receiver, the
    // paid flags and results, the user id and the exit.
    public static string Aggregator() {
        AggregatorSdkHelper helper = AggregatorSdkHelper.Instance;
        helper.Init();
        bool before = helper.isPaid("sku.7");
        helper.Pay("sku.7", "PlatformSDK", "HandlerAggregatorSuccessPay", "6", "0");
        string paid = helper.isPaid("sku.7") + "," + helper.getPayingResult("sku.7");
        helper.setPaid("sku.7", false);
        string result = before + "|" + paid + "|" + helper.isPaid("sku.7") + "|" + helper.getPayingResult("none") +
                        "|" + helper.getUserId();
        helper.Exit();
        return result;
    }
}
