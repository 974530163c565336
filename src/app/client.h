#pragma once
// Client: the program from start-up to exit status. It wires the engine in a fixed order (the log, the content
// root, drawing, input, sound, the first scene, the frame loop) and, once the loop ends, writes the screenshot
// and the statistics that were asked for.

#include "app/field_overrides.h"
#include "app/frame_stats.h"
#include "app/options.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace garrison {

class Client {
public:
    explicit Client(ClientOptions options);

    // Starts, runs the frame loop and shuts down. Returns the exit status (see ExitStatus).
    int Run();

    // Battle frame times; the battle code's "battle playing" callback sets its flag.
    FrameStats& frameStats() { return frameStats_; }

private:
    int CheckOptions();
    bool OpenDataFolder();
    bool ApplyPlatformSettings();
    bool StartEngine();
    bool LoadFirstScene();
    void CopyShippedHotFilesFirst(const std::string& scene);
    void InstallFrameHooks();
    int Finish(int quitStatus);
    // A fatal start-up problem: logged (as a message box line when headless) and told on standard error.
    void Fail(const std::string& text);

    ClientOptions options_;
    std::unique_ptr<FieldOverrides> overrides_;
    FrameStats frameStats_;
    int frames_ = 0;
};

// The scene a content folder starts with: the "firstScene" of <content>/settings.json, or else the first
// Scenes/NAME.scene.json by name. Empty when there is none; `error` then says why.
std::string FirstSceneOf(const std::filesystem::path& content, std::string& error);

// The --seed rule for battles: each call (a battle starting) seeds the rules' generator with `seed` plus the
// number of calls before it, so that the k-th battle of a run plays as the first battle of a run seeded seed + k.
std::function<void()> BattleReseeding(int32_t seed);

} // namespace garrison
