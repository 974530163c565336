// The game manager: the behaviour that the launcher binds to the scene object "GameManager" once the game
// assembly is loaded. It holds the user record, the game-server connection and the audio, and fits the
// game's behaviours onto the login screen.
using System;

public class GameManager : Behaviour {
    public static GameManager Instance { get; private set; }

    public UserInfo UserInfo = new UserInfo();
    NetworkManager network = new NetworkManager();
    AudioManager audio = new AudioManager();

    public NetworkManager NetworkManager { get { return network; } }
    public AudioManager AudioManager { get { return audio; } }

    void Awake() {
        Instance = this;
    }

    void OnDestroy() {
        network.Close();
        if (Instance == this) Instance = null;
    }

    // After the binding: the login panel's behaviour goes onto the login scene's panel.
    public void InitGameData() {
        LogInPanelMgr panels = LogInPanelMgr.mInstance;
        if (panels == null || panels.LogInPanel == null) {
            Debug.LogWarning("sample: no login screen to play on");
            return;
        }
        if (panels.LogInPanel.GetComponent<LoginPanel>() == null) panels.LogInPanel.AddComponent<LoginPanel>();
        if (panels.selectAreaPanel != null && panels.selectAreaPanel.GetComponent<ChangeAreaPageControl>() == null)
            panels.selectAreaPanel.AddComponent<ChangeAreaPageControl>();
    }

    // After a failed login or a logout: the connection goes and the start-up runs again from the login scene.
    public void reloadGame() {
        network.Close();
        UserInfo = new UserInfo();
        HotSceneManager.LoadScene("LogIn");
    }

    void Update() {
        network.Update();
    }
}
