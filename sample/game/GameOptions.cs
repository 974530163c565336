// The game's own options: what follows a lone "--" on the client's command line.
//
//     --login NAME   logs in as NAME without typing
//     --battle TYPE  after the server's answer, goes on into a battle of that battle type number, on auto
//     --groups N     groups a side in that battle, 1 to 9, each a hero and ten soldiers (default 4)
//     --towers N     the enemy's tower entries, 0 to 5, one a tower point (default 2)
//     --repeat N     fights N battles one after the other (default 1)
//     --time-limit S the battle clock: a battle still undecided after S seconds of play is over (default 60)
//     --quit         quits after the last of these steps: the server's packet, or the last battle's result
//     --ticking-buffs N  for the benchmarks: N (0 to 3) buffs that act once a second on every unit once the
//                    battle plays (SampleBench; default 0)
// With any of --login, --battle or --quit, the server selection enters the default server without waiting for a
// click.
using System;
using System.Collections.Generic;

public static class GameOptions {
    public const int MaxGroups = 9;
    public const int MaxTowers = 5;

    static bool read;
    static string login;
    static bool quit;
    static int battle = -1;
    static int groups = 4;
    static int towers = 2;
    static int repeat = 1;
    static int timeLimit = 60;
    static int tickingBuffs = 0;

    public static string Login { get { Read(); return login; } }
    public static bool Quit { get { Read(); return quit; } }
    // The battle type number to fight; -1 when the run fights none.
    public static int Battle { get { Read(); return battle; } }
    public static bool FightsBattle { get { return Battle >= 0; } }
    public static int Groups { get { Read(); return groups; } }
    public static int Towers { get { Read(); return towers; } }
    public static int Repeat { get { Read(); return repeat; } }
    public static int TimeLimit { get { Read(); return timeLimit; } }
    public static int TickingBuffs { get { Read(); return tickingBuffs; } }
    // Nobody is there to click: the server selection enters the default server by itself.
    public static bool Unattended { get { return Login != null || Quit || FightsBattle; } }

    static void Read() {
        if (read) return;
        read = true;
        IList<string> args = CommandLine.GameArguments();
        for (int i = 0; i < args.Count; i++) {
            string arg = args[i];
            string value = i + 1 < args.Count ? args[i + 1] : null;
            if (arg == "--login" && value != null) {
                login = value;
                i++;
            } else if (arg.StartsWith("--login=")) {
                login = arg.Substring("--login=".Length);
            } else if (arg == "--quit") {
                quit = true;
            } else if (arg == "--battle" && value != null) {
                battle = Number(arg, value, 0, int.MaxValue, -1);
                if (battle >= 0 && !Enum.IsDefined(typeof(BattleSystemMachine.BattleType), battle)) {
                    Debug.LogWarning("sample: --battle " + value + " is no battle type; it is ignored");
                    battle = -1;
                }
                i++;
            } else if (arg == "--groups" && value != null) {
                groups = Number(arg, value, 1, MaxGroups, groups);
                i++;
            } else if (arg == "--towers" && value != null) {
                towers = Number(arg, value, 0, MaxTowers, towers);
                i++;
            } else if (arg == "--time-limit" && value != null) {
                timeLimit = Number(arg, value, 1, 3600, timeLimit);
                i++;
            } else if (arg == "--ticking-buffs" && value != null) {
                tickingBuffs = Number(arg, value, 0, SampleBench.TickingTypes.Length, tickingBuffs);
                i++;
            } else if (arg == "--repeat" && value != null) {
                repeat = Number(arg, value, 1, 10000, repeat);
                i++;
            } else {
                Debug.LogWarning("sample: the game option " + arg + " is not one of this game's; it is ignored");
            }
        }
        if (login != null && login.Length == 0) login = null;
    }

    // A whole number from lowest to highest; anything else is named and the fallback kept.
    static int Number(string option, string text, int lowest, int highest, int fallback) {
        int n;
        if (int.TryParse(text, out n) && n >= lowest && n <= highest) return n;
        Debug.LogWarning("sample: " + option + " takes a whole number from " + lowest + " to " + highest + ", not '" +
                         text + "'; it is ignored");
        return fallback;
    }
}
