// The demo's game code: the assembly that the client hosts, compiled against Garrison.Contract.dll.
namespace DemoGame {

// Writes how long the scene has run into a text, once a frame. The scene stores the text to write to and the
// format, so both can change without a new build of this assembly.
public class ScriptClock : Behaviour {
    public Text label;
    public string format = "C# {0:F1} s";

    int frames;

    void Start() {
        if (label == null) Debug.LogWarning("ScriptClock on " + gameObject.name + " has no label to write to");
    }

    void Update() {
        frames++;
        if (label != null) label.text = string.Format(format, Time.time, frames);
    }
}

}
