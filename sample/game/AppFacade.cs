// The application facade: the client's notifications to the game arrive here by name. The sample's screens
// have no mediators of their own, so a notification is written to the log (a new battle unit also gets its
// mini-map dot), and one that carries a callback has it called at once (there is no animation to wait for,
// the battle's opening tween included). The battle asks for the game's proxies and mediators by name: the
// battle proxy, the hero-story proxy, and the battle modes' mediators of SampleModes.
using System;

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance {
        get {
            if (instance == null) instance = new AppFacade();
            return instance;
        }
    }

    // The stand-alone test battle starts the facade itself: the sample has nothing to set up for it.
    public void StartUp() {
        Debug.Log("sample: the facade starts for a battle without the game manager");
    }

    public void SendNotification(string name) {
        Debug.Log("sample: notification " + name);
        SampleSkills.OnNotification(name, null);
        SampleModes.OnNotification(name, null);
        if (name == "OPEN_BATTLE_TIME_UI") SampleBattle.ClockStarted();
    }

    public void SendNotification(string name, Action callback) {
        SendNotification(name, null, callback);
    }

    public void SendNotification(string name, object body, Action callback) {
        // An energy gain comes with every shot: too many to log.
        if (name != "UPDATE_ENERGY_SKILL_UI") Debug.Log("sample: notification " + name + (body == null ? "" : " with " + body));
        if (name == "ADD_LITTLE_MAP_ACTOR") ShowOnMiniMap(body as BattleLittleMap.MapUnitGameObj);
        SampleSkills.OnNotification(name, body);
        SampleModes.OnNotification(name, body);
        if (callback != null) callback();
    }

    // A new unit of the battle gets its dot on the battle scene's mini-map.
    static void ShowOnMiniMap(BattleLittleMap.MapUnitGameObj unit) {
        BattleLittleMap map = global::Object.FindObjectOfType<BattleLittleMap>();
        if (map != null && unit != null) map.Add(unit);
    }

    public object RetrieveProxy(string name) {
        if (name == "HeroStoryProxy") return HeroStoryProxy.Instance;
        return name == "BattleSystemProxy" ? BattleSystemProxy.Instance : null;
    }

    // The mediators of the battle modes (SampleModes); the sample's screens have none of their own.
    public object RetrieveMediator(string name) {
        return SampleModes.Mediator(name);
    }
}

// The battle's view of the game's battle settings: a battle of the sample plays itself.
public class BattleSystemProxy {
    public static readonly BattleSystemProxy Instance = new BattleSystemProxy();

    public bool IsAuto { get { return SampleSkills.Auto; } }

    // The settings of the battle interface: the same object.
    public BattleSystemProxy LoadBattleUIData() {
        return this;
    }
}
