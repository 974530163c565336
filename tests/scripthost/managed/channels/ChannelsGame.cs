// A game assembly for the distribution channels: a game manager with its clock and user record, the facade
// that receives notifications and the server selection, all of which write what they were asked into one
// journal; and the game's side of the channel calls, through the contract.
using System;
using System.Collections.Generic;

// The role's creation time as the game keeps it: an object of its own with a text form.
public class RoleDate {
    string text;
    public RoleDate(string text) { this.text = text; }
    public override string ToString() { return text; }
}

public class RoleRecord {
    public int lv { get; set; }
    public long uid { get; set; }
    public string name { get; set; }
    public int serverID { get; set; }
    public RoleDate CreateTime { get; set; }
    public string password { get; set; }
}

public class GameManager {
    static GameManager instance;
    // Null until the game has started.
    public static GameManager Instance { get { return instance; } }
    public RoleRecord UserInfo = new RoleRecord();
    public long NowTime { get; set; }

    public void reloadGame() { ChannelsGame.Note("reloadGame"); }

    public static void Begin() { instance = new GameManager(); }
}

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance { get { if (instance == null) instance = new AppFacade(); return instance; } }
    public void SendNotification(string name) { ChannelsGame.Note("notify:" + name); }
}

public static class ChangeAreaPageControl {
    public static void ShowSerSelectUI() { ChannelsGame.Note("serverSelect"); }
}

public static class ChannelsGame {
    static List<string> journal = new List<string>();
    public static void Note(string what) { journal.Add(what); }
    // What the game was asked since the last call, joined by "|".
    public static string TakeNotes() {
        string all = string.Join("|", journal.ToArray());
        journal.Clear();
        return all;
    }

    // A player on server 3 with a role r at level 10, at the game time 1500000000.
    public static void StartPlayer() {
        GameManager.Begin();
        GameManager game = GameManager.Instance;
        game.NowTime = 1500000000;
        game.UserInfo.lv = 10;
        game.UserInfo.uid = 100;
        game.UserInfo.name = "r";
        game.UserInfo.serverID = 3;
        game.UserInfo.CreateTime = new RoleDate("2018-01-01");
    }
    public static string Password() { return GameManager.Instance.UserInfo.password; }

    // The shop pays for one gem pack.
    public static void PayGem(ChannelSystem.Channel channel) {
        RechargeItemVo item = new RechargeItemVo();
        item.ID = 7;
        item.Name = "Gem";
        item.Discribe = "d";
        item.Money = 6f;
        item.Type = 2;
        channel.Pay(item);
    }
    public static void CreateRole(ChannelSystem.Channel channel) { channel.CreateRole("role"); }
    public static void LevelUp(ChannelSystem.Channel channel) { channel.LevelUp("11"); }
    public static void SendUserData(ChannelSystem.Channel channel) { channel.SendUserData("data"); }
    public static void Logout(ChannelSystem.Channel channel) { channel.Logout(); }
    public static string ChildChannel(ChannelSystem.Channel channel) {
        return channel.ChannelID + "|" + channel.ChannelName;
    }
    public static string OperatorUser(QVChannel channel) { return channel.qvCannelUserID; }
}
