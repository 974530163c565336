// A game assembly for the SDK receiver and the photo bridge: a game manager with its user record and network
// manager that write down what the native side asks of them, the photo picker's game side, and the game's use
// of the photo cache and the aggregator helper through the contract.
using System;
using System.Collections.Generic;

public static class Notes {
    static List<string> notes = new List<string>();
    public static void Add(string note) { notes.Add(note); }
    // What was asked since the last call, joined by "|".
    public static string Take() {
        string all = string.Join("|", notes.ToArray());
        notes.Clear();
        return all;
    }
}

public class GameManager {
    static GameManager instance;
    public static GameManager Instance { get { return instance; } }
    public UserRecord UserInfo = new UserRecord();
    NetworkManager network = new NetworkManager();
    public NetworkManager NetworkManager { get { return network; } }

    // The game has started; the user is still in the newbie guide or not.
    public static void Begin(bool newGuider) {
        instance = new GameManager();
        instance.UserInfo.isNewGuider = newGuider;
        instance.UserInfo.password = "unset";
    }
    public static bool IsNewGuider() { return instance.UserInfo.isNewGuider; }
    public static string Password() { return instance.UserInfo.password == null ? "<null>" : instance.UserInfo.password; }
    public void reloadGame() { Notes.Add("reloadGame"); }
}

public class UserRecord {
    public bool isNewGuider { get; set; }
    public string password { get; set; }
}

public class NetworkManager {
    public void SendNewerGuiderStep(int step) { Notes.Add("SendNewerGuiderStep " + step); }
    public void SendNewbieGuiderEndCmd() { Notes.Add("SendNewbieGuiderEndCmd"); }
    public void SendSpeedWeChatShareRewardsReq() { Notes.Add("SendSpeedWeChatShareRewardsReq"); }
}

public class PhotoPlatform {
    static PhotoPlatform instance = new PhotoPlatform();
    public static PhotoPlatform Instance { get { return instance; } }
    public void ShowPhoto(string base64) { Notes.Add("ShowPhoto " + base64); }
    public void LogCallback(string log) { Notes.Add("LogCallback " + log); }
    public void CandleShowPhoto() { Notes.Add("CandleShowPhoto"); }
    public void CutSuccess(string base64) { Notes.Add("CutSuccess " + base64); }
}

public static class Settings {
    public static string Read(string key) { return PlayerPrefs.GetString(key); }
}

public static class PhotoGame {
    // Decodes the bytes, keeps the picture under `number` and reads it back: "WIDTHxHEIGHT", or "none".
    public static string KeepAndRead(byte[] bytes, int number) {
        PhotoCache.Instance.Cache(number, PhotoTools.BttetoPicByByte(bytes));
        Texture2D back = PhotoCache.Instance.Get(number);
        return back == null ? "none" : back.width + "x" + back.height;
    }
}

public static class AggregatorGame {
    // A payment whose result comes back to the SDK receiver, then what the helper answers about it.
    public static string PayAndAsk() {
        AggregatorSdkHelper helper = AggregatorSdkHelper.Instance;
        helper.Init();
        helper.Pay("sku.7", "PlatformSDK", "HandlerAggregatorSuccessPay", "4.5", "0");
        return helper.isPaid("sku.7") + "|" + helper.getPayingResult("sku.7") + "|" + helper.getUserId() + "|" +
               AggregatorSdkHelper.PayResult.PAY_ORDER_NO + AggregatorSdkHelper.LoginResult.LOGIN_FAILED +
               AggregatorSdkHelper.ExitResult.SDKEXIT_NO_PROVIDE;
    }
}
