// The sample's part in the battles of some modes while they are fought: the hedging armies sent in group by
// group, the orders of the invade battle on auto, and the bar over the battlefield that shows the city boss's HP
// or the two hedging camps'.
using System;
using System.Collections.Generic;
using BattleSystemMachine;

// The hedging modes create no units at set-up: the game sends each group in. Both sides send their first
// FirstGroups groups as the battle begins to play, then one more each every ArrivalSeconds, until every group of the
// input has come. A group number is sent only once a side, while no group of that number stands.
public class SampleHedgingArrivals : Behaviour {
    public const int FirstGroups = 2;
    public const float ArrivalSeconds = 4;

    static readonly List<ActorProperty> players = new List<ActorProperty>();
    static readonly List<ActorProperty> enemies = new List<ActorProperty>();
    static int next;
    float lastArrival;

    // The entries to send in, taken from the battle input before the battle starts.
    public static void Prepare(IList<ActorProperty> player, IList<ActorProperty> enemy) {
        players.Clear();
        enemies.Clear();
        players.AddRange(player);
        enemies.AddRange(enemy);
        next = 0;
    }

    void Update() {
        HedgingBattleScene scene = BattleSystemManager.Instance.battleScene as HedgingBattleScene;
        if (scene == null || !SampleBattle.Playing) return;
        if (next >= Math.Max(players.Count, enemies.Count)) return;
        if (next > 0 && Time.time - lastArrival < ArrivalSeconds) return;
        int count = next == 0 ? FirstGroups : 1;
        for (int i = 0; i < count; i++, next++) {
            SendIn(scene, players, scene.playerRoleMap);
            SendIn(scene, enemies, scene.enemyRoleMap);
        }
        lastArrival = Time.time;
    }

    static void SendIn(HedgingBattleScene scene, List<ActorProperty> entries, IDictionary<int, Garrison.LiveList<RoleControl>> groups) {
        if (next >= entries.Count) return;
        ActorProperty entry = entries[next];
        if (groups != null && groups.ContainsKey(entry.Group)) return;
        Console.WriteLine("sample: hedging: " + (entry.IsPlayer ? "player" : "enemy") + " group " + entry.Group + " arrives");
        scene.CreateActor(entry);
    }
}

// The orders of an invade battle on auto, as a player would give them: every OrderSeconds the next player hero
// is selected and sent at a target, the nearest enemy group's hero while enemy groups stand, else the nearest
// building; every third order is a move to the ground in front of the walls instead. By hand (auto off) the
// player gives the orders with the pointer.
public class SampleInvadeOrders : Behaviour {
    public const float OrderSeconds = 3;

    float lastOrder = -1;
    int orders;
    int selected;
    InvadeBattleScene told;

    void Update() {
        InvadeBattleScene scene = BattleSystemManager.Instance.battleScene as InvadeBattleScene;
        if (scene == null || !SampleBattle.Playing) return;
        TellBase(scene);
        TellSelection();
        if (!BattleSystemProxy.Instance.IsAuto) return;
        if (lastOrder >= 0 && Time.time - lastOrder < OrderSeconds) return;
        lastOrder = Time.time;
        RoleControl hero = NextHero(scene.playerHeroRoles);
        if (hero == null) return;
        RoleOrderExecute orders = RoleOrderExecute.Instance;
        orders.SelectHero(hero);
        this.orders++;
        RoleControl target = this.orders % 3 == 0 ? null : Target(scene, hero);
        if (target == null) {
            Vector2 at = hero.movePosition;
            Vector3 ground = new Vector3(at.x + 0.8f, at.y + 0.6f, 0);
            Console.WriteLine("sample: invade order: " + hero.HeroInfo.HeroProperty.Name + " moves to (" + ground.x + ", " + ground.y + ")");
            orders.GotoPosition(ground);
        } else {
            Console.WriteLine("sample: invade order: " + hero.HeroInfo.HeroProperty.Name + " attacks " + target.name);
            orders.SetAtkTarget(target);
        }
    }

    // The log tells once a battle what the base holds as the battle begins.
    void TellBase(InvadeBattleScene scene) {
        if (told == scene) return;
        told = scene;
        lastOrder = -1;
        Console.WriteLine("sample: invade base: " + Count(scene.wallCtrls) + " walls, " + Count(scene.buildingCtrls) +
                          " buildings, " + Count(scene.TDRoleCtrls) + " towers, " + Count(scene.enemyRoleMap) + " enemy groups");
    }

    static int Count<T>(ICollection<T> items) { return items == null ? 0 : items.Count; }

    // The log tells each change of the player's selection, whoever made it.
    void TellSelection() {
        RoleOrderExecute current = RoleOrderExecute._instance;
        int now = current == null || current.playerHeroList == null ? 0 : current.playerHeroList.Count;
        if (now == selected) return;
        selected = now;
        Console.WriteLine("sample: invade selection: " + now + " hero" + (now == 1 ? "" : "es"));
    }

    RoleControl NextHero(IList<RoleControl> heroes) {
        if (heroes == null) return null;
        for (int i = 0; i < heroes.Count; i++) {
            RoleControl hero = heroes[(orders + i) % heroes.Count];
            if (hero != null && !hero.isDied) return hero;
        }
        return null;
    }

    static RoleControl Target(InvadeBattleScene scene, RoleControl hero) {
        RoleControl best = Nearest(scene.enemyHeroRoles, hero, null);
        if (best == null) best = Nearest(scene.buildingCtrls, hero, null);
        return best;
    }

    static RoleControl Nearest(IList<RoleControl> candidates, RoleControl from, RoleControl best) {
        if (candidates == null) return best;
        float bestDistance = float.MaxValue;
        foreach (RoleControl c in candidates) {
            if (c == null || c.isDied) continue;
            Vector2 d = c.movePosition - from.movePosition;
            float distance = d.x * d.x + d.y * d.y;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = c;
            }
        }
        return best;
    }
}

// The bar under the battle's top bar: the city boss's HP (the enemy heroes' HP over their full HP, as the
// battle counts them for "UPDATE_TOP_UI"), or the two hedging camps' HP as the hedging mediator hears it.
public static class SampleBossBar {
    const string TemplatePath = "BattleUI/ModeBar";
    static SceneObject boss, playerCamp, enemyCamp;

    // A new battle scene makes its bars anew.
    public static void Forget() {
        boss = playerCamp = enemyCamp = null;
    }

    // The closed battle's bars go, while its scene is still loaded.
    public static void Hide() {
        foreach (SceneObject bar in new[] { boss, playerCamp, enemyCamp })
            if (bar != null) global::Object.Destroy(bar);
        Forget();
    }

    public static void Refresh() {
        BattleSystemData data = BattleSystemManager.Instance.battleSystemData;
        if (data == null || data.battleType != BattleType.CityBoss) return;
        TotalActorCount count = data.TotalActorCount;
        float ratio = count.EnemyCount > 0 ? count.CurEnemyCount / count.EnemyCount : 0;
        boss = Show(boss, 0, string.Format(LanguageMgr.Get("txtBossHp"), (int)count.CurEnemyCount, (int)count.EnemyCount), ratio, new Color(0.84f, 0.23f, 0.18f, 1));
    }

    public static void ShowCamps(float player, float enemy) {
        playerCamp = Show(playerCamp, 0, string.Format(LanguageMgr.Get("txtPlayerCamp"), Percent(player)), player, new Color(0.18f, 0.44f, 0.84f, 1));
        enemyCamp = Show(enemyCamp, 1, string.Format(LanguageMgr.Get("txtEnemyCamp"), Percent(enemy)), enemy, new Color(0.84f, 0.23f, 0.18f, 1));
    }

    static string Percent(float ratio) { return (int)Math.Round(ratio * 100) + "%"; }

    // The bar in row `row` under the top bar, made on first use in the battle scene's canvas.
    static SceneObject Show(SceneObject bar, int row, string label, float ratio, Color colour) {
        if (bar == null) {
            SceneObject canvas = SceneObject.Find("Canvas");
            object template = HotResources.Load(TemplatePath);
            if (canvas == null || template == null) return null;
            bar = (SceneObject)global::Object.Instantiate(template, canvas.transform);
            bar.name = "ModeBar" + row;
            RectTransform rect = (RectTransform)bar.transform;
            rect.anchoredPosition = new Vector2(0, rect.anchoredPosition.y - row * 34);
        }
        Image fill = bar.transform.Find("Fill").GetComponent<Image>();
        fill.fillAmount = Math.Max(0, Math.Min(1, ratio));
        fill.color = colour;
        bar.transform.Find("Label").GetComponent<Text>().text = label;
        return bar;
    }
}
