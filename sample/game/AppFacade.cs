// The application facade: the client's notifications to the game arrive here by name. The sample's screens
// have no mediators of their own, so a notification is written to the log, and one that carries a callback
// has it called at once (there is no animation to wait for).
using System;

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance {
        get {
            if (instance == null) instance = new AppFacade();
            return instance;
        }
    }

    public void SendNotification(string name) {
        Debug.Log("sample: notification " + name);
    }

    public void SendNotification(string name, Action callback) {
        SendNotification(name, null, callback);
    }

    public void SendNotification(string name, object body, Action callback) {
        Debug.Log("sample: notification " + name + (body == null ? "" : " with " + body));
        if (callback != null) callback();
    }
}
