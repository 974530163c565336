// The game side of the skills: a facade that records the carry-skill banners and keeps their release actions,
// the banner mediator, the battle proxy's automatic mode, the player's level and id, the story plot and the
// summoned soldiers' records.

using System;
using System.Collections.Generic;
using BattleSystemMachine;

public class BattleCarryMediator {
    public static bool shown;
    public static int destroyed;
    public bool ExistCarrySkillUI { get { return shown; } }
    public void Destroy(int how) { destroyed += how; }
}

public class BattleUIData {
    public bool IsAuto { get { return BattleSystemProxy.auto; } }
}

public class BattleSystemProxy {
    public static bool auto;
    public static int loads;
    public BattleUIData LoadBattleUIData() {
        loads++;
        return new BattleUIData();
    }
}

public class UserRecord {
    public int lv { get; set; }
    public int uid { get; set; }
}

public class PlotMediator {
    public static int plots;
    public static object control;
    public static void FBSkillPlot(object skillData, object skillControl) {
        plots++;
        control = skillControl;
    }
}

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance { get { if (instance == null) instance = new AppFacade(); return instance; } }

    static List<string> notes = new List<string>();
    static Action release;
    static BattleSystemProxy proxy = new BattleSystemProxy();
    static BattleCarryMediator mediator = new BattleCarryMediator();

    public void SendNotification(string name) { notes.Add(name); }
    public void SendNotification(string name, object body, Action callback) {
        CarrySkillVo banner = body as CarrySkillVo;
        string text = banner == null ? "null" : Describe(banner);
        notes.Add(name + ":" + text + ":" + (callback == null ? "null" : "action"));
        release = callback;
    }
    static string Describe(CarrySkillVo banner) {
        string text = banner.skillName + "/" + banner.skillIcon;
        if (banner.restrain != null) text += "<" + Describe(banner.restrain);
        return text;
    }
    public object RetrieveProxy(string name) { return name == "BattleSystemProxy" ? proxy : null; }
    public object RetrieveMediator(string name) { return name == "BattleCarryMediator" ? mediator : null; }

    public static string TakeNotes() {
        string all = string.Join("|", notes.ToArray());
        notes.Clear();
        return all;
    }
    // The game lets the banner's skill go off.
    public static void Release() { release(); }
    public static void Reset() {
        notes.Clear();
        release = null;
        BattleCarryMediator.shown = false;
        BattleCarryMediator.destroyed = 0;
        BattleSystemProxy.auto = false;
        BattleSystemProxy.loads = 0;
        PlotMediator.plots = 0;
        PlotMediator.control = null;
        GameManager.Instance.UserInfo = new UserRecord { lv = 1, uid = 0 };
    }
    public static void SetAuto(bool on) { BattleSystemProxy.auto = on; }
    public static void SetBannerShown(bool on) { BattleCarryMediator.shown = on; }
    public static int MediatorDestroys() { return BattleCarryMediator.destroyed; }
    public static int Plots() { return PlotMediator.plots; }
    public static bool PlotGotTheControl() { return PlotMediator.control is SkillControl; }
    public static void SetUser(int lv, int uid) { GameManager.Instance.UserInfo = new UserRecord { lv = lv, uid = uid }; }
}

public class GameManager {
    static GameManager instance = new GameManager();
    public static GameManager Instance { get { return instance; } }
    public UserRecord UserInfo = new UserRecord { lv = 1 };
}

// The summoned groups' records: 400 HP soldiers of the id asked for, and none at all for one id.
public class BattleSystemHelper {
    public const int Withheld = 100666;
    static readonly BattleSystemHelper instance = new BattleSystemHelper();
    public static BattleSystemHelper Instance { get { return instance; } }

    public ActorProperty InitHelpSoliderData(bool isPlayer, int group, int soldierId, int count) {
        if (soldierId == Withheld) return null;
        ActorProperty entry = new ActorProperty();
        entry.Group = group;
        entry.IsPlayer = isPlayer;
        SoliderProperty soldiers = new SoliderProperty();
        soldiers.ID = soldierId;
        soldiers.Hp = 400;
        soldiers.MaxHP = 400;
        entry.SoliderProperty = soldiers;
        return entry;
    }
}
