// The game's own classes through the JSON object mapper.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace GameData {

public enum Rank { Private = 0, Sergeant = 5, Captain = 9 }

// An enumeration over an unsigned byte, whose values above 127 must not read as negative.
public enum Grade : byte { Low = 1, Top = 200 }

public class Badge {
    public Grade grade;
}

public class Unit {
    public int uid;
    public string name;
    public Rank rank;
    public float speed { get; set; }
    public long big;
    public List<int> levels = new List<int>();
    public Unit leader;
}

public class Army {
    public string title = "none";
    public bool ready;
    public double ratio;
    public List<Unit> units = new List<Unit>();
    public Dictionary<string, int> stock = new Dictionary<string, int>();
    public Dictionary<int, Unit> byId = new Dictionary<int, Unit>();
    public Dictionary<Rank, int> ranks = new Dictionary<Rank, int>();
    public int[] codes;
    public string ReadOnly { get { return "r"; } }
}

// A class of the game that holds records of the engine, alone and in a list.
public class Manifest {
    public string title;
    public LevelVersionData entry;
    public List<LevelVersionData> entries = new List<LevelVersionData>();
}

} // namespace GameData

public static class JsonChecks {
    public static string WriteBadge() {
        var badge = new GameData.Badge();
        badge.grade = GameData.Grade.Top;
        return JsonObjectMapper.ToJson(badge);
    }

    static string Describe(GameData.Unit u) {
        if (u == null) return "null";
        return "{" + u.uid + " " + (u.name ?? "null") + " " + u.rank + " " + u.speed + " " + u.big + " [" +
               string.Join(",", u.levels) + "] " + Describe(u.leader) + "}";
    }

    static string Describe(GameData.Army a) {
        var s = new StringBuilder();
        s.Append(a.title + " " + a.ready + " " + a.ratio + " units=");
        foreach (var u in a.units) s.Append(Describe(u));
        s.Append(" stock=");
        foreach (var kv in a.stock) s.Append(kv.Key + ":" + kv.Value + ";");
        s.Append(" byId=");
        foreach (var kv in a.byId) s.Append(kv.Key + ":" + Describe(kv.Value) + ";");
        s.Append(" ranks=");
        foreach (var kv in a.ranks) s.Append(kv.Key + ":" + kv.Value + ";");
        s.Append(" codes=" + (a.codes == null ? "null" : string.Join(",", a.codes)));
        return s.ToString();
    }

    public static string Read(string json) {
        return Describe(JsonObjectMapper.ToObject<GameData.Army>(json));
    }

    public static string ReadFromReader(string json) {
        return Describe(JsonObjectMapper.ToObject<GameData.Army>(new StringReader(json)));
    }

    public static string RoundTrip(string json) {
        return JsonObjectMapper.ToJson(JsonObjectMapper.ToObject<GameData.Army>(json));
    }

    public static string ReadList(string json) {
        var s = new StringBuilder();
        foreach (var u in JsonObjectMapper.ToObject<List<GameData.Unit>>(json)) s.Append(Describe(u));
        var array = JsonObjectMapper.ToObject<GameData.Unit[]>(json);
        return s.ToString() + " array=" + array.Length;
    }

    public static string WritePretty() {
        var u = new GameData.Unit { uid = 1, name = "a", rank = GameData.Rank.Captain };
        return JsonObjectMapper.ToJson(u, true);
    }

    static string Describe(LevelVersionData d) {
        if (d == null) return "null";
        return "{" + d.name + " " + d.size + " " + d.md5 + " " + d.IsUseEncryption + " " + d.version + "}";
    }

    public static string ReadManifest(string json) {
        var m = JsonObjectMapper.ToObject<GameData.Manifest>(json);
        var s = new StringBuilder(m.title + " entry=" + Describe(m.entry) + " entries=");
        foreach (var e in m.entries) s.Append(Describe(e));
        return s.ToString();
    }

    public static string RoundTripManifest(string json) {
        return JsonObjectMapper.ToJson(JsonObjectMapper.ToObject<GameData.Manifest>(json));
    }

    // A configuration table of the engine, whose lists are get-only: the mapper fills them in place.
    public static string ReadSkills(string json) {
        var table = JsonObjectMapper.ToObject<GameData.PBSkill>(json);
        var s = new StringBuilder(table.PBSkillList.Count + ":");
        foreach (var skill in table.PBSkillList) s.Append(" " + skill.Id + "/" + skill.Name);
        return s.ToString();
    }

    // What a failed read raised, as "Type: message".
    public static string Failure(string json) {
        try {
            JsonObjectMapper.ToObject<GameData.Army>(json);
        } catch (Exception e) {
            return e.GetType().Name + ": " + e.Message;
        }
        return "no failure";
    }
}
