// The game side of a battle as the battle core meets it: a facade that records the notifications by overload
// and keeps the opening callback, the hero-story proxy, and a game manager with its audio manager.

using System;
using System.Collections.Generic;

public class HeroStoryConfig {
    public int type { get; set; }
}

public class HeroStoryProxy {
    public HeroStoryConfig curHeroStoryConfig { get; set; }
}

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance { get { if (instance == null) instance = new AppFacade(); return instance; } }

    static List<string> notes = new List<string>();
    static Action opening;
    static HeroStoryProxy heroStory = new HeroStoryProxy();

    public void SendNotification(string name) { notes.Add(name); }
    public void SendNotification(string name, Action callback) {
        notes.Add("callback:" + name);
        opening = callback;
    }
    public void SendNotification(string name, object body, Action callback) {
        notes.Add("body:" + name + ":" + (body == null ? "null" : "set") + ":" + (callback == null ? "null" : "set"));
    }
    static bool noStoryProxy;
    public object RetrieveProxy(string name) { return name == "HeroStoryProxy" && !noStoryProxy ? heroStory : null; }

    // What the facade was told since the last call, joined by "|".
    public static string TakeNotes() {
        string all = string.Join("|", notes.ToArray());
        notes.Clear();
        return all;
    }
    // Plays the opening animation's end: calls the last opening callback (it stays kept).
    public static void EndOpening() { opening(); }
    // The current story configuration's type; -1: no configuration; -2: not even the story proxy.
    public static void SetStoryType(int type) {
        noStoryProxy = type == -2;
        heroStory.curHeroStoryConfig = type < 0 ? null : new HeroStoryConfig { type = type };
    }
    public static void Reset() {
        notes.Clear();
        opening = null;
        heroStory.curHeroStoryConfig = null;
        noStoryProxy = false;
    }
}

public class AudioManager {
    public static int stops;
    public void StopPlayBackgroundMusic() { stops++; }
}

public class GameManager {
    static GameManager instance = new GameManager();
    public static GameManager Instance { get { return instance; } }
    AudioManager audio = new AudioManager();
    public AudioManager AudioManager { get { return audio; } }
    public static int MusicStops() { return AudioManager.stops; }
}

// The game's module switches, as the spawner asks them for the war-drum light.
public class ModuleHelper {
    static bool open;
    static int asked;
    public static bool IsModuleOpen(int id, bool showTip) {
        asked = id;
        return open;
    }
    public static void SetOpen(bool value) { open = value; }
    public static int LastAsked() { return asked; }
}

// The battle's unit counts as the game reads and writes them: a value type whose members are properties.
public static class CountsGame {
    public static float Bump(BattleSystemMachine.BattleSystemData data) {
        BattleSystemMachine.TotalActorCount counts = data.TotalActorCount;
        counts.CurPlayerCount += 1;
        counts.EnemyCount = counts.EnemyCount * 2;
        data.TotalActorCount = counts;
        return counts.CurEnemyCount;
    }
    public static bool IsProperty(string member) {
        return typeof(BattleSystemMachine.TotalActorCount).GetProperty(member) != null;
    }
}

// The battle's state machines as the game reaches them: the scene controller's and a unit's.
public static class MachinesGame {
    // The id of the scene machine's current state, or -1 when it has none.
    public static int SceneState() {
        BattleSystemMachine.FSMStateManager<BattleSystemMachine.BattleSceneControl> machine =
            BattleSystemMachine.BattleSceneControl.instance.GetFSMMachine();
        BattleSystemMachine.FSMState<BattleSystemMachine.BattleSceneControl> current = machine.GetCurrentState();
        return current == null ? -1 : (int)current.ID;
    }
    // Moves the scene machine on by a transition, as the game may.
    public static void SceneTransition(int transition) {
        BattleSystemMachine.BattleSceneControl.instance.GetFSMMachine().SetCurrentStateTransition(
            (BattleSystemMachine.FSMStateTranstion)transition);
    }
    // The id of a unit machine's current state, or -1 when it has none.
    public static int UnitState(BattleSystemMachine.RoleControl unit) {
        BattleSystemMachine.FSMState<BattleSystemMachine.RoleControl> current = unit.GetFSMMachine().GetCurrentState();
        return current == null ? -1 : (int)current.ID;
    }
    // The same machine object through the controller's call and its field.
    public static bool SceneMachineIsOneObject() {
        BattleSystemMachine.BattleSceneControl control = BattleSystemMachine.BattleSceneControl.instance;
        return object.ReferenceEquals(control.GetFSMMachine(), control.stateMachine);
    }
}
