/*
 * Builds small WAV and Ogg files in memory, decodes them into clips and plays these on sources in
 * a world whose frames are stepped by hand. The fixture opens the audio device for each test and
 * closes it after the world is gone. Times are checked by counting frames, so no test waits for
 * real sound to pass. Further tests close the device, to show that sources keep their timing
 * without one and that a clip decoded earlier can be heard later.
 */
#include "world_fixture.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/platform/resources.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// Frames of the fast loop are exactly 1/45 s: 9 frames make 0.2 s.

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    // Low byte first, as both RIFF and Ogg store their numbers: 0x1234 becomes 34 12.
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}
void PutText(std::vector<uint8_t>& b, const char* text) {
    // Stops before the terminating zero, which has no place in a file's four-letter tags.
    for (; *text != 0; ++text)
        b.push_back(static_cast<uint8_t>(*text));
}

// A 16-bit mono WAV file of a quiet tone, `seconds` long.
std::vector<uint8_t> Wav(float seconds, uint32_t rate = 22050) {
    // Rounded to the nearest frame, so a float product just below a whole number does not lose
    // one; 0.5 s at 22050 gives 11025 frames.
    auto frames = static_cast<uint32_t>(std::lround(seconds * static_cast<float>(rate)));
    std::vector<uint8_t> b;
    PutText(b, "RIFF");
    // The size counts what follows this field: 36 bytes of headers and two per frame, so 22086 for
    // 11025 frames.
    Put32(b, 36 + frames * 2);
    PutText(b, "WAVEfmt ");
    Put32(b, 16);
    Put16(b, 1); // PCM
    Put16(b, 1); // mono
    Put32(b, rate);
    // Bytes per second, at two bytes for each mono frame.
    Put32(b, rate * 2);
    Put16(b, 2);
    Put16(b, 16);
    PutText(b, "data");
    Put32(b, frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        Put16(b, static_cast<uint16_t>(static_cast<int16_t>(1000 * std::sin(static_cast<float>(i) * 0.1f))));
    return b;
}

// One Ogg page: the fixed header (checksum left 0, which the length reader does not need), one segment.
void OggPage(std::vector<uint8_t>& b, uint8_t type, uint64_t granule, uint32_t serial, uint32_t sequence,
             const std::vector<uint8_t>& body) {
    PutText(b, "OggS");
    b.push_back(0);
    // Bit flags of the page: 2 marks the first page of a stream, 4 the last, 0 one in between.
    b.push_back(type);
    Put32(b, static_cast<uint32_t>(granule));
    Put32(b, static_cast<uint32_t>(granule >> 32));
    Put32(b, serial);
    Put32(b, sequence);
    Put32(b, 0);
    b.push_back(1);
    // One segment has a single length byte, and 255 would mean that the packet goes on, so a body
    // must stay shorter than that. The longest here has 30 bytes.
    b.push_back(static_cast<uint8_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
}

// The pages an Ogg Vorbis file's length is read from: the identification header and a last page.
std::vector<uint8_t> OggVorbisHeaders(uint32_t rate, uint8_t channels, uint64_t samples) {
    std::vector<uint8_t> id;
    PutText(id, "\x01vorbis");
    Put32(id, 0);
    id.push_back(channels);
    Put32(id, rate);
    for (int i = 0; i < 3; ++i)
        Put32(id, 0);   // bit rates
    id.push_back(0xB8); // block sizes
    id.push_back(1);    // framing
    std::vector<uint8_t> b;
    OggPage(b, 2, 0, 7, 0, id);
    // A page halfway through, which a reader stopping too early would take for the end: 0.75 s
    // instead of 1.5 s for 66150 samples at 44100.
    OggPage(b, 0, samples / 2, 7, 1, {0});
    OggPage(b, 0, 999999, 8, 0, {0}); // another stream's page does not count
    // The last page of stream 7 carries the total number of samples, from which the length
    // follows.
    OggPage(b, 4, samples, 7, 2, {0});
    return b;
}

class AudioTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Frames(1); // the loop's first frame ever has no length
        Time::Reset();
        // The final 0 keeps a value that is already set.
        setenv("SDL_AUDIODRIVER", "dummy", 0); // a silent device, unless the environment names another
        ASSERT_TRUE(Audio::Open());
    }
    void TearDown() override {
        // The world goes first, so its sources are torn down while the device is still open.
        WorldTest::TearDown();
        Audio::Close();
    }

    static std::shared_ptr<AudioClip> Clip(float seconds, const char* name = "tone") {
        std::vector<uint8_t> bytes = Wav(seconds);
        return AudioClip::Decode(bytes, name);
    }

    // A source on a new object, its fields set before it is enabled, as a template sets them.
    static Handle<AudioSource> Source(std::shared_ptr<AudioClip> clip, bool loop, bool playOnAwake = true) {
        Handle<SceneObject> o = SceneObject::Create("sound");
        // Without the hold, adding the component could enable it before it has a clip, and
        // playOnAwake would find nothing to play.
        World::Get().HoldActivation();
        Handle<AudioSource> s = o->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->loop = loop;
        s->playOnAwake = playOnAwake;
        World::Get().ReleaseActivation();
        return s;
    }
};

TEST_F(AudioTest, ClipLengthComesFromTheFile) {
    struct Row {
        std::vector<uint8_t> bytes;
        float length;
        int frequency, channels;
    };
    const Row rows[] = {
        {Wav(0.5f), 0.5f, 22050, 1},
        {Wav(1.25f, 8000), 1.25f, 8000, 1},
        {OggVorbisHeaders(44100, 2, 66150), 1.5f, 44100, 2},
    };
    for (const Row& row : rows) {
        auto clip = AudioClip::Decode(row.bytes, "c");
        EXPECT_NEAR(clip->length(), row.length, 1e-4f);
        EXPECT_EQ(clip->frequency(), row.frequency);
        EXPECT_EQ(clip->channels(), row.channels);
    }
}

TEST_F(AudioTest, DamagedOrForeignBytesAreRefused) {
    std::vector<uint8_t> truncated = Wav(0.5f);
    // A WAV header here takes 44 bytes, so the cut falls inside the format chunk.
    truncated.resize(30);
    std::vector<uint8_t> notVorbis;
    // A well-formed Ogg page, but its packet opens with the mark of another codec.
    OggPage(notVorbis, 2, 0, 1, 0, {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<uint8_t> pageRunsOff = OggVorbisHeaders(44100, 2, 100);
    // The first page is 28 bytes of header and 30 of body, so 40 bytes end in the middle of the
    // body.
    pageRunsOff.resize(40);
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    for (const auto& bytes : {truncated, notVorbis, pageRunsOff, text, std::vector<uint8_t>{}})
        EXPECT_THROW(AudioClip::Decode(bytes, "bad"), AudioError);
}

TEST_F(AudioTest, ResourcesDecodeSoundFilesAsClipsNamedForTheFile) {
    std::vector<uint8_t> bytes = Wav(0.2f);
    // The requested type selects the decoding to a clip; the name keeps neither folder nor
    // extension.
    Value v = Resources::Decode(bytes, "AudioPrefabs/BattleAudio/Battle_bg.wav", &TypeOf<std::shared_ptr<AudioClip>>());
    auto clip = FromValue<std::shared_ptr<AudioClip>>(v);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "Battle_bg");
    std::vector<uint8_t> junk = {1, 2, 3};
    // Where AudioClip::Decode throws, Resources gives a null value.
    EXPECT_TRUE(Resources::Decode(junk, "broken.ogg", &TypeOf<std::shared_ptr<AudioClip>>()).IsNull());
}

TEST_F(AudioTest, PlaysOnEnableAndStopsWithItsObject) {
    Handle<AudioSource> s = Source(Clip(2), false);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(Audio::SoundingChannels(), 1);
    Frames(9);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);

    s->sceneObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Audio::SoundingChannels(), 0);
    s->sceneObject().SetActive(true); // a pooled object handed out again starts over
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);

    Handle<AudioSource> quiet = Source(Clip(2), false, false);
    EXPECT_FALSE(quiet->isPlaying());
    // Still the one channel of the first source.
    EXPECT_EQ(Audio::SoundingChannels(), 1);

    DestroyImmediate(&s->sceneObject());
    EXPECT_EQ(Audio::SoundingChannels(), 0);
    // Frames after the destruction show that the loop carries on without the source.
    Frames(2);
}

TEST_F(AudioTest, OnceStopsAfterItsLengthAndLoopWrapsOnTheUnscaledClock) {
    Handle<AudioSource> once = Source(Clip(0.4f), false);
    Handle<AudioSource> looped = Source(Clip(0.4f), true);
    Time::SetTimeScale(0); // sound does not follow the game's time scale
    // The clip lasts 18 frames. The checks fall at 17 and 19, clear of rounding at the exact end.
    Frames(17);
    EXPECT_TRUE(once->isPlaying());
    Frames(2);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->time(), 0.0f);
    Frames(26); // 1 s in all
    EXPECT_TRUE(looped->isPlaying());
    // 45 frames are 1 s, which is two rounds of 0.4 s and 0.2 s into the third.
    EXPECT_NEAR(looped->time(), 0.2f, 1e-3f);
    EXPECT_EQ(Audio::SoundingChannels(), 1);
}

TEST_F(AudioTest, PauseHoldsTheClockAndPlayStartsOver) {
    Handle<AudioSource> s = Source(Clip(1), false);
    Frames(9);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // Two seconds, longer than the whole clip, so a clock that ran on during the pause would show.
    Frames(90);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    Frames(9);
    EXPECT_NEAR(s->time(), 0.4f, 1e-4f);
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    // One frame more than the clip's 45, counted from the restart.
    Frames(46);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsPlayBesideTheClipAndEndWithStop) {
    Handle<AudioSource> s = Source(Clip(2), false, false);
    s->PlayOneShot(Clip(0.2f), 0.5f);
    s->PlayOneShot(Clip(0.6f));
    // One-shots have their own count and do not make the source itself playing.
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotCount(), 2);
    EXPECT_EQ(Audio::SoundingChannels(), 2);
    // About 0.22 s: the short sound is over, the one of 0.6 s is not.
    Frames(10);
    EXPECT_EQ(s->oneShotCount(), 1);
    s->Play();
    // Stop ends both the clip just started and the one-shot still sounding.
    s->Stop();
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_EQ(Audio::SoundingChannels(), 0);

    s->sceneObject().SetActive(false);
    s->PlayOneShot(Clip(0.2f)); // an inactive source stays silent
    EXPECT_EQ(s->oneShotCount(), 0);
}

TEST_F(AudioTest, VolumeAndMuteReachTheMixerWithoutStoppingTheClock) {
    Handle<AudioSource> s = Source(Clip(1), true);
    EXPECT_EQ(s->channelVolume(), 128);
    s->volume = 0.5f;
    // A changed field reaches the channel with the next frame; half of the full 128 is 64.
    Frames(1);
    EXPECT_EQ(s->channelVolume(), 64);
    s->mute = true;
    Frames(1);
    EXPECT_EQ(s->channelVolume(), 0);
    EXPECT_TRUE(s->isPlaying());
    s->mute = false;
    s->volume = 7; // out of range: clamped
    Frames(1);
    EXPECT_EQ(s->channelVolume(), 128);
}

TEST_F(AudioTest, MissingDeviceWarnsOnceAndKeepsTheSameStateMachine) {
    Audio::Close();
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied, because the pointer from getenv may no longer be valid once setenv has run.
    std::string saved = previous != nullptr ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    int warnings = Log::Count(Log::Level::Warning);
    EXPECT_FALSE(Audio::Open());
    EXPECT_FALSE(Audio::Open());
    EXPECT_EQ(Log::Count(Log::Level::Warning), warnings + 1);

    Handle<AudioSource> s = Source(Clip(0.4f), false);
    EXPECT_TRUE(s->isPlaying());
    // There is no channel, hence -1, yet the source plays and ends on time.
    EXPECT_EQ(s->channelVolume(), -1);
    s->PlayOneShot(Clip(0.2f));
    EXPECT_EQ(s->oneShotCount(), 1);
    Frames(19);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_EQ(Log::Count(Log::Level::Warning), warnings + 1);

    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    // Closed first, so that the next Open tries again with the restored driver.
    Audio::Close();
    EXPECT_TRUE(Audio::Open());
}

TEST_F(AudioTest, ClipDecodedWithoutADeviceSoundsOnceOneOpens) {
    Audio::Close();
    // Decoded while the device is closed; the same clip object must be heard once one is open.
    auto clip = Clip(1);
    ASSERT_TRUE(Audio::Open());
    Handle<AudioSource> s = Source(clip, false);
    EXPECT_EQ(Audio::SoundingChannels(), 1);
    EXPECT_EQ(s->channelVolume(), 128);
}

} // namespace
} // namespace garrison::testing
