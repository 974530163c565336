// One battle as the game plays it: the battle input from the sample's army table, the battle hooks, the
// preload of the unit templates, skill effects and sounds the input needs, then the scene "Battle", whose battle
// control starts the mode of the input's battle type. The hooks print the result and close the battle; with
// --repeat the next battle follows, and after the last one --quit quits with the battlefield still on screen
// (that battle is not closed).
//
// The sample's battle clock: once the battle plays, a battle still undecided after TimeLimitSeconds of game time
// is over, and lost: the scene's finish runs, and with it the finish hook.
using System;
using System.Collections;
using System.Collections.Generic;
using BattleSystemMachine;

public class SampleBattle : Behaviour {
    public const float TimeLimitSeconds = 60;

    static SampleBattle runner;

    int fought;
    bool clockRunning;
    float clockStart;

    // Runs on the game manager's object, which stays through scene loads.
    public static void Begin() {
        SceneObject host = GameManager.Instance.gameObject;
        runner = host.GetComponent<SampleBattle>();
        if (runner == null) runner = host.AddComponent<SampleBattle>();
        runner.StartCoroutine(runner.Enter());
    }

    // "OPEN_BATTLE_TIME_UI": the battle plays from now on.
    public static void ClockStarted() {
        if (runner == null) return;
        runner.clockRunning = true;
        runner.clockStart = Time.time;
    }

    IEnumerator Enter() {
        BattleType type = (BattleType)GameOptions.Battle;
        BattleSystemManager manager = BattleSystemManager.Instance;
        manager.battleSystemData = SampleArmy.Build(type, GameOptions.Groups, GameOptions.Towers);
        manager.hotBattleScene = new SampleBattleHooks();

        // The lists are built from the input current when they are first read.
        BattleDataConfig.Instance = null;
        BattleDataConfig config = BattleDataConfig.Instance;
        var actors = new Garrison.LiveList<CacheObjectData>(config.LoadActorList().Values);
        var effects = new Garrison.LiveList<CacheObjectData>(config.LoadSkillList().Values);
        Garrison.LiveList<AudioSoundProperty> sounds = config.LoadBattleSoundList();
        EnumCoroutine routines = EnumCoroutine.Instance;
        yield return routines.StartCoroutine(manager.ActorCacheMgr.CachePrefabs(null, 0, actors.Count, actors));
        yield return routines.StartCoroutine(manager.CacheManager.CachePrefabs(null, 0, effects.Count, effects));
        yield return routines.StartCoroutine(manager.BattleAudioCache.CacheAudioPrefabs(null, 0, sounds.Count, sounds));
        Console.WriteLine("sample: battle " + (fought + 1) + " of " + GameOptions.Repeat + ": type " + (int)type + ", " +
                          GameOptions.Groups + " groups a side, " + GameOptions.Towers + " towers, " + actors.Count +
                          " unit templates, " + effects.Count + " effects, " + sounds.Count + " sounds");
        HotSceneManager.LoadScene("Battle");
    }

    void Update() {
        if (!clockRunning || Time.time - clockStart < TimeLimitSeconds) return;
        clockRunning = false;
        IBattleScene scene = BattleSystemManager.Instance.battleScene;
        if (scene == null) return;
        Debug.Log("sample: the battle clock ran out");
        scene.OnFinish();
    }

    // The finish hook's result is in: the battle closes, then the next one follows. After the last one, --quit
    // ends the run at once, with the battlefield still on screen: the close would clear it, and the process ends
    // anyway.
    public static void Finished() {
        if (runner == null) return;
        runner.clockRunning = false;
        runner.fought++;
        bool last = runner.fought >= GameOptions.Repeat;
        if (last && GameOptions.Quit) {
            Application.Quit();
            return;
        }
        BattleSystemManager.Instance.OnClose();
        if (!last) runner.StartCoroutine(runner.Next());
    }

    // The next battle starts on the next frame, outside the close.
    IEnumerator Next() {
        yield return null;
        yield return Enter();
    }
}

// The battle hooks: the game's side of the battle's start and finish.
public class SampleBattleHooks : BattleSystemMachine.Hot.IHotBattleScene {
    public void OnInit(object battleScene, object data) {}
    public void OnPlay(object battleScene, object data) {}
    public void OnActorDie(object battleScene, object role, object data) {}

    // The battle waits in Ready until the callback: the sample has no opening of its own to show first.
    public void OnStart(object battleScene, object callback) {
        Action ready = callback as Action;
        if (ready == null) {
            Debug.LogError("sample: the battle's start hook came without a callback");
            return;
        }
        ready();
    }

    // Who won: the player still has groups, and the enemy has no group and no tower left.
    public void OnFinish(object battleScene, object data) {
        IBattleScene scene = battleScene as IBattleScene;
        BattleSystemData input = BattleSystemManager.Instance.battleSystemData;
        long damage = 0;
        var totals = data as Garrison.LiveMap<int, long>;
        if (totals != null)
            foreach (KeyValuePair<int, long> hero in totals) damage += hero.Value;
        else if (data != null)
            Debug.LogWarning("sample: the finish hook's data is " + data.GetType().FullName + ", not the damage by hero");
        int playerGroups = scene == null ? 0 : Count(scene.playerRoleMap);
        int enemyGroups = scene == null ? 0 : Count(scene.enemyRoleMap);
        int towers = scene == null ? 0 : Count(scene.TDRoleCtrls);
        int playerLeft = scene == null ? 0 : Count(scene.playerRoles);
        int enemyLeft = scene == null ? 0 : Count(scene.enemyRoles) + towers;
        bool win = playerGroups > 0 && enemyGroups == 0 && towers == 0;
        int seconds = input != null && input.BattleTime != null ? input.BattleTime.TotalTime : 0;
        int type = input != null ? (int)input.battleType : 0;
        Console.WriteLine("sample: battle type=" + type + " win=" + (win ? "true" : "false") + " seconds=" + seconds +
                          " left=" + playerLeft + ":" + enemyLeft + " damage=" + damage);
        SampleBattle.Finished();
    }

    static int Count<T>(ICollection<T> items) { return items == null ? 0 : items.Count; }
}
