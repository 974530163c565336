// The game's own options: what follows a lone "--" on the client's command line.
//
//     --login NAME   logs in as NAME without typing
//     --quit         quits once the server selection and the game server's packet are over (or failed)
// With either, the server selection enters the default server without waiting for a click.
using System;
using System.Collections.Generic;

public static class GameOptions {
    static bool read;
    static string login;
    static bool quit;

    public static string Login { get { Read(); return login; } }
    public static bool Quit { get { Read(); return quit; } }
    // Nobody is there to click: the server selection enters the default server by itself.
    public static bool Unattended { get { return Login != null || Quit; } }

    static void Read() {
        if (read) return;
        read = true;
        IList<string> args = CommandLine.GameArguments();
        for (int i = 0; i < args.Count; i++) {
            string arg = args[i];
            if (arg == "--login" && i + 1 < args.Count) {
                login = args[++i];
            } else if (arg.StartsWith("--login=")) {
                login = arg.Substring("--login=".Length);
            } else if (arg == "--quit") {
                quit = true;
            } else {
                Debug.LogWarning("sample: the game option " + arg + " is not one of this game's; it is ignored");
            }
        }
        if (login != null && login.Length == 0) login = null;
    }
}
