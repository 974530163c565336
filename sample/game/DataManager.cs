// The game's data: here only the login notice, which the master server's record carries.
using System.Collections;

public class DataManager {
    static DataManager instance;
    public static DataManager Instance {
        get {
            if (instance == null) instance = new DataManager();
            return instance;
        }
    }

    public string loginNotice = "";

    // Run by the launcher to its end before the channel's login starts: the notice goes onto the notice panel,
    // which the login screen shows beside the server selection.
    public IEnumerator GetLoginNotice_Enumer() {
        yield return null;
        LaunchManager launcher = LaunchManager.Instance;
        string text = launcher != null && launcher.cfginfo != null ? launcher.cfginfo.noticeText : null;
        loginNotice = string.IsNullOrEmpty(text) ? LanguageMgr.Get("txtNoNotice") : text;
        LogInPanelMgr panels = LogInPanelMgr.mInstance;
        if (panels == null || panels.loginNoticePanel == null) yield break;
        Transform content = panels.loginNoticePanel.transform.Find("Content");
        if (content != null) content.GetComponent<Text>().text = loginNotice;
    }
}
