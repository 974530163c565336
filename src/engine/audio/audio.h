#pragma once
// Audio: the sound output device.
//
// Sources keep their own state on the clock and only mirror it to the device, so everything behaves the same
// without one: headless runs open none, and a device that cannot be opened gives one warning and silence.

#include <cstdint>

namespace garrison {

class Audio {
public:
    // Opens the device; true when it is open. After a failure it does not try again until Close.
    static bool Open();
    // Opens the device on first use unless the engine runs headless.
    static bool OpenIfWanted();
    static void Close();
    static bool IsOpen();
    // Mixer channels sounding now, one-shots included: for tests and statistics.
    static int SoundingChannels();
    // Bumped at every opening, so samples decoded for an earlier device are not played on a later one.
    static uint64_t DeviceGeneration();
};

} // namespace garrison
