// A game assembly for the channel base: the application facade that receives notifications, and the game's
// side of the channel records and the analytics hooks, reached through the contract.
using System;
using System.Collections.Generic;

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance { get { if (instance == null) instance = new AppFacade(); return instance; } }

    static List<string> notes = new List<string>();
    // Set by a test: the notifications fail.
    public static bool failing;
    public void SendNotification(string name) {
        if (failing) throw new InvalidOperationException("the facade is broken");
        notes.Add(name);
    }
    public void SendNotification(string name, Action callback) { notes.Add("callback:" + name); }

    // What the facade was told since the last call, joined by "|".
    public static string TakeNotes() {
        string all = string.Join("|", notes.ToArray());
        notes.Clear();
        return all;
    }
}

public static class ChannelGame {
    // A recharge item as the shop makes it for a payment.
    public static RechargeItemVo NewItem() {
        RechargeItemVo item = new RechargeItemVo();
        item.ID = 7;
        item.Name = "Gems";
        item.Discribe = "60 gems";
        item.Money = 4.5f;
        item.Uint = "CNY";
        item.Type = 2;
        item.Icon = "gem";
        item.isHad = true;
        item.isRedFlag = true;
        item.VipExp = 10;
        item.SdkId = "sku.gems";
        return item;
    }

    // The shop's list of items, as the game keeps it: the second item is paid for, the list is described.
    public static string PaySecond(ChannelSystem.Channel channel) {
        List<RechargeItemVo> shop = new List<RechargeItemVo>();
        for (int i = 1; i <= 3; ++i) {
            RechargeItemVo item = new RechargeItemVo();
            item.ID = i;
            item.Name = "Pack" + i;
            item.Money = i * 1.5f;
            shop.Add(item);
        }
        channel.Pay(shop[1]);
        string all = shop.Count.ToString();
        foreach (RechargeItemVo item in shop) all += "|" + item.ID + ":" + item.Name + ":" + item.Money;
        return all;
    }

    public static string Describe(ChannelSystem.ChannelData data) { return data.ToString(); }
    // The runtime's own string forms reach the record's text through object.
    public static string Printed(ChannelSystem.ChannelData data) { object o = data; return "[" + o + "]"; }

    public static string FreshItemData() {
        ChannelSystem.ChannelData data = new ChannelSystem.ChannelData();
        data.ID = 3;
        data.Name = "Pack";
        data.NewPrice = 0.5f;
        data.isHave = true;
        return data.ToString();
    }

    public static void Logout(ChannelSystem.Channel channel) { channel.Logout(); }

    public static string States(ChannelSystem.Channel channel) {
        return channel.GetBindingState() + "|" + channel.GetPushState() + "|" + channel.DeviceID;
    }

    public static void Report(ProfilerTools.ProfilerTool tool) {
        tool.StartStoryLevel(ProfilerTools.NewHandStoryLevel.Story3);
        tool.LevelUp(12);
        tool.Buy(3, 2, 0.125);
    }
}
