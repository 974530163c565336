// The list of battle modes: after the server has answered (and after each battle started from it), the screen's
// canvas shows one row a mode, made from the row template of the list template "BattleUI/ModeList"; a click on a
// row starts a battle of that mode. --battle TYPE goes past the list straight into its battle.
using System;
using System.Collections.Generic;
using BattleSystemMachine;

public class SampleModesList : Behaviour {
    const string TemplatePath = "BattleUI/ModeList";
    const int Columns = 2;
    const float RowWidth = 300, RowHeight = 44, Gap = 8;

    static SampleModesList shown;
    static string lastResult = "";

    // Shows the list on the current screen's canvas, with the last battle's result under it.
    public static void Show() {
        if (shown != null) return;
        SceneObject canvas = SceneObject.Find("Canvas");
        object template = HotResources.Load(TemplatePath);
        if (canvas == null || template == null) {
            Debug.LogError("sample: no canvas or no template " + TemplatePath + " for the mode list");
            return;
        }
        // On the login screen the list takes the server selection's place.
        LogInPanelMgr panels = canvas.GetComponent<LogInPanelMgr>();
        if (panels != null) {
            foreach (string panel in new[] { "SelectAreaPanel", "ChangeAreaPanel", "EnterGameButton", "btnNotice" })
                panels.SetActive(panel, false);
            if (panels.loginNoticePanel != null) panels.loginNoticePanel.SetActive(false);
        }
        SceneObject list = (SceneObject)Instantiate(template, canvas.transform);
        list.name = "ModeList";
        shown = list.AddComponent<SampleModesList>();
        shown.Build();
        Console.WriteLine("sample: mode list with " + SampleModes.Types.Length + " modes");
    }

    // The result line of the last battle, shown under the list when it comes back.
    public static void Remember(string result) {
        lastResult = result;
    }

    void Build() {
        Transform rows = transform.Find("Rows");
        Transform template = rows.Find("RowTemplate");
        int perColumn = (SampleModes.Types.Length + Columns - 1) / Columns;
        for (int i = 0; i < SampleModes.Types.Length; i++) {
            int type = SampleModes.Types[i];
            SceneObject row = (SceneObject)Instantiate(template.gameObject, rows);
            row.name = "Mode " + type;
            row.SetActive(true);
            ((RectTransform)row.transform).anchoredPosition =
                new Vector2((i / perColumn) * (RowWidth + Gap), -(i % perColumn) * (RowHeight + Gap));
            row.transform.Find("Name").GetComponent<Text>().text = SampleModes.Name(type);
            row.transform.Find("Type").GetComponent<Text>().text = string.Format(LanguageMgr.Get("txtModeType"), type);
            row.GetComponent<Button>().onClick.AddListener(() => Choose(type));
        }
        transform.Find("Title").GetComponent<Text>().text = LanguageMgr.Get("txtModeList");
        transform.Find("Result").GetComponent<Text>().text = lastResult;
    }

    void Choose(int type) {
        Console.WriteLine("sample: mode chosen: " + type + " (" + SampleModes.Name(type) + ")");
        shown = null;
        Destroy(gameObject);
        SampleBattle.Begin(type);
    }

    void OnDestroy() {
        if (shown == this) shown = null;
    }
}
