/*
 * Checks how the battle's audio cache borrows sound objects from the shared pool and gives them
 * back. The fixture writes small AudioSource templates; the tests play them by name and judge the
 * outcome by how many instances are free or out. A timed sound is also entered in the open scene's
 * poolListObj while it plays, so either its time, an early stop or the closing scene can end the
 * loan. Background music is tracked by the cache itself instead. The recurring rule is that
 * whichever end comes first must cancel the others, because a pooled instance may already belong
 * to a new user.
 */
#include "cache_fixture.h"

#include "battle/core/battle_audio_cache.h"
#include "common/config.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/transform.h"

namespace garrison::testing {
namespace {

// A tenth of a second of silence as a WAV file: 8 kHz, mono, 8 bits.
std::shared_ptr<AudioClip> Tone() {
    const uint32_t samples = 800;
    std::vector<uint8_t> wav;
    // Copies exactly four characters, hence the trailing space in "fmt ".
    auto text = [&](const char* s) { wav.insert(wav.end(), s, s + 4); };
    // WAV numbers are little-endian; shifting writes them low byte first whatever the host's byte
    // order.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus 800 samples. The second 8000 is the byte rate, equal to
    // the sample rate at one byte per sample.
    text("RIFF"), u32(36 + samples), text("WAVE"), text("fmt "), u32(16), u16(1), u16(1), u32(8000), u32(8000);
    u16(1), u16(8), text("data"), u32(samples);
    // 8-bit WAV samples are unsigned, so silence is the midpoint 128, not 0.
    wav.insert(wav.end(), samples, 128);
    return AudioClip::Decode(wav, "tone");
}

class BattleAudio : public CacheTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the manager used below is the base fixture's.
        CacheTest::SetUp();
        const std::string sound = R"({"components": [{"type": "AudioSource", "playOnAwake": false, "volume": 0.5}]})";
        WriteTemplate("AudioPrefabs/BattleAudio/Battle_bg", sound);
        WriteTemplate("AudioPrefabs/BattleAudio/beginFight", sound);
        WriteTemplate("AudioPrefabs/SkillAudio/17", sound);
        WriteTemplate("AudioPrefabs/AtkAudio/gun", sound);
        audio = manager->BattleAudioCache();
    }
    static std::vector<std::shared_ptr<AudioSoundProperty>> Sounds() {
        return {std::make_shared<AudioSoundProperty>("Battle_bg", "AudioPrefabs/BattleAudio"),
                std::make_shared<AudioSoundProperty>("Audio_17", "AudioPrefabs/SkillAudio"),
                std::make_shared<AudioSoundProperty>("17", "AudioPrefabs/SkillAudio")};
    }
    // Counts the pool's lent objects by name, each match adding 1, so that music can be told apart
    // from other sounds that are out.
    static int OutNamed(const std::string& name) {
        int out = 0;
        for (const auto& [id, of] : Pool().dicAffiliation) out += of == name;
        return out;
    }
    Handle<BattleAudioCache> audio;
};

TEST_F(BattleAudio, PreloadWarmsEverySoundOneAFrame) {
    RoutineHandle run = audio->StartRoutine(audio->CacheAudioPrefabs({}, 0, 0, Sounds()));
    // Three entries take three frames although only two have a template: a missing one is passed
    // over without ending the routine.
    EXPECT_EQ(FramesUntil([&] { return run->finished; }), 3);
    EXPECT_EQ(Limit("Battle_bg"), 5);
    EXPECT_EQ(Free("Battle_bg"), 1);
    EXPECT_FALSE(Pool().ExsitPrefab("Audio_17")); // no template of that name
    EXPECT_EQ(Free("17"), 1);
    EXPECT_EQ(Out(), 0);
}

TEST_F(BattleAudio, WithEffectsOffNothingIsWarmedOrPlayedButTheMusicPlays) {
    Config::SetEffectSoundVolume(0);
    // With a scene open, the silence below can only come from the volume, not from the lack of a
    // scene.
    OpenScene();
    RoutineHandle run = audio->StartRoutine(audio->CacheAudioPrefabs({}, 0, 0, Sounds()));
    // The routine ends inside StartRoutine, before any frame has run.
    EXPECT_TRUE(run->finished);
    EXPECT_TRUE(Pool().dicPoolData.empty());

    audio->PlaySoundEffect("beginFight", 5);
    audio->PlaySkillSound("17", 1);
    audio->PlayAtkSound("gun", 2);
    EXPECT_EQ(Out(), 0);
    EXPECT_TRUE(audio->PlayBackgroundMusic("Battle_bg"));
}

TEST_F(BattleAudio, OneMusicAtATimeLoopingAtTheMusicVolume) {
    Config::SetBJSoundVolume(0.25f);
    Handle<Transform> first = audio->PlayBackgroundMusic("Battle_bg");
    Handle<Transform> second = audio->PlayBackgroundMusic("Battle_bg");
    ASSERT_TRUE(second);
    // The second call gives the first instance back, so a restart does not leave two tracks out.
    EXPECT_EQ(OutNamed("Battle_bg"), 1);
    EXPECT_EQ(audio->BackgroundMusic(), second);
    Handle<AudioSource> source = second->sceneObject().GetComponent<AudioSource>();
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume, 0.25f);

    // The template names no clip, so one is set here to give SetIsPlay something to pause and
    // resume.
    source->clip = Tone();
    source->Play();
    audio->SetIsPlay(false);
    EXPECT_TRUE(source->isPaused());
    EXPECT_FALSE(audio->IsPlay());
    audio->SetIsPlay(true);
    EXPECT_FALSE(source->isPaused());
    EXPECT_TRUE(audio->IsPlay());

    // Music off: nothing starts and the current music stays.
    Config::SetBJSoundVolume(0);
    EXPECT_FALSE(audio->PlayBackgroundMusic("Battle_bg"));
    EXPECT_EQ(audio->BackgroundMusic(), second);
    EXPECT_EQ(OutNamed("Battle_bg"), 1);

    audio->StopPlayBackgroundMusic();
    EXPECT_FALSE(audio->BackgroundMusic());
    EXPECT_EQ(Out(), 0);
}

TEST_F(BattleAudio, MusicStoppedAsASoundIsNeitherDestroyedNorCutFromItsNextUser) {
    Handle<Transform> music = audio->PlayBackgroundMusic("Battle_bg");
    ASSERT_TRUE(music);
    audio->StopAudio(music); // the scene's stop sound
    audio->StopAudio(music); // and once more
    // The second stop must not free the instance again: listed twice, it could be handed to two
    // callers.
    EXPECT_EQ(Free("Battle_bg"), 1);

    // The same instance goes to the next caller; a later music switch must leave it alone.
    Handle<Transform> effect = audio->PlayAudio("Battle_bg");
    ASSERT_EQ(effect, music);
    // StopAudio must also have made the cache forget its current music. Otherwise this switch
    // would return the instance that the effect is now using.
    Handle<Transform> next = audio->PlayBackgroundMusic("Battle_bg");
    ASSERT_TRUE(next);
    EXPECT_NE(next, effect);
    EXPECT_TRUE(effect && effect->sceneObject().activeSelf());
    EXPECT_EQ(OutNamed("Battle_bg"), 2);
}

TEST_F(BattleAudio, TimedSoundsAreLentToTheSceneForTheirTime) {
    OpenScene();
    audio->PlaySoundEffect("beginFight", 0.5f);
    audio->PlayAtkSound("gun", 1.0f);
    audio->PlaySkillSound("17", 1.0f);
    EXPECT_EQ(scene->poolListObj()->size(), 3u);
    EXPECT_EQ(Limit("beginFight"), 10);
    EXPECT_EQ(Limit("gun"), 50);
    EXPECT_EQ(Limit("17"), 50);

    // The 0.5 s sound is due by now and the two 1 s sounds are not; 20 more frames bring the total
    // to about 1.1 s and end those too.
    Frames(30); // about 0.67 s
    EXPECT_EQ(Free("beginFight"), 1);
    EXPECT_EQ(Out(), 2);
    Frames(20);
    EXPECT_EQ(Out(), 0);
    EXPECT_TRUE(scene->poolListObj()->empty());
}

TEST_F(BattleAudio, SoundsWithoutANameOrSceneAreNotPlayed) {
    OpenScene();
    // Both an empty name and "0" stand for no skill sound.
    for (const char* name : {"", "0"}) audio->PlaySkillSound(name, 1);
    audio->PlayAtkSound("", 2);
    audio->PlayAtkSound("missing", 2);
    EXPECT_EQ(Out(), 0);
    EXPECT_TRUE(scene->poolListObj()->empty());

    manager->battleScene = nullptr;
    audio->PlaySoundEffect("beginFight", 5);
    audio->PlaySkillSound("17", 1);
    EXPECT_EQ(Out(), 0); // nothing left out of the pool with no scene to bring it back
}

TEST_F(BattleAudio, ASoundTheClosedSceneTookIsNotHandedBackAgain) {
    OpenScene();
    for (const char* name : {"beginFight", "gun", "17"}) {
        SCOPED_TRACE(name);
        const std::string sound = name;
        // Each kind of sound has its own play method, so each one's timed return is tried against
        // a closed scene.
        if (sound == "beginFight") audio->PlaySoundEffect(sound, 0.5f);
        else if (sound == "gun") audio->PlayAtkSound(sound, 0.5f);
        else audio->PlaySkillSound(sound, 0.5f);
        ASSERT_EQ(scene->poolListObj()->size(), 1u);
        Handle<SceneObject> lent = scene->poolListObj()->front();
        CloseSceneObjects();
        // Runs past the 0.5 s, so the sound's return would come due after its object was
        // destroyed. A dead object must not enter the free list.
        Frames(30);
        EXPECT_FALSE(lent);
        EXPECT_EQ(Free(sound), 0);
        EXPECT_EQ(Out(), 0); // the pool forgot the destroyed one
        Handle<SceneObject> next = Pool().CreateGameObject(sound, false);
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->activeSelf());
        // Out() counts every name, so this instance must not stay out into the next round.
        Pool().DestoryObj(next, false);
    }
}

TEST_F(BattleAudio, ASoundStoppedBeforeItsTimeIsNeitherCutFromItsNextUserNorDestroyedWithTheScene) {
    OpenScene();
    audio->PlaySoundEffect("beginFight", 0.5f);
    ASSERT_EQ(scene->poolListObj()->size(), 1u);
    Handle<SceneObject> first = scene->poolListObj()->front();
    audio->StopAudio(HandleOf(&first->transform()));
    EXPECT_TRUE(scene->poolListObj()->empty());

    // The same instance plays again, for longer than the first time.
    audio->PlaySoundEffect("beginFight", 2.0f);
    ASSERT_EQ(scene->poolListObj()->size(), 1u);
    ASSERT_EQ(scene->poolListObj()->front(), first);
    // Past the first play's 0.5 s but short of the second's 2 s: the stopped play's timer must not
    // end the new one on the same instance.
    Frames(40); // about 0.9 s
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(scene->poolListObj()->size(), 1u);

    audio->StopAudio(HandleOf(&first->transform()));
    // Stopping took the sound off the scene's list, so closing the scene no longer destroys it and
    // it stays free for reuse.
    CloseSceneObjects();
    EXPECT_TRUE(first);
    EXPECT_EQ(Free("beginFight"), 1);
}

} // namespace
} // namespace garrison::testing
