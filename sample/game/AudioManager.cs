// The sample plays no music of its own; the audio manager only keeps the volume it was told about.
public class AudioManager {
    public float backgroundVolume = 1;
    public bool playingBackground;

    public void ChangeBGVolume() {
        backgroundVolume = Config.BJSoundVolume;
    }

    public void StopPlayBackgroundMusic() {
        playingBackground = false;
    }
}
