// Sprite sequences and sprite assignment by icon name, over a loader that knows a fixed set of sprite names.

#include "world_fixture.h"

#include "common/ui/sprite_frames.h"
#include "common/ui/ui_helper.h"
#include "common/ui/ui_sprite_animation.h"
#include "engine/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace garrison::testing {
namespace {

// Checks how sprite sequences are gathered from numbered names, how the two animation components
// step through them, and how an icon name is put on an image. The loader is a global hook: the
// fixture replaces it with one that finds only the names in known and notes each request in tried,
// misses included. Tests fill known before a component or function loads, because sequences are
// collected at that moment. Playback checks count frames, with the interval set to exactly one
// frame's time.
class SpriteFrames : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Kept so that TearDown can put it back. The replacement captures this fixture and must
        // not stay installed after it is gone.
        saved = sprite_frames::loader();
        sprite_frames::loader() = [this](const std::string& name) -> std::shared_ptr<Sprite> {
            tried.push_back(name);
            if (!known.contains(name)) return nullptr;
            // A new sprite is made for each request, so the tests compare sprites by name rather
            // than by pointer.
            auto sprite = Sprite::Create(std::make_shared<Texture2D>(4, 4));
            sprite->name = name;
            return sprite;
        };
    }
    void TearDown() override {
        sprite_frames::loader() = saved;
        WorldTest::TearDown();
    }
    static std::vector<std::string> Names(const std::vector<std::shared_ptr<Sprite>>& frames) {
        std::vector<std::string> out;
        for (const auto& f : frames)
            out.push_back(f->name);
        return out;
    }
    Handle<Image> ImageShowing(const std::string& first) {
        Handle<SceneObject> o = SceneObject::Create("fx", nullptr, true);
        Handle<Image> image = o->AddComponent<Image>();
        // The first name has to be in known already, or the image starts without a sprite. The
        // list of requests is cleared afterwards so that it holds only what the test itself
        // causes.
        image->sprite = sprite_frames::loader()(first);
        tried.clear();
        return image;
    }

    sprite_frames::Loader saved;
    std::set<std::string> known;
    std::vector<std::string> tried;
};

// The number takes the place of as many trailing characters as it has digits, so 9 gives run9 and
// 10 gives ru10. The count is passed by reference and grows by the starting number: 10 becomes 13,
// and numbers 3 to 12 give ten frames. Calling again with the same variable makes it 16, and 3 to
// 15 give thirteen.
TEST_F(SpriteFrames, ByNameNumbersAfterTheLastCharacterAndGrowsCount) {
    known = {"run3", "run4", "run5", "run6", "run7", "run8", "run9", "ru10", "ru11", "ru12", "ru13", "ru14", "ru15"};
    int count = 10;
    auto frames = sprite_frames::ByName("run3", false, count);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(Names(frames), (std::vector<std::string>{"run3", "run4", "run5", "run6", "run7", "run8", "run9", "ru10",
                                                       "ru11", "ru12"}));
    frames = sprite_frames::ByName("run3", false, count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(frames.size(), 13u);
    EXPECT_EQ(tried.back(), "ru15");
}

TEST_F(SpriteFrames, MissingFirstFrameIsSkippedByNameButEndsByPath) {
    known = {"fire1", "fire2", "fire4", "fx_1", "fx_2"};
    int count = 10;
    // Missing fire0 is passed over, but the gap at fire3 ends the sequence, so fire4 is never
    // reached.
    EXPECT_EQ(Names(sprite_frames::ByName("fire0", true, count)), (std::vector<std::string>{"fire1", "fire2"}));
    std::vector<std::shared_ptr<Sprite>> frames;
    // The result is true although nothing was found: it tells whether the path has the expected
    // form, not whether frames exist.
    ASSERT_TRUE(sprite_frames::ByPath("fx_0", true, 10, frames));
    EXPECT_TRUE(frames.empty());
}

TEST_F(SpriteFrames, ByPathStartsAtItsNumberAndDropsTheUnderscoreAboveNine) {
    known = {"fx_8", "fx_9", "fx10", "fx11", "fx12"};
    std::vector<std::shared_ptr<Sprite>> frames;
    // Here the count is the number of frames, not an end number: four from 8 on are 8, 9, 10 and
    // 11, and fx12 is left out although it exists.
    ASSERT_TRUE(sprite_frames::ByPath("fx_8", false, 4, frames));
    EXPECT_EQ(Names(frames), (std::vector<std::string>{"fx_8", "fx_9", "fx10", "fx11"}));
    frames.clear();
    ASSERT_TRUE(sprite_frames::ByPath("fx_", false, 3, frames)); // nothing after '_': from 0
    EXPECT_EQ(tried.back(), "fx_0");
    // A placeholder entry, so that clearing the list on failure would be noticed. A path without
    // an underscore must return false and leave the list alone.
    frames.push_back(nullptr);
    EXPECT_FALSE(sprite_frames::ByPath("nounderscore", false, 3, frames));
    EXPECT_EQ(frames.size(), 1u); // untouched
}

TEST_F(SpriteFrames, ForwardPlaybackStepsStrictlyAfterTheIntervalAndStopsAtTheEnd) {
    known = {"a0", "a1", "a2"};
    Handle<Image> image = ImageShowing("a0");
    Handle<UiSpriteAnimation> anim = image->sceneObject().AddComponent<UiSpriteAnimation>();
    anim->FPS = 45; // the interval equals one fast-mode frame time
    anim->AutoPlay = false;
    // The frames are there before any frame has run: they are collected when the component is
    // added, from the name of the sprite the image shows.
    EXPECT_EQ(anim->FrameCount(), 3);
    Frames(1);
    EXPECT_FALSE(anim->isPlaying());
    anim->Play();
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_EQ(image->sprite->name, "a0");
    Frames(1);
    EXPECT_EQ(image->sprite->name, "a0"); // one frame time is not more than the interval
    Frames(1);
    EXPECT_EQ(image->sprite->name, "a1");
    // At two frames a step this is far more than the sequence needs. Without Loop the playback
    // ends by itself and the last sprite stays on screen.
    Frames(20);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(image->sprite->name, "a2");
}

TEST_F(SpriteFrames, TurningRoundAfterTheEndShowsTheEndFrameAgain) {
    known = {"e0", "e1", "e2"};
    Handle<Image> image = ImageShowing("e0");
    Handle<UiSpriteAnimation> anim = image->sceneObject().AddComponent<UiSpriteAnimation>();
    anim->FPS = 45;
    Frames(20); // auto-played forward to its end
    ASSERT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->currentFrame(), 3); // the index stays past the end
    // Stepping back from index 3 lands on 2, so the end frame is shown again before e1 and e0. The
    // fourth step leaves the range below 0, which stops playback with e0 still showing.
    anim->PlayReverse();
    std::vector<std::string> shown;
    for (int step = 0; step < 4; ++step) {
        Frames(2); // a step needs more than one fast-mode frame time at 45 FPS
        shown.push_back(image->sprite->name);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"e2", "e1", "e0", "e0"}));
    EXPECT_FALSE(anim->isPlaying());
}

// Going back from index 0 wraps to 2, the last frame. The first frame run shows no change, because
// its time only equals the interval.
TEST_F(SpriteFrames, LoopingBackwardWrapsToTheLastFrame) {
    known = {"b0", "b1", "b2"};
    Handle<Image> image = ImageShowing("b0");
    Handle<UiSpriteAnimation> anim = image->sceneObject().AddComponent<UiSpriteAnimation>();
    anim->AutoPlay = false;
    anim->Loop = true;
    anim->FPS = 45;
    Frames(1);
    EXPECT_FALSE(anim->isPlaying());
    anim->PlayReverse();
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        shown.push_back(image->sprite->name);
    }
    // A step needs more than 1/45 s, so every second frame steps.
    EXPECT_EQ(shown, (std::vector<std::string>{"b0", "b2", "b2", "b1", "b1", "b0", "b0", "b2"}));
    // Stop also goes back to the first frame and shows it: the image held b2 just before.
    anim->Stop();
    EXPECT_EQ(image->sprite->name, "b0");
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(SpriteFrames, DisablingMarksPlayingAndEnablingRewindsTheIndexOnly) {
    known = {"c0", "c1", "c2"};
    Handle<Image> image = ImageShowing("c0");
    Handle<UiSpriteAnimation> anim = image->sceneObject().AddComponent<UiSpriteAnimation>();
    anim->AutoPlay = false;
    anim->FPS = 45;
    Frames(1);
    anim->Play();
    Frames(2);
    ASSERT_EQ(image->sprite->name, "c1");
    // Paused before disabling, so the playing state seen afterwards comes from the disabling
    // itself.
    anim->Pause();
    anim->SetEnabled(false);
    EXPECT_TRUE(anim->isPlaying());
    anim->SetEnabled(true);
    // Enabling resets the index without touching the image, so index 0 and sprite c1 disagree for
    // a while. The next step goes from 0 to 1 and shows c1 again, not c2.
    EXPECT_EQ(anim->currentFrame(), 0);
    EXPECT_EQ(image->sprite->name, "c1"); // nothing shown until the next step
    Frames(2);
    EXPECT_EQ(image->sprite->name, "c1"); // the step from index 0
}

TEST_F(SpriteFrames, ByPathFormKeepsItsIndexAndRewinds) {
    known = {"fx_0", "fx_1", "fx_2"};
    Handle<SceneObject> o = SceneObject::Create("fx", nullptr, true);
    Handle<Image> image = o->AddComponent<Image>();
    // Switched off while the path and speed are set, since the component loads its frames when it
    // wakes.
    o->SetActive(false);
    Handle<UiSpriteAnimationByPath> anim = o->AddComponent<UiSpriteAnimationByPath>();
    anim->SpritePath = "fx_0.prefab";
    anim->FPS = 45;
    o->SetActive(true);
    EXPECT_EQ(anim->FrameCount(), 3);
    // The extension is cut off before the name reaches the loader.
    EXPECT_EQ(tried.front(), "fx_0");
    EXPECT_FALSE(image->sprite); // playing starts without showing anything
    // The second frame makes the step to index 1; the third only gathers time again.
    Frames(3);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_EQ(image->sprite->name, "fx_1");
    anim->Rewind();
    EXPECT_EQ(image->sprite->name, "fx_0");

    int errors = Log::Count(Log::Level::Error);
    // A name without an underscore is refused with one logged error, and the three frames loaded
    // before remain in use.
    anim->ChangeSpriteAnimation("plain");
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1);
    EXPECT_EQ(anim->FrameCount(), 3);
}

TEST_F(SpriteFrames, AnimationWithoutFramesOrImageDoesNothing) {
    Handle<SceneObject> o = SceneObject::Create("empty", nullptr, true);
    Handle<UiSpriteAnimation> anim = o->AddComponent<UiSpriteAnimation>();
    anim->ChangeSpriteAnimation("none0");
    Frames(10);
    EXPECT_EQ(anim->FrameCount(), 0);
    // Stop and Play would each show the first frame, so with an empty sequence they must not index
    // into it.
    anim->Stop();
    anim->Play();
    known = {"d0", "d1"};
    anim->ChangeSpriteAnimation("d0"); // frames but no image: steps without showing
    Frames(10);
    EXPECT_EQ(anim->FrameCount(), 2);
}

// The object's active state follows the outcome: a found sprite switches it on, a missing one
// switches it off and also clears the sprite. The image itself is returned.
TEST_F(SpriteFrames, SetUISpriteActivatesExactlyWhenFound) {
    known = {"icon_sword"};
    Handle<Image> image = ImageShowing("icon_sword");
    image->sceneObject().SetActive(false);
    EXPECT_EQ(UiHelper::SetUISprite(image, "icon_sword"), image);
    EXPECT_TRUE(image->sceneObject().activeSelf());
    EXPECT_EQ(image->sprite->name, "icon_sword");

    UiHelper::SetUISprite(image, "icon_missing");
    EXPECT_FALSE(image->sceneObject().activeSelf());
    EXPECT_FALSE(image->sprite);

    // Switched on again so that the inactive state checked next is the work of this call and not
    // left over from the one before.
    image->sceneObject().SetActive(true);
    tried.clear();
    UiHelper::SetUISprite(image, "");
    EXPECT_FALSE(image->sceneObject().activeSelf());
    EXPECT_TRUE(tried.empty());

    int errors = Log::Count(Log::Level::Error);
    // Without an image there is nothing to set: the call logs one error and returns an empty
    // handle.
    EXPECT_FALSE(UiHelper::SetUISprite(nullptr, "icon_sword"));
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1);
}

} // namespace
} // namespace garrison::testing
