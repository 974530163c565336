// The user record: who is logged in and, once a server is chosen, the role there. The channels write the
// password after a login; the battle screens read resId and name.
public class UserInfo {
    public string password { get; set; }
    public int lv { get; set; }
    public int uid { get; set; }
    public string name { get; set; }
    public int serverID { get; set; }
    public int CreateTime { get; set; }
    public bool isNewGuider { get; set; }
    public int resId { get; set; }

    public UserInfo() {
        password = "";
        name = "";
    }
}
