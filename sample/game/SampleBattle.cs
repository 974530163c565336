// One battle as the game plays it: the battle input from the sample's army table, the battle hooks, the
// preload of the unit templates, skill effects and sounds the input needs, then the scene "Battle", whose battle
// control starts the mode of the input's battle type. The hooks print the result and close the battle; with
// --repeat the next battle follows, and after the last one --quit quits with the battlefield still on screen
// (that battle is not closed).
//
// The sample's battle clock: once the battle plays, a battle still undecided after --time-limit seconds of game
// time (60 by default) is over, and lost: the scene's finish runs, and with it the finish hook. Each mode's own
// input, scene and helpers come from SampleModes.
using System;
using System.Collections;
using System.Collections.Generic;
using BattleSystemMachine;

public class SampleBattle : Behaviour {
    static SampleBattle runner;

    int fought;
    BattleType type;
    bool clockRunning;
    // Game seconds the battle has played, summed frame by frame: the difference of two readings of the game time
    // would round differently from one start of the application to the next, and end a seeded battle a frame
    // earlier or later.
    float clockPlayed;

    // The battle of --battle. Runs on the game manager's object, which stays through scene loads.
    public static void Begin() {
        Begin(GameOptions.Battle);
    }

    // A battle of `type` (and the --repeat battles after it), chosen from the mode list or by --battle.
    public static void Begin(int type) {
        SceneObject host = GameManager.Instance.gameObject;
        runner = host.GetComponent<SampleBattle>();
        if (runner == null) runner = host.AddComponent<SampleBattle>();
        runner.type = (BattleType)type;
        runner.fought = 0;
        runner.StartCoroutine(runner.Enter());
    }

    // The battle plays: from its clock's start to its result.
    public static bool Playing { get { return runner != null && runner.clockRunning; } }

    // "OPEN_BATTLE_TIME_UI": the battle plays from now on.
    public static void ClockStarted() {
        if (runner == null) return;
        runner.clockRunning = true;
        runner.clockPlayed = 0;
        SampleBench.BattlePlays();
    }

    IEnumerator Enter() {
        BattleSystemManager manager = BattleSystemManager.Instance;
        manager.battleSystemData = SampleModes.Build(type, GameOptions.Groups, GameOptions.Towers);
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
        SampleModes.Preloaded(manager.battleSystemData);
        SampleModes.Attach(gameObject);
        HotSceneManager.LoadScene(SampleModes.SceneOf(type));
    }

    void Update() {
        if (!clockRunning) return;
        clockPlayed += Time.deltaTime;
        if (clockPlayed < GameOptions.TimeLimit) return;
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
        else if (!GameOptions.FightsBattle) runner.StartCoroutine(runner.BackToList());
    }

    // A battle chosen from the mode list is followed by the list, on the battle's screen.
    IEnumerator BackToList() {
        yield return null;
        SampleBossBar.Hide();
        SampleModesList.Show();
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

    public void OnFinish(object battleScene, object data) {
        IBattleScene scene = battleScene as IBattleScene;
        BattleSystemData input = BattleSystemManager.Instance.battleSystemData;
        Report(scene, data, SampleModes.Won(scene, input != null ? input.battleType : BattleType.None));
    }

    // The result line, then the battle closes. `win` is the mode's verdict (SampleModes.Won), or the one the
    // mode reports itself.
    public static void Report(IBattleScene scene, object data, bool win) {
        BattleSystemData input = BattleSystemManager.Instance.battleSystemData;
        long damage = 0;
        var totals = data as Garrison.LiveMap<int, long>;
        if (totals != null)
            foreach (KeyValuePair<int, long> hero in totals) damage += hero.Value;
        else if (data != null)
            Debug.LogWarning("sample: the finish hook's data is " + data.GetType().FullName + ", not the damage by hero");
        int towers = scene == null ? 0 : Count(scene.TDRoleCtrls);
        int playerLeft = scene == null ? 0 : Count(scene.playerRoles);
        int enemyLeft = scene == null ? 0 : Count(scene.enemyRoles) + towers;
        int seconds = input != null && input.BattleTime != null ? input.BattleTime.TotalTime : 0;
        int type = input != null ? (int)input.battleType : 0;
        string result = "sample: battle type=" + type + " win=" + (win ? "true" : "false") + " seconds=" + seconds +
                        " left=" + playerLeft + ":" + enemyLeft + " damage=" + damage + SampleModes.Extra(scene);
        Console.WriteLine(result);
        SampleModesList.Remember(string.Format(LanguageMgr.Get(win ? "txtModeWon" : "txtModeLost"), SampleModes.Name(type), seconds));
        SampleBattle.Finished();
    }

    static int Count<T>(ICollection<T> items) { return items == null ? 0 : items.Count; }
}
