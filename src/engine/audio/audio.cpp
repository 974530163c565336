/*
 * Opens and closes the SDL_mixer output and reports its state from one shared record. A failed
 * Open is remembered, so later attempts return at once until Close clears the mark. Each
 * successful open raises the generation, which Close leaves unchanged.
 */
#include "engine/audio/audio.h"

#include "engine/engine.h"
#include "engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace garrison {

namespace {

// The output format asked of the device; the mixer converts every clip to it.
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkFrames = 1024;
// Mixer channels: the sounds that can be heard at once.
constexpr int kMixerChannels = 32;

struct Device {
    bool open = false;
    bool failed = false;
    uint64_t generation = 0;
};

// Never deleted, so the record stays valid while static objects are destroyed at exit.
Device& D() {
    static Device* device = new Device();
    return *device;
}

bool Fail(const char* what) {
    Log::Warning("no sound device ({}: {}); sounds run silent", what, SDL_GetError());
    D().failed = true;
    return false;
}

} // namespace

bool Audio::Open() {
    Device& d = D();
    if (d.open) return true;
    if (d.failed) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail("audio");
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkFrames) != 0) {
        // Undoes the subsystem start above, so a failed open leaves no audio subsystem reference
        // behind.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Fail("mixer");
    }
    Mix_AllocateChannels(kMixerChannels);
    d.open = true;
    ++d.generation;
    return true;
}

bool Audio::OpenIfWanted() {
    // Tested first, so a device already open counts even in a headless run.
    if (D().open) return true;
    if (Engine::options().headless) return false;
    return Open();
}

void Audio::Close() {
    Device& d = D();
    // Cleared before the open test, so Close also allows a new attempt after a failure.
    d.failed = false;
    if (!d.open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.open = false;
}

bool Audio::IsOpen() {
    return D().open;
}
int Audio::SoundingChannels() {
    return D().open ? Mix_Playing(-1) : 0;
}
uint64_t Audio::DeviceGeneration() {
    return D().generation;
}

} // namespace garrison
