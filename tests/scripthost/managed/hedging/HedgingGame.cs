// The game side of the hedging battles: the camp proxy, the HP mediator that hears the camps' ratios, the plot
// that holds the start action, and a facade that records notifications and lets opening callbacks run at once.

using System;
using System.Collections.Generic;

public class BattleHedgingProxy {
    public static int BigCampMaxHp { get; set; }
}

public class BattleHedgingMediator {
    static List<float> players = new List<float>();
    static List<float> enemies = new List<float>();

    public void UpdateTotalHp(float player, float enemy) {
        players.Add(player);
        enemies.Add(enemy);
    }
    public static int Reports() { return players.Count; }
    public static float LastPlayer() { return players[players.Count - 1]; }
    public static float LastEnemy() { return enemies[enemies.Count - 1]; }
    public static void Reset() {
        players.Clear();
        enemies.Clear();
    }
}

public class PlotMediator {
    static Action start;
    static string call = "";

    public void Plot_CopyScene(bool copy, int stage, Action action) {
        call = copy + ":" + stage;
        start = action;
    }
    // "True:<stage id>" for the last plot call, "" before one.
    public static string LastCall() { return call; }
    public static void AnswerPlot() { start(); }
    public static void Reset() {
        start = null;
        call = "";
    }
}

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance { get { if (instance == null) instance = new AppFacade(); return instance; } }

    static List<string> notes = new List<string>();
    public static bool noMediators;

    public void SendNotification(string name) { notes.Add(name); }
    // The opening tween ends at once.
    public void SendNotification(string name, Action callback) {
        notes.Add(name);
        callback();
    }
    // Notifications with a body (the units' own: HP, energy, the mini-map) are not recorded.
    public void SendNotification(string name, object body, Action callback) {}
    public void StartUp() {}
    // The skill control asks for the battle proxy; this game has none.
    public object RetrieveProxy(string name) { return null; }
    public object RetrieveMediator(string name) {
        if (noMediators) return null;
        if (name == "BattleHedgingMediator") return new BattleHedgingMediator();
        if (name == "PlotMediator") return new PlotMediator();
        return null;
    }

    public static string TakeNotes() {
        string all = string.Join("|", notes.ToArray());
        notes.Clear();
        return all;
    }
    public static void Reset() {
        notes.Clear();
        noMediators = false;
        BattleHedgingMediator.Reset();
        PlotMediator.Reset();
    }
}

public class AudioManager {
    public void StopPlayBackgroundMusic() {}
}

// Its presence tells the battle control that a game runs the battle (without it, the skill-test battle starts).
public class GameManager {
    static GameManager instance = new GameManager();
    public static GameManager Instance { get { return instance; } }
    public object UserInfo;
    public object NetworkManager { get { return null; } }
    AudioManager audio = new AudioManager();
    public AudioManager AudioManager { get { return audio; } }
}
