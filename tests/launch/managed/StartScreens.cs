// The game side of the start-up screens' tests: an application facade that records its notifications, and
// callers that reach the message box and the overlay through the contract as the game does.
using System;
using System.Collections.Generic;

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance { get { if (instance == null) instance = new AppFacade(); return instance; } }

    public static bool failing;

    public void SendNotification(string name) {
        if (failing) throw new InvalidOperationException("facade is broken");
        StartScreens.Calls.Add("notify:" + name);
    }
    public void SendNotification(string name, Action callback) { StartScreens.Calls.Add("notify+callback:" + name); }
}

public static class StartScreens {
    public static readonly List<string> Calls = new List<string>();

    public static string Take() {
        string all = string.Join(",", Calls);
        Calls.Clear();
        return all;
    }

    public static void ShowShort() {
        SceneObject box = HotShowBox.Show("标题", "正文", () => Calls.Add("closed"));
        Calls.Add(box == null ? "no box" : "box");
    }

    public static void ShowWithOk() {
        HotShowBox.Show("标题", "", "正文", () => Calls.Add("closed"), () => Calls.Add("ok"));
    }

    public static void ShowFailingOk() {
        HotShowBox.Show("标题", "重试", "正文", null, () => {
            Calls.Add("ok");
            throw new InvalidOperationException("the retry failed");
        });
    }

    public static void OverlayTwiceHideOnce() {
        NetLoadingUI first = NetLoadingUI.Show();
        NetLoadingUI second = NetLoadingUI.Show();
        Calls.Add(ReferenceEquals(first, second) ? "same" : "different");
        NetLoadingUI.Hide();
    }
}
