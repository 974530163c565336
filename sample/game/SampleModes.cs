// The battle modes of the sample: what each mode reads beyond the common armies of SampleArmy, the scene it is
// fought on, and who has won when its battle is over.
//
//     1 dungeon, 2 arena, 5 union plunder, 7 city point, 9 plunder, 13 plunder report, 15 tower pass, 16 king way:
//         the common armies and towers on the scene "Battle"; the king way and the tower pass report their
//         fallen heroes with the result.
//     8 city boss: the enemy's first hero is the boss, with BossFactor times the hit points; the bar under the
//         top bar shows the enemy heroes' HP (SampleBossBar).
//     14 hero story: the story's two display armies on the scene "HeroStoryBattle"; the story plays (type 1).
//     3 team copy: three batches of enemies, each with its own enemy job skills; the server's verdict (a win)
//         tilts every batch. 17 army-group copy: three rounds of enemies; the mode reports its result itself
//         ("BATTLE_RESULT_AGCOPY"). Both on the scene "WaveBattle", whose camera shows each wave arriving; the
//         waves are weaker (WaveStrength) so that the player's army can clear them.
//     10 invade: the enemy base of the scene "InvadeBattle", laid out from the invade record; on auto the sample
//         gives the orders (SampleInvadeOrders), by hand the player does with the pointer.
//     11 hedging, 12 death hedging: the two camps of the scene "HedgingBattle"; no units at set-up, the sample
//         sends both sides' groups in during the battle (SampleHedgingArrivals).
using System;
using System.Collections;
using System.Collections.Generic;
using BattleSystemMachine;
using GameData;

public static class SampleModes {
    // Every battle type the client has a mode for, in the order of the sample's mode list.
    public static readonly int[] Types = { 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 };

    public const int Rounds = 3;          // army-group copy rounds and team copy batches
    public const float BossFactor = 5;    // the city boss's hit points over an ordinary enemy hero's
    public const int CampHp = 30000;      // each hedging camp's hit points
    public const int StageId = 1001;      // the stage record's id, handed to the plot
    public const int InvadeWalls = 5;     // the wall rule of the invade target choice holds while five stand
    public const float WaveStrength = 0.35f; // a wave unit's hit points over an ordinary one's

    // The display name of a mode in the mode list, from the localization table.
    public static string Name(int type) {
        return LanguageMgr.Get("txtMode" + type);
    }

    // The scene a mode is fought on: the invade and hedging modes have a battlefield of their own, the hero
    // story its display armies, the wave modes a camera that shows each wave arriving.
    public static string SceneOf(BattleType type) {
        switch (type) {
        case BattleType.Invade: return "InvadeBattle";
        case BattleType.Hedging:
        case BattleType.DeathHedging: return "HedgingBattle";
        case BattleType.HeroStory: return "HeroStoryBattle";
        case BattleType.Team:
        case BattleType.AGCopy: return "WaveBattle";
        default: return "Battle";
        }
    }

    // The battle input of one battle of `type`: the common armies, then what the mode reads of its own.
    public static BattleSystemData Build(BattleType type, int groups, int towers) {
        BattleSystemData data = SampleArmy.Build(type, groups, towers);
        PassData stage = new PassData();
        stage.id = StageId;
        data.FBData = stage;
        switch (type) {
        case BattleType.CityBoss: MakeBoss(data); break;
        case BattleType.AGCopy: AddWaves(data, groups); data.AGCopyData = RoundsOf(); break;
        case BattleType.Team: AddWaves(data, groups); AddTeam(data); break;
        case BattleType.Invade: AddInvade(data, groups); break;
        case BattleType.Hedging:
        case BattleType.DeathHedging: SendInLater(data); break;
        }
        return data;
    }

    static void MakeBoss(BattleSystemData data) {
        Garrison.LiveList<ActorProperty> wave = data.EnemyActorProperty[0];
        if (wave.Count == 0) return;
        HeroProperty boss = wave[0].HeroProperty;
        boss.Name = "Boss " + boss.Name;
        boss.MaxHP *= BossFactor;
        boss.Hp = boss.MaxHP;
    }

    // The waves: every wave's units have WaveStrength of their full hit points, so that the player's army can
    // clear one wave after the other. Waves 1 to Rounds - 1 come under keys 1 and on, each a group fewer than the
    // one before (at least one), of other arms, so that a new wave can be told from the last.
    static void AddWaves(BattleSystemData data, int groups) {
        foreach (ActorProperty entry in data.EnemyActorProperty[0]) Weaken(entry);
        for (int w = 1; w < Rounds; w++) {
            var wave = new Garrison.LiveList<ActorProperty>();
            int count = Math.Max(1, groups - w);
            for (int g = 0; g < count; g++) {
                ActorProperty entry = SampleArmy.Soldiers(false, g, (g + w * 3) % 8 + 1, SampleArmy.SoldiersAGroup);
                Weaken(entry);
                wave.Add(entry);
            }
            data.EnemyActorProperty.Add(w, wave);
        }
    }

    static void Weaken(ActorProperty entry) {
        entry.HeroProperty.MaxHP *= WaveStrength;
        entry.HeroProperty.Hp = entry.HeroProperty.MaxHP;
        entry.SoliderProperty.MaxHP *= WaveStrength;
        entry.SoliderProperty.Hp = entry.SoliderProperty.MaxHP;
    }

    static AGCopyBattleData RoundsOf() {
        AGCopyBattleData rounds = new AGCopyBattleData();
        rounds.MaxRound = Rounds - 1; // the first wave is round 0, spawned with the set-up
        rounds.CurRound = 0;
        return rounds;
    }

    // The team copy's batches: the first is spawned by the set-up, so the count starts at 1; the server has
    // decided a win; each batch has its own enemy job skills.
    static void AddTeam(BattleSystemData data) {
        TeamData team = new TeamData();
        team.TeamNum = Rounds;
        team.curTeamNum = 1;
        team.Group = 0;
        team.NetWorkWinFailState = BattleWinFailState.IsTeamWin;
        data.TeamData = team;
        var batches = new Garrison.LiveMap<int, Garrison.LiveList<PBSkillProperty>>();
        for (int b = 0; b < Rounds; b++) {
            var skills = new Garrison.LiveList<PBSkillProperty>();
            // The side's job skills, one a batch.
            Garrison.LiveList<PBSkillProperty> jobs = data.EnemySkillData.JobSkillList;
            if (jobs.Count > 0) skills.Add(jobs[b % jobs.Count]);
            batches.Add(b, skills);
        }
        data.EnemySkillData.TeamSkillMap = batches;
    }

    // The invade record: decorative buildings, a spot for each tower, the enemy groups' spawn points (group numbers 0,
    // 1, 2 and on: the spawner takes a group's point by child index) and the base's walls and buildings, which
    // the scene "InvadeBattle" holds under "Build_Default" by these names.
    static void AddInvade(BattleSystemData data, int groups) {
        PBInvadeSceneInfoProperty info = new PBInvadeSceneInfoProperty();
        info.id = 1;
        // Local to "Build", "TDPoints" and "EnemyPoints" of the scene; "Build" and "EnemyPoints" share a place.
        AddPlaced(info.buildId, info.buildPos, 1, 2.4f, 1.6f);
        AddPlaced(info.buildId, info.buildPos, 2, 3.2f, -0.6f);
        // One spot a tower of the input, numbered as the towers' slots.
        for (int t = 0; t < data.TDData.Count; t++) {
            info.tdId.Add(data.TDData[t].ID);
            info.tdPos.Add(Pos(TowerSpots[t % TowerSpots.Length, 0], TowerSpots[t % TowerSpots.Length, 1]));
            data.TDData[t].Pos = t;
        }
        for (int g = 0; g < groups; g++) {
            info.teamNumber.Add(g);
            // Three across the way in, the later files further back into the base.
            float ahead = -1.0f + 0.9f * (g / 3), across = 1.3f * (g % 3 - 1);
            info.teamPos.Add(Pos(ahead * Toward[0] + across * Across[0], ahead * Toward[1] + across * Across[1]));
        }
        for (int w = 1; w <= InvadeWalls; w++) info.buildingInfos.Add(Building("Wall_" + w, 3000, 20));
        for (int b = 1; b <= 3; b++) info.buildingInfos.Add(Building("Build_" + b, 6000, 10));
        data.invadeInfoProper = info;
    }

    // The battle line's direction toward the enemy and across it, as the scene lays out both armies.
    static readonly float[] Toward = { 0.803f, 0.596f }, Across = { 0.596f, -0.803f };
    // The invade tower spots, local to "TDPoints": just inside the walls, either side of the way in.
    static readonly float[,] TowerSpots = { { 11.43f, 4.62f }, { 9.65f, 7.03f }, { 10.54f, 5.82f }, { 12.9f, 4.82f }, { 10.28f, 8.36f } };

    static void AddPlaced(Garrison.LiveList<int> ids, Garrison.LiveList<PosInfo> positions, int id, float x, float y) {
        ids.Add(id);
        positions.Add(Pos(x, y));
    }

    static PosInfo Pos(float x, float y) {
        PosInfo p = new PosInfo();
        p.x = x;
        p.y = y;
        p.z = 0;
        return p;
    }

    static BuildingInfo Building(string name, float hp, float def) {
        BuildingInfo b = new BuildingInfo();
        b.buildObjName = name;
        b.hp = hp;
        b.def = def;
        return b;
    }

    // The hedging armies arrive during the battle: SampleHedgingArrivals sends the entries kept here. They stay
    // in the input for the preload of their units, and leave it before the battle (Preloaded), which records
    // each entry as it arrives.
    static void SendInLater(BattleSystemData data) {
        SampleHedgingArrivals.Prepare(data.PlayerActorProperty, data.EnemyActorProperty[0]);
        data.TDData.Clear();
    }

    // The preload is done: the input becomes what the mode expects at its set-up.
    public static void Preloaded(BattleSystemData data) {
        if (data.battleType != BattleType.Hedging && data.battleType != BattleType.DeathHedging) return;
        data.PlayerActorProperty.Clear();
        data.EnemyActorProperty.Clear();
    }

    // The battle's own helpers: the invade orders and the hedging arrivals, on the object that outlives the
    // scene load; they act only in their own mode.
    public static void Attach(SceneObject host) {
        SampleBossBar.Forget();
        toldWave = -1;
        if (host.GetComponent<SampleInvadeOrders>() == null) host.AddComponent<SampleInvadeOrders>();
        if (host.GetComponent<SampleHedgingArrivals>() == null) host.AddComponent<SampleHedgingArrivals>();
    }

    // Who won, by the rules of the mode: the hedging modes by the camps, the invade mode by the base, the others
    // by the armies and the towers.
    public static bool Won(IBattleScene scene, BattleType type) {
        if (scene == null) return false;
        bool playerStands = Count(scene.playerRoleMap) > 0;
        switch (type) {
        case BattleType.Hedging:
        case BattleType.DeathHedging:
            return Count(scene.playerBuildingCtrls) > 0 && Count(scene.enemyBuildingCtrls) == 0;
        case BattleType.Invade:
            InvadeBattleScene invade = scene as InvadeBattleScene;
            return playerStands && Count(scene.enemyRoleMap) == 0 && (invade == null || Count(invade.buildingCtrls) == 0);
        default:
            return playerStands && Count(scene.enemyRoleMap) == 0 && Count(scene.TDRoleCtrls) == 0;
        }
    }

    // What only the mode keeps, for the result's log line: the fallen heroes of the king way and the tower pass.
    public static string Extra(IBattleScene scene) {
        KingWayBattleScene king = scene as KingWayBattleScene;
        if (king != null) return " fallen=" + Count(king.dieHeros);
        TowerPassBattleScene tower = scene as TowerPassBattleScene;
        if (tower != null) return " fallen=" + Count(tower.dieHeros);
        return "";
    }

    // The notifications only some modes send.
    public static void OnNotification(string name, object body) {
        if (name == "UPDATE_TOP_UI") {
            SampleBossBar.Refresh();
            TellWave();
        }
        else if (name == "OPEN_HEROSTORY_PLOT_UI") TellStory();
        else if (name == "BATTLE_RESULT_AGCOPY") SampleBattleHooks.Report(BattleSystemManager.Instance.battleScene, null, body is bool && (bool)body);
    }

    // A wave mode has spawned a wave when its count has moved on and it tells so while the battle still stands
    // still (a removal in between tells too, with the time running): the log says which wave, and how strong.
    static int toldWave = -1;
    static void TellWave() {
        BattleSystemData data = BattleSystemManager.Instance.battleSystemData;
        if (data == null || Time.timeScale != 0) return;
        int wave;
        if (data.battleType == BattleType.AGCopy && data.AGCopyData != null) wave = data.AGCopyData.CurRound;
        else if (data.battleType == BattleType.Team && data.TeamData != null) wave = data.TeamData.curTeamNum - 1;
        else return;
        if (wave == toldWave || wave <= 0) return;
        toldWave = wave;
        IBattleScene scene = BattleSystemManager.Instance.battleScene;
        int units = scene == null || scene.enemyRoles == null ? 0 : scene.enemyRoles.Count;
        Console.WriteLine("sample: wave " + (wave + 1) + " of " + Rounds + ": " + units + " enemies");
    }

    // The hero story's plot opens over its display armies: the log tells how many figures each has.
    static void TellStory() {
        HeroStoryBattleAnimation story = global::Object.FindObjectOfType<HeroStoryBattleAnimation>();
        if (story == null) {
            Debug.LogWarning("sample: the hero story's scene has no display armies");
            return;
        }
        Console.WriteLine("sample: hero story: " + story.m_myanimlist.Count + " and " + story.m_enemyanimlist.Count +
                          " display figures");
    }

    // The game's mediators that the battle modes ask for by name.
    public static object Mediator(string name) {
        if (name == "PlotMediator") return PlotMediator.Instance;
        if (name == "BattleHedgingMediator") return BattleHedgingMediator.Instance;
        return null;
    }

    static int Count<T>(ICollection<T> items) { return items == null ? 0 : items.Count; }
}

// The plot of the battle modes: the sample has no story to tell, so every plot ends at once.
public partial class PlotMediator {
    public static readonly PlotMediator Instance = new PlotMediator();

    // The hedging battle's plot: the battle starts when it has been told.
    public void Plot_CopyScene(bool isStart, int stageId, Action done) {
        Debug.Log("sample: plot of stage " + stageId + (isStart ? " before" : " after") + " the battle");
        if (done != null) done();
    }

    // The team copy's plot at the start of its fight.
    public void Plot_TeamCopy(bool isStart, int step, Action done) {
        Debug.Log("sample: team copy plot, step " + step);
        if (done != null) done();
    }
}

// The hedging camps' HP as the battle reports them every 0.1 s; the top bar shows them.
public class BattleHedgingMediator {
    public static readonly BattleHedgingMediator Instance = new BattleHedgingMediator();

    public float playerRatio = 1, enemyRatio = 1;

    public void UpdateTotalHp(float player, float enemy) {
        playerRatio = player;
        enemyRatio = enemy;
        SampleBossBar.ShowCamps(player, enemy);
    }
}

// The hedging camps' hit points, as the game's hedging settings give them.
public class BattleHedgingProxy {
    public static int BigCampMaxHp { get { return SampleModes.CampHp; } }
}

// The hero story being played: an ordinary story (type 1), which opens with its display armies.
public class HeroStoryProxy {
    public static readonly HeroStoryProxy Instance = new HeroStoryProxy();
    readonly StoryConfig config = new StoryConfig();
    public StoryConfig curHeroStoryConfig { get { return config; } }

    public class StoryConfig {
        public int type { get; set; }
        public StoryConfig() { type = 1; }
    }
}
