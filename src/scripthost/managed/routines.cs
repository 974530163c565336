// What a routine written as a C# iterator may yield, besides null (go on next frame), another iterator (run
// it to its end first) and the handle of a started routine (wait until it ends).
using System;

// Goes on after the given time of scaled game time; with a time scale of 0 it does not go on.
public sealed class WaitSeconds {
    public readonly float seconds;
    public WaitSeconds(float seconds) { this.seconds = seconds; }
}

// Goes on after the given real (unscaled) time.
public sealed class WaitRealSeconds {
    public readonly float seconds;
    public WaitRealSeconds(float seconds) { this.seconds = seconds; }
}

// Goes on after this frame has been drawn.
public sealed class EndOfFrame {
}

// Goes on at the first frame in which keepWaiting is false; asked once a frame.
public abstract class Waitable {
    public abstract bool keepWaiting { get; }
}
