// The server selection: the launcher's server list on the selection panel, the chosen server on the
// server-change bar, and the enter-game button that connects to it. The default choice is the server of the
// account's latest role, else the first of the list. An unattended run (--login, --battle or --quit) enters the
// default server at once; once that server has answered, --battle goes on into the battle, --quit quits once it
// has answered or failed, and otherwise the mode list follows.
using System;
using System.Collections.Generic;

public class ChangeAreaPageControl : Behaviour {
    const float RowPitch = 62;

    readonly List<SceneObject> rows = new List<SceneObject>();
    OneServerData chosen;
    Text current;
    Text result;
    bool wired;

    // Called by the launcher once the login has succeeded and the account record has come.
    public static void ShowSerSelectUI() {
        Console.WriteLine("sample: server selection");
        LogInPanelMgr panels = LogInPanelMgr.mInstance;
        if (panels == null || panels.selectAreaPanel == null) {
            Debug.LogError("sample: the server selection has no login screen to show on");
            return;
        }
        ChangeAreaPageControl control = panels.selectAreaPanel.GetComponent<ChangeAreaPageControl>();
        if (control == null) control = panels.selectAreaPanel.AddComponent<ChangeAreaPageControl>();
        control.Show(panels);
    }

    void Show(LogInPanelMgr panels) {
        Wire(panels);
        panels.RefreshHotUpdataMsg("");
        panels.SetActive("HotUpdataSlider", false);
        panels.SetActive("SelectAreaPanel", true);
        panels.SetActive("ChangeAreaPanel", true);
        panels.SetActive("btnNotice", true);
        panels.SetActive("EnterGameButton", true);

        LaunchManager launcher = LaunchManager.Instance;
        IList<OneServerData> servers = launcher.serverInfos;
        BuildRows(servers);
        if (servers.Count == 0) {
            result.text = LanguageMgr.Get("txtNoServer");
            if (GameOptions.Quit) Application.Quit();
            return;
        }
        Choose(DefaultServer(servers, launcher.acountData));
        if (GameOptions.Unattended) Enter();
    }

    void Wire(LogInPanelMgr panels) {
        if (wired) return;
        wired = true;
        result = transform.Find("Result").GetComponent<Text>();
        Transform bar = panels.ChangeAreaPanel.transform;
        current = bar.Find("Current").GetComponent<Text>();
        bar.Find("BtnChange").GetComponent<Button>().onClick.AddListener(() => {
            bool open = !panels.selectAreaPanel.activeSelf;
            panels.SetActive("SelectAreaPanel", open);
        });
        panels.btnEnterGame.GetComponent<Button>().onClick.AddListener(Enter);
        panels.btnNotice.GetComponent<Button>().onClick.AddListener(() => {
            bool open = !panels.loginNoticePanel.activeSelf;
            panels.loginNoticePanel.SetActive(open);
        });
        GameManager.Instance.NetworkManager.Finished += Finished;
    }

    void OnDestroy() {
        if (GameManager.Instance != null) GameManager.Instance.NetworkManager.Finished -= Finished;
    }

    static OneServerData DefaultServer(IList<OneServerData> servers, AcountData account) {
        AcountRegData latest = null;
        if (account != null && account.data != null)
            foreach (AcountRegData role in account.data)
                if (latest == null || role.lastlogintime > latest.lastlogintime) latest = role;
        if (latest != null)
            foreach (OneServerData server in servers)
                if (server.svrid == latest.svrid) return server;
        return servers[0];
    }

    void BuildRows(IList<OneServerData> servers) {
        foreach (SceneObject row in rows) Destroy(row);
        rows.Clear();
        Transform list = transform.Find("List");
        Transform template = list.Find("RowTemplate");
        for (int i = 0; i < servers.Count; i++) {
            OneServerData server = servers[i];
            SceneObject row = (SceneObject)Instantiate(template.gameObject, list);
            row.name = "Server " + server.svrid;
            row.SetActive(true);
            ((RectTransform)row.transform).anchoredPosition = new Vector2(0, -i * RowPitch);
            row.transform.Find("Name").GetComponent<Text>().text = server.svrname;
            row.transform.Find("Address").GetComponent<Text>().text = server.ip + ":" + server.port;
            Text state = row.transform.Find("State").GetComponent<Text>();
            state.text = StateText(server.state);
            state.color = StateColor(server.state);
            row.GetComponent<Button>().onClick.AddListener(() => {
                Choose(server);
                Enter();
            });
            rows.Add(row);
        }
    }

    static string StateText(int state) {
        switch (state) {
        case 0: return LanguageMgr.Get("txtServerClosed");
        case 1: return LanguageMgr.Get("txtServerOpen");
        case 2: return LanguageMgr.Get("txtServerBusy");
        default: return state.ToString();
        }
    }

    static Color StateColor(int state) {
        switch (state) {
        case 0: return new Color(0.62f, 0.66f, 0.70f, 1);
        case 2: return new Color(0.95f, 0.64f, 0.29f, 1);
        default: return new Color(0.49f, 0.77f, 0.42f, 1);
        }
    }

    void Choose(OneServerData server) {
        chosen = server;
        current.text = string.Format(LanguageMgr.Get("txtCurrentServer"), server.svrname);
        for (int i = 0; i < rows.Count; i++)
            rows[i].GetComponent<Image>().color =
                rows[i].name == "Server " + server.svrid ? new Color(0.23f, 0.36f, 0.46f, 1) : new Color(0.16f, 0.23f, 0.28f, 1);
        // The user record takes the account's role on that server, when it has one there.
        UserInfo user = GameManager.Instance.UserInfo;
        user.serverID = server.svrid;
        user.name = ConfigData.acount;
        user.uid = 0;
        user.lv = 0;
        AcountData account = LaunchManager.Instance.acountData;
        if (account != null && account.data != null)
            foreach (AcountRegData role in account.data)
                if (role.svrid == server.svrid) {
                    user.uid = role.uid;
                    user.lv = role.lv;
                    user.name = role.name;
                }
    }

    void Enter() {
        if (chosen == null) return;
        NetworkManager network = GameManager.Instance.NetworkManager;
        if (network.Busy) return;
        result.text = string.Format(LanguageMgr.Get("txtConnecting"), chosen.ip + ":" + chosen.port);
        network.Enter(chosen, ConfigData.acount);
    }

    void Finished(bool ok, string why) {
        string address = GameManager.Instance.NetworkManager.Address;
        if (ok) {
            result.text = string.Format(LanguageMgr.Get("txtPacketExchanged"), address);
        } else {
            result.text = why;
            HotShowBox.Show(LanguageMgr.Get("warnTitle"), why + "\n" + address, null);
        }
        // With --battle the run goes on into the battle, and --quit waits for its result; otherwise the player
        // chooses a battle from the mode list.
        if (ok && GameOptions.FightsBattle) SampleBattle.Begin();
        else if (GameOptions.Quit) Application.Quit();
        else if (ok) SampleModesList.Show();
    }
}
