// The game side of the launcher's tests: what the launcher calls after the assembly is loaded (the game
// manager, its game data, the login notice, the server selection), each recording what it saw of the launcher
// through the contract, as the game reads it by name.
using System.Collections;
using System.Collections.Generic;

public static class LauncherGame {
    public static readonly List<string> Calls = new List<string>();

    public static string Take() {
        string all = string.Join(",", Calls.ToArray());
        Calls.Clear();
        return all;
    }
}

public class DataManager {
    public static DataManager Instance { get { return new DataManager(); } }

    public IEnumerator GetLoginNotice_Enumer() {
        LauncherGame.Calls.Add("notice started");
        yield return null;
        yield return null;
        LauncherGame.Calls.Add("notice done");
    }
}

public class ChangeAreaPageControl {
    public static void ShowSerSelectUI() {
        LaunchManager launcher = LaunchManager.Instance;
        var roles = new List<string>();
        foreach (AcountRegData role in launcher.acountData.data) roles.Add(role.svrid + ":" + role.name);
        LauncherGame.Calls.Add("select servers=" + launcher.serverInfos.Count + " roles=[" +
                               string.Join(" ", roles.ToArray()) + "] code=" + launcher.acountData.code +
                               " ip=" + launcher.LocalCfg.ip + " slider=" + launcher.hotShowSlider);
    }
}

public class GameManager : Behaviour {
    static GameManager instance;
    public static GameManager Instance { get { return instance; } }

    void Awake() {
        instance = this;
        LauncherGame.Calls.Add("game manager");
    }
    public void InitGameData() {
        LevelVersionData errorCodes = LaunchManager.Instance.levelVerPBErrorCode;
        LauncherGame.Calls.Add("init errorCodes=" + (errorCodes == null ? "none" : errorCodes.name));
    }
}
