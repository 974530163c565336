// A game assembly for calls by name, the entry objects, the timer pool, the adaptors and the packet sink.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Threading;

namespace ByNameFixture {

// What the hot code did, read back by the tests.
public static class Calls {
    static List<string> log = new List<string>();
    public static void Add(string what) { lock (log) log.Add(what); }
    public static string Take() {
        lock (log) {
            string all = string.Join("|", log.ToArray());
            log.Clear();
            return all;
        }
    }
}

// Internal calls that the tests register: the timer pool as the hot code reaches it.
public static class Pool {
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Invoke(object target, string method, float delay);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CancelMethod(object target, string method);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CancelObject(object target);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsInvoking(object target, string method);
}

} // namespace ByNameFixture

// ---- chains ----

public class AppFacade {
    static AppFacade instance;
    public static AppFacade Instance { get { if (instance == null) instance = new AppFacade(); return instance; } }
    public static int created;
    public AppFacade() { created++; }

    public void SendNotification(string name) { ByNameFixture.Calls.Add("1:" + name); }
    public void SendNotification(string name, Action callback) {
        ByNameFixture.Calls.Add("2:" + name + ":" + (callback == null ? "null" : "callback"));
        if (callback != null) callback();
    }
    public void SendNotification(string name, object body, Action callback) {
        ByNameFixture.Calls.Add("3:" + name + ":" + (body == null ? "null" : body.ToString()) + ":" +
                                (callback == null ? "null" : "callback"));
        if (callback != null) callback();
    }
    public void Quiet() {}
    public HeroStoryProxy RetrieveProxy(string name) { return name == "HeroStoryProxy" ? new HeroStoryProxy() : null; }
}

// The cheapest facade: what a notification costs beyond the call itself.
public class QuietFacade {
    public string last;
    public void SendNotification(string name) { last = name; }
}

public class HeroStoryProxy {
    public StoryConfig curHeroStoryConfig { get { return new StoryConfig(); } }
}

public class StoryConfig {
    public int type { get { return 2; } }
}

public class Counter {
    static Counter instance = new Counter();
    public static Counter Instance { get { return instance; } }
    public static int staticCount = 11;
    public int count;
    public int Count { get { return count; } set { count = value; } }
    public string label = "start";
    public Counter Self() { return this; }
    public Counter Nothing() { return null; }
    public int Add(int a, int b) { return a + b; }
    public static int Twice(int a) { return 2 * a; }
    public static void Throw() { throw new InvalidOperationException("thrown by the game"); }
}

public class Picker {
    public static string Pick(int a) { return "int:" + a; }
    public static string Pick(string a) { return "string:" + a; }
    public static string Pick(string a, object b) { return "string,object:" + a + ":" + (b == null ? "null" : b.ToString()); }
}

public class Animal {
    public virtual string Speak() { return "..."; }
    public string Kind() { return "animal"; }
    public int legs = 4;
    string nick = "";
    public string Nick { get { return nick; } set { nick = value; } }
    public static int census;
    public static string motto = "";
    public static string Census() { return census + " " + motto; }
}

public class Dog : Animal {
    public override string Speak() { return "woof"; }
}

// A class whose static initialiser fails.
public class Broken {
    public static int value = Fail();
    static int Fail() { throw new InvalidOperationException("no start"); }
}

public class DataManager {
    public static DataManager Instance { get { return new DataManager(); } }
    public IEnumerator GetLoginNotice_Enumer() {
        ByNameFixture.Calls.Add("notice started");
        yield return null;
        ByNameFixture.Calls.Add("notice done");
    }
}

public static class ModuleHelper {
    public static bool IsModuleOpen(int module, bool tip) { return module == 30 && !tip; }
}

public class ChangeAreaPageControl {
    public static void ShowSerSelectUI() { ByNameFixture.Calls.Add("server select"); }
}

// ---- the entry objects ----

public class GameManager : Behaviour {
    static GameManager instance;
    public static GameManager Instance { get { return instance; } }
    public static int generation;
    public int id;
    public NetworkManager NetworkManager { get { return network; } }
    public UserRecord UserInfo;
    NetworkManager network;
    public AudioManager AudioManager { get { return audio; } }
    AudioManager audio = new AudioManager();

    void Awake() {
        instance = this;
        id = ++generation;
        network = new NetworkManager { owner = id };
        UserInfo = new UserRecord { owner = id };
    }
    public void InitGameData() { ByNameFixture.Calls.Add("init " + id); }
    public void reloadGame() { ByNameFixture.Calls.Add("reload " + id); }
}

public class AudioManager {
    public void ChangeBGVolume() { ByNameFixture.Calls.Add("music volume " + Config.BJSoundVolume); }
}

public class UserRecord {
    public int owner;
}

// The packet sink: the TCP client's threads hand it packets, at times two at once.
public class NetworkManager {
    public int owner;
    static HashSet<string> seen = new HashSet<string>();
    static int received;
    public void AddPacket(object packet) {
        Interlocked.Increment(ref received);
        lock (seen) seen.Add(packet == null ? "<null>" : packet.ToString());
    }
    public static int Received() { return received; }
    public static int Distinct() { lock (seen) return seen.Count; }
    public static bool Saw(string packet) { lock (seen) return seen.Contains(packet); }
    public static void Forget() { lock (seen) seen.Clear(); received = 0; }
}

public class NoSink {}

// ---- the timer pool ----

public class Ticker : Behaviour {
    public string label = "";
    public void Tick() { ByNameFixture.Calls.Add(label + ".Tick"); }
    public void Tock() { ByNameFixture.Calls.Add(label + ".Tock"); }
    // Queues another call during the pool's pass.
    public void QueueTock() {
        ByNameFixture.Calls.Add(label + ".QueueTock");
        ByNameFixture.Pool.Invoke(this, "Tock", 0);
    }
    // Cancels its own Tock during the pool's pass and tells whether it still counts as queued.
    public void CancelTock() {
        ByNameFixture.Pool.CancelMethod(this, "Tock");
        ByNameFixture.Calls.Add(label + ".CancelTock:" + ByNameFixture.Pool.IsInvoking(this, "Tock"));
    }
    // Two cancels of Tock in one pass: each takes an entry of its own.
    public void CancelTockTwice() {
        ByNameFixture.Pool.CancelMethod(this, "Tock");
        ByNameFixture.Pool.CancelMethod(this, "Tock");
    }
    public void Fail() { throw new InvalidOperationException("tick failed"); }
    // Cancels a Tock, then fails in the same pass.
    public void CancelTockThenFail() {
        ByNameFixture.Pool.CancelMethod(this, "Tock");
        ByNameFixture.Calls.Add(label + ".CancelTockThenFail");
        throw new InvalidOperationException("tick failed");
    }
}

// ---- adaptors ----

public class HooksWithoutPlay {
    public string label = "hooks";
    public void OnInit(object scene, object data) { ByNameFixture.Calls.Add("init:" + Text(scene) + ":" + Text(data)); }
    public void OnStart(object scene, object data) {
        ByNameFixture.Calls.Add("start:" + Text(scene));
        Action goOn = data as Action;
        if (goOn != null) goOn();
    }
    public void OnFinish(object scene, object data) { ByNameFixture.Calls.Add("finish:" + Text(data)); }
    public void OnActorDie(object scene, object role, object data) {
        ByNameFixture.Calls.Add("die:" + Text(scene) + ":" + Text(role) + ":" + Text(data));
    }
    static string Text(object o) { return o == null ? "null" : o.ToString(); }
}

// The contract's interface implemented as a game would: such an object handed to native code becomes its
// adaptor object.
public class BattleHooks : BattleSystemMachine.Hot.IHotBattleScene {
    public void OnActorDie(object scene, object role, object data) { ByNameFixture.Calls.Add("die:" + role); }
    public void OnInit(object scene, object data) { ByNameFixture.Calls.Add("init:" + scene); }
    public void OnStart(object scene, object data) { ByNameFixture.Calls.Add("start:" + scene); }
    public void OnPlay(object scene, object data) { ByNameFixture.Calls.Add("play:" + scene); }
    public void OnFinish(object scene, object data) { ByNameFixture.Calls.Add("finish:" + data); }
}

// Hooks and a packet sink whose hot methods fail.
public class FailingHooks {
    public void OnInit(object scene, object data) { throw new InvalidOperationException("init failed"); }
    public void AddPacket(object packet) { throw new ArgumentException("bad packet " + packet); }
}

public class Described {
    public override string ToString() { return "described by itself"; }
}

public class OrderByText {
    public int Compare(object x, object y) {
        ByNameFixture.Calls.Add("compare:" + x + ":" + y);
        return string.CompareOrdinal(x.ToString(), y.ToString()) < 0 ? -1 : 1;
    }
}

public class CompareByName {
    public int Compare(Image x, Image y) { return string.CompareOrdinal(x.gameObject.name, y.gameObject.name); }
}

public class CompareBadly {
    public string Compare(object x, object y) { return "not a number"; }
}
