// Message classes of a game, read and written by the serializer; the checks return what they saw as text and
// bytes as base64.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace GameData {

public enum Kind { None = 0, Alpha = 1, Beta = 2 }

public class Waypoint : ExtensibleHotMessage {
    [MessageMember(1)] public int x { get; set; }
    [MessageMember(2)] public int y { get; set; }
}

public class Report : ExtensibleHotMessage {
    [MessageMember(1)] public int id { get; set; }
    [MessageMember(2, ZigZag = true)] public int delta { get; set; }
    [MessageMember(3, Fixed = true)] public uint stamp { get; set; }
    [MessageMember(4)] public long big { get; set; }
    [MessageMember(5)] public string name { get; set; }
    [MessageMember(6)] public byte[] blob { get; set; }
    [MessageMember(7)] public bool ok { get; set; }
    [MessageMember(8)] public float ratio { get; set; }
    [MessageMember(9)] public double exact { get; set; }
    [MessageMember(10)] public Kind kind { get; set; }
    [MessageMember(11)] public Waypoint pos { get; set; }
    [MessageMember(12)] public List<Waypoint> path { get; set; }
    [MessageMember(13, Packed = true)] public List<int> scores { get; set; }
    [MessageMember(14)] public List<string> tags { get; set; }
    [MessageMember(15, Required = true)] public int level { get; set; }
    [MessageMember(16)] public List<Kind> kinds { get; set; }

    public Report() {
        name = "";
        path = new List<Waypoint>();
        scores = new List<int>();
        tags = new List<string>();
        kinds = new List<Kind>();
    }
}

// A message class without a store of its own: fields it does not declare are dropped. Its list is made on the
// first element read, and its number is a public field.
public class Bare {
    [MessageMember(1)] public int a;
    [MessageMember(2)] public List<int> more { get; set; }
}

// Two members with one number.
public class Clash {
    [MessageMember(1)] public int a { get; set; }
    [MessageMember(1)] public int b { get; set; }
}

// No numbered member at all.
public class Nothing {
    public int a { get; set; }
}

// Members of the engine's types: a record and a value type. Only the game's own classes can be embedded.
public class WithEngineRecord {
    [MessageMember(1)] public int id { get; set; }
    [MessageMember(2)] public LevelVersionData entry { get; set; }
}
public class WithEngineValue {
    [MessageMember(1)] public Vector3 where { get; set; }
}

// Keeps its undeclared fields in the engine's store, through the base class it derives from.
public class OnEngineStore : ExtensibleMessage {
    [MessageMember(1)] public int id { get; set; }
    [MessageMember(15, Required = true)] public int level { get; set; }
}

// Its GetExtensionObject answers something that is no store.
public class WrongStore {
    [MessageMember(1)] public int id { get; set; }
    public object GetExtensionObject(bool createIfMissing) { return "not a store"; }
}

} // namespace GameData

public static class Checks {
    static string Base64(MemoryStream s) { return Convert.ToBase64String(s.ToArray()); }
    static MemoryStream From(string base64) { return new MemoryStream(Convert.FromBase64String(base64)); }

    static GameData.Report Sample() {
        var r = new GameData.Report();
        r.id = 150;
        r.delta = -3;
        r.stamp = 4000000000;
        r.big = -5000000000;
        r.name = "Fähnlein";
        r.blob = new byte[] { 0, 1, 255 };
        r.ok = true;
        r.ratio = 0.25f;
        r.exact = 1e100;
        r.kind = GameData.Kind.Beta;
        r.pos = new GameData.Waypoint { x = 7, y = -8 };
        r.path.Add(new GameData.Waypoint { x = 1, y = 2 });
        r.path.Add(new GameData.Waypoint { x = 3, y = 4 });
        r.scores.Add(1);
        r.scores.Add(-1);
        r.scores.Add(300);
        r.tags.Add("a");
        r.tags.Add("");
        r.level = 0;
        r.kinds.Add(GameData.Kind.Alpha);
        r.kinds.Add(GameData.Kind.None);
        return r;
    }

    static string Describe(GameData.Report r) {
        var s = new StringBuilder();
        s.AppendFormat("id={0} delta={1} stamp={2} big={3} name={4} blob={5} ok={6} ratio={7} exact={8} kind={9}",
                       r.id, r.delta, r.stamp, r.big, r.name, r.blob == null ? "null" : BitConverter.ToString(r.blob),
                       r.ok, r.ratio, r.exact, r.kind);
        s.Append(r.pos == null ? " pos=null" : " pos=" + r.pos.x + "," + r.pos.y);
        s.Append(" path=");
        foreach (var p in r.path) s.Append("(" + p.x + "," + p.y + ")");
        s.Append(" scores=" + string.Join(",", r.scores));
        s.Append(" tags=" + string.Join("|", r.tags));
        s.Append(" level=" + r.level);
        s.Append(" kinds=" + string.Join(",", r.kinds));
        return s.ToString();
    }

    // The three ways of writing give the same bytes.
    public static string Write() {
        var a = new MemoryStream();
        MessageSerializer.Serialize<GameData.Report>(a, Sample());
        var b = new MemoryStream();
        MessageSerializer.Serialize(b, typeof(GameData.Report), Sample());
        var c = new MemoryStream();
        MessageSerializer.Serialize(c, (object)Sample());
        if (Base64(a) != Base64(b) || Base64(a) != Base64(c)) return "differ";
        return Base64(a);
    }

    public static string WriteEmpty() {
        var s = new MemoryStream();
        MessageSerializer.Serialize(s, new GameData.Report());
        return Base64(s);
    }

    public static string Read(string bytes) {
        return Describe(MessageSerializer.Deserialize<GameData.Report>(From(bytes)));
    }

    public static string ReadByType(string bytes) {
        return Describe((GameData.Report)MessageSerializer.Deserialize(typeof(GameData.Report), From(bytes)));
    }

    // Read and written back: what the class does not declare comes back too.
    public static string RoundTrip(string bytes) {
        var r = MessageSerializer.Deserialize<GameData.Report>(From(bytes));
        var s = new MemoryStream();
        MessageSerializer.Serialize(s, r);
        return Base64(s);
    }

    public static string RoundTripOnEngineStore(string bytes) {
        var r = MessageSerializer.Deserialize<GameData.OnEngineStore>(From(bytes));
        var s = new MemoryStream();
        MessageSerializer.Serialize(s, r);
        return Base64(s);
    }

    public static string RoundTripBare(string bytes) {
        var r = MessageSerializer.Deserialize<GameData.Bare>(From(bytes));
        var s = new MemoryStream();
        MessageSerializer.Serialize(s, r);
        return r.a + ":" + (r.more == null ? "null" : string.Join(",", r.more)) + ":" + Base64(s);
    }

    // What a failed call raised, as "Type: message".
    public static string Failure(string which, string bytes) {
        try {
            switch (which) {
            case "read": MessageSerializer.Deserialize<GameData.Report>(From(bytes)); break;
            case "clash": MessageSerializer.Serialize(new MemoryStream(), new GameData.Clash()); break;
            case "nothing": MessageSerializer.Serialize(new MemoryStream(), new GameData.Nothing()); break;
            case "wrong": MessageSerializer.Serialize<GameData.Report>(new MemoryStream(), (GameData.Report)null); break;
            case "other": MessageSerializer.Serialize(new MemoryStream(), typeof(GameData.Report), new GameData.Waypoint()); break;
            case "record": MessageSerializer.Serialize(new MemoryStream(), new GameData.WithEngineRecord()); break;
            case "value": MessageSerializer.Deserialize<GameData.WithEngineValue>(From(bytes)); break;
            case "store": MessageSerializer.Deserialize<GameData.WrongStore>(From(bytes)); break;
            }
        } catch (Exception e) {
            return e.GetType().Name + ": " + e.Message;
        }
        return "no failure";
    }
}
