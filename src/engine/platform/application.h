#pragma once
// Application: what the game knows of the program it runs in: the platform kind, folders, version, network
// reachability, frame rate and quitting.
//
// The platform kind, the editor flag and the reachability are settings chosen by the client's configuration
// (defaults LinuxPlayer, false, ReachableViaLocalAreaNetwork), so one build can play the part of any device.

#include <string>

namespace garrison {

enum class RuntimePlatform {
    LinuxPlayer,
    LinuxEditor,
    WindowsPlayer,
    WindowsEditor,
    OSXPlayer,
    OSXEditor,
    Android,
    IPhonePlayer,
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    static RuntimePlatform platform();
    static bool isEditor();
    static bool isMobilePlatform(); // Android or IPhonePlayer
    static NetworkReachability internetReachability();

    // The frame rate the loop aims for (Time::targetFrameRate).
    static int targetFrameRate();
    static void SetTargetFrameRate(int rate);
    // Kept for the game; a desktop client always runs in the background.
    static bool runInBackground;

    // The writable data folder (the client's --data).
    static const std::string& persistentDataPath();
    // <content>/StreamingAssets and <content>: the read-only folders shipped with the application.
    static std::string streamingAssetsPath();
    static std::string dataPath();
    static const std::string& version();
    // The application's package name.
    static const std::string& identifier();
    static const std::string& productName();

    // Ends the run after the current frame (exit status 0).
    static void Quit();
    // The same with the given exit status: a start-up that cannot go on ends with kStartUpFailed.
    static constexpr int kStartUpFailed = 1;
    static void Quit(int exitStatus);

    // Settings, applied by the client at start-up.
    static void SetPlatform(RuntimePlatform platform);
    static void SetEditor(bool editor);
    static void SetInternetReachability(NetworkReachability reachability);
    static void SetPersistentDataPath(std::string path);
    static void SetVersion(std::string version);
    static void SetIdentifier(std::string identifier);
    static void SetProductName(std::string name);

    // Back to the defaults: for tests.
    static void Reset();
};

} // namespace garrison
