// The login panel's behaviour: the typed account (and password) go to the channel manager, which logs in
// through the configured channel. The register panel does the same for a new account. With the game option
// --login NAME the panel logs in as NAME the first time it is shown, as if NAME had been typed.
public class LoginPanel : Behaviour {
    InputField account;
    InputField password;
    Text status;
    static bool autoLoginDone;
    bool autoLoginPending;

    void Awake() {
        account = transform.Find("Account").GetComponent<InputField>();
        password = transform.Find("Password").GetComponent<InputField>();
        password.contentType = InputField.ContentType.Password;
        transform.Find("BtnLogin").GetComponent<Button>().onClick.AddListener(Submit);
        transform.Find("BtnRegister").GetComponent<Button>().onClick.AddListener(OpenRegister);
        LogInPanelMgr panels = LogInPanelMgr.mInstance;
        if (panels != null) status = panels.hotUpdataInfo;

        Transform register = panels != null && panels.registerPanel != null ? panels.registerPanel.transform : null;
        if (register != null) {
            InputField newAccount = register.Find("Account").GetComponent<InputField>();
            InputField newPassword = register.Find("Password").GetComponent<InputField>();
            newPassword.contentType = InputField.ContentType.Password;
            register.Find("BtnConfirm").GetComponent<Button>().onClick.AddListener(() => {
                if (!Valid(newAccount.text)) return;
                panels.SetActive("RegisterPanel", false);
                ChannelManager.Instance.RegisterUser(newAccount.text.Trim(), newPassword.text);
            });
            register.Find("BtnBack").GetComponent<Button>().onClick.AddListener(() => {
                panels.SetActive("RegisterPanel", false);
                panels.SetActive("LogInPanel", true);
            });
        }
    }

    void OnEnable() {
        // The start-up's last status ("initialising") is over once the panel asks for an account.
        if (status != null) status.text = "";
        if (!autoLoginDone && GameOptions.Login != null) autoLoginPending = true;
    }

    // The option's login waits for the frame after the panel was shown, so that the channel has finished
    // showing it before it is hidden again.
    void Update() {
        if (!autoLoginPending) return;
        autoLoginPending = false;
        autoLoginDone = true;
        account.text = GameOptions.Login;
        Submit();
    }

    void Submit() {
        if (!Valid(account.text)) return;
        ChannelManager.Instance.Login(account.text.Trim(), password.text);
    }

    void OpenRegister() {
        LogInPanelMgr panels = LogInPanelMgr.mInstance;
        if (panels == null) return;
        if (status != null) status.text = "";
        panels.SetActive("LogInPanel", false);
        panels.SetActive("RegisterPanel", true);
    }

    bool Valid(string typed) {
        if (typed != null && typed.Trim().Length > 0) return true;
        if (status != null) status.text = LanguageMgr.Get("txtEnterAccount");
        return false;
    }
}
