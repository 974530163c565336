// The game side of the login panel's tests: a game manager whose reload is recorded, and callers that reach the
// panel manager through the contract by name, as the game does.
using System;
using System.Collections.Generic;

public class GameManager {
    static GameManager instance;
    // Set: the assembly is loaded but has not made its game manager yet, as at a first start.
    public static bool notMadeYet;
    public static GameManager Instance {
        get {
            if (notMadeYet) return null;
            if (instance == null) instance = new GameManager();
            return instance;
        }
    }

    public void reloadGame() { LogInPanelGame.Calls.Add("reloadGame"); }
}

public static class LogInPanelGame {
    public static readonly List<string> Calls = new List<string>();

    public static string Take() {
        string all = string.Join(",", Calls.ToArray());
        Calls.Clear();
        return all;
    }

    // The status line and a panel switched in one chain on the live manager.
    public static string Chain() {
        LogInPanelMgr panels = LogInPanelMgr.mInstance;
        if (panels == null) return "none";
        LogInPanelMgr same = panels.RefreshHotUpdataMsg("正在连接");
        same.SetActive("RegisterPanel", true);
        return ReferenceEquals(same, panels) ? "same" : "other";
    }

    static WeakReference garbage;

    // An object that nothing holds once this returns.
    public static void MakeGarbage() { garbage = new WeakReference(new List<int>(new int[1000])); }
    public static string GarbageAlive() { return garbage.IsAlive ? "alive" : "collected"; }
}
