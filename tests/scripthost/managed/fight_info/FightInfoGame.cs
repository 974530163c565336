// The game side the contestants' display record asks for the local player: the user record's head and name,
// and the frame the personal-space proxy keeps. The values change between reads through Set.

public class UserInfo {
    public int resId { get; set; }
    public string name { get; set; }
}

public class Rahmen {
    public int rahmenid { get; set; }
}

public class DurableVo {
    public Rahmen useRahmen = new Rahmen();
}

public class PersonalSpaceProxy {
    public DurableVo durableVo = new DurableVo();
}

public class AppFacade {
    static AppFacade instance = new AppFacade();
    public static AppFacade Instance { get { return instance; } }
    public static PersonalSpaceProxy personalSpace = new PersonalSpaceProxy();
    public object RetrieveProxy(string name) { return name == "PersonalSpaceProxy" ? personalSpace : null; }
}

public class GameManager {
    static GameManager instance = new GameManager();
    public static GameManager Instance { get { return instance; } }
    public UserInfo UserInfo = new UserInfo();

    // The local player as the next reads see it; a null name stands for a user record without one.
    public static void Set(int head, string name, int frame) {
        instance.UserInfo.resId = head;
        instance.UserInfo.name = name;
        AppFacade.personalSpace.durableVo.useRahmen.rahmenid = frame;
    }
}
