// The country-skill buttons under real pointer input through the interface's event system, the hero energy bar
// and its skill, and the skill-release popup over a hero.

#include "battle/skills/hero_energy_skill_item.h"
#include "battle/skills/hero_skill_free_ui.h"
#include "battle/skills/hero_skill_manager.h"
#include "battle/skills/skill_area.h"
#include "battle/skills/skill_control.h"
#include "battle/skills/skill_cursor.h"
#include "battle/units/arm_controls.h"
#include "common/language_mgr.h"
#include "common/resources/hot_data_context.h"
#include "counting_areas.h"
#include "engine/content.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/time.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "skill_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace garrison {
namespace {

// Areas 906 and 907 are registered for the two counting classes in SetUp; a job picks one through
// its area argument, which decides whether a release is counted as done or as having found no
// point.
constexpr int kCountedArea = 906;
constexpr int kNoPointArea = 907;
// Passed as a job's area to get a button that is dragged instead of pressed; the fixture registers
// no class for it.
constexpr int kHandAimed = 3;
using testing::CountingArea;
using testing::NoPointArea;

// The battle interface on an 800 x 600 overlay canvas "Canvas" that takes pointer hits: "BattleUI/CountrySkill"
// with four buttons in a row along the bottom, templates of our own for the drag cursor and the popup effect, and
// both sides' schedulers.
class SkillButtonTest : public testing::SkillTest {
protected:
    // The base fixture comes up first. Process-wide state is then saved and replaced, the
    // templates are written, and the scene is built last, so that whatever loads a template later
    // finds it under the temporary root.
    void SetUp() override {
        SkillTest::SetUp();
        // The counters are static and outlive a test, so each SetUp has to zero them or releases
        // from an earlier case would be counted.
        CountingArea::releases = NoPointArea::misses = 0;
        testing::RegisterArea<CountingArea>(kCountedArea);
        testing::RegisterArea<NoPointArea>(kNoPointArea);
        // Both globals are kept here and put back in TearDown; other tests in the same process
        // rely on their own values.
        previousRoot_ = Content::Root();
        hotUpdate_ = HotDataContext::IsHotUpdate;
        HotDataContext::IsHotUpdate = false;
        // The directory name is the same for each test in this process, so leftovers are cleared
        // before new templates are written. A directory that does not exist is no error for
        // remove_all.
        std::filesystem::remove_all(Root());
        // The child named "icon" matters: the drag case expects the dragged item to sit on it and
        // not on the template's root.
        Asset("SkillPrefabs/Skill_Cursor", R"({"name": "Skill_Cursor", "components": [{"type": "RectTransform"}],
            "children": [{"name": "icon", "components": [{"type": "RectTransform"}]}]})");
        Asset(HeroSkillFreeUI::kEffectTemplate, R"({"name": "SkillFreeEffect", "components": []})");
        Content::SetRoot(Root());
        // Cleared after the root has changed, so that nothing cached from the previous root is
        // served in place of the templates just written.
        Resources::Clear();

        // The screen size fixes the canvas at 800 x 600, which lets the cases give pointer
        // positions directly in pixels.
        Screen::SetSize(800, 600);
        canvas = SceneObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
        battleUi = Stretched("BattleUI", canvas->transform());
        Handle<SceneObject> bar = Stretched("CountrySkill", battleUi->transform());
        for (int i = 0; i < 4; ++i) {
            // Buttons are 80 wide with 40 between them: button 0 covers x 100 to 180 and y 40 to
            // 120, so its centre is (140, 80), and button 3 starts at x 460.
            Handle<SceneObject> object = Element(std::to_string(i), bar->transform(), {100.0f + 120 * i, 40}, {80, 80});
            Handle<HeroSkillManager> button = object->AddComponent<HeroSkillManager>();
            button->icon = Element("icon", object->transform(), {0, 0}, {80, 80})->AddComponent<Image>();
            // The cover lets presses through, so that the button's own cooldown test is what is tried.
            button->mask = Element("mask", object->transform(), {0, 0}, {80, 80})->AddComponent<Image>();
            button->mask->raycastTarget = false;
            button->lvLimmit = Element("lock", object->transform(), {0, 0}, {80, 80});
            Handle<Text> text = Element("text", button->lvLimmit->transform(), {0, 0}, {80, 80})->AddComponent<Text>();
            // The lock's text lets presses through as well, so a press on a locked button reaches
            // the button itself and its own level test has to refuse it.
            text->raycastTarget = false;
            button->lvLimmit->SetActive(false);
        }
        NewSchedulers();
    }
    // Undoes SetUp in full, including the language table that one case fills, because a case may
    // also call TearDown and SetUp itself to get a fresh scene halfway.
    void TearDown() override {
        LanguageMgr::dicLanguage.clear();
        LanguageMgr::isLoad = false;
        Resources::Clear();
        Content::SetRoot(previousRoot_);
        HotDataContext::IsHotUpdate = hotUpdate_;
        std::filesystem::remove_all(Root());
        SkillTest::TearDown();
    }

    // The process id keeps test processes that run side by side from deleting each other's
    // templates.
    static std::filesystem::path Root() {
        return std::filesystem::temp_directory_path() / ("garrison_skill_buttons_" + std::to_string(::getpid()));
    }
    // The path may hold folders: "SkillPrefabs/Skill_Cursor" ends up as
    // Resources/HotUpdate/SkillPrefabs/Skill_Cursor.template.json under the root. The stream is a
    // temporary, so the file is closed and complete when this returns.
    static void Asset(const std::string& path, const std::string& json) {
        std::filesystem::path file = Root() / "Resources" / "HotUpdate" / (path + ".template.json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
    }
    static Handle<SceneObject> Stretched(const char* name, Transform& parent) {
        Handle<SceneObject> o = SceneObject::Create(name, &parent, true);
        auto& rt = static_cast<RectTransform&>(o->transform());
        // Anchors in opposite corners with a size delta of zero make the rectangle equal to its
        // parent's, so positions below it still count from the canvas's lower left.
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({1, 1});
        rt.SetSizeDelta({0, 0});
        return o;
    }
    // An element with its lower left corner at `position` from its parent's lower left.
    static Handle<SceneObject> Element(const std::string& name, Transform& parent, Vector2 position, Vector2 size) {
        Handle<SceneObject> o = SceneObject::Create(name, &parent, true);
        auto& rt = static_cast<RectTransform&>(o->transform());
        // With both anchors in one point the size delta is the full size, and with the pivot at
        // zero the anchored position is that of the lower left corner; a centred pivot would shift
        // each element by half its size.
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return o;
    }

    // Hides the base fixture's Job to give the area a default, so a case counts releases unless it
    // asks for another area.
    static SkillRecord Job(int id, int open, float aloneCD, int area = kCountedArea) {
        return SkillTest::Job(id, open, aloneCD, area);
    }
    // Returned by reference because cases write a marker value into it as well as reading it.
    static Vector3& DropPoint() { return BattleSystemManager::Instance().battleSystemData->mousePosition; }
    // The icon's centre is used because the pointer has to hit the button's picture. The index
    // follows the order of the control's list, which is that of the bar.
    Vector2 IconCentre(const SkillControl& control, int button) const {
        return CentreOf(control.skillList[static_cast<size_t>(button)]->icon->sceneObject());
    }
    // Gives an empty handle when no cursor is on screen, which is how the cases check that a drag
    // has cleaned up after itself.
    Handle<SceneObject> CursorInstance() const {
        Transform* found = battleUi->transform().Find("Skill_Cursor");
        return found ? found->sceneObjectHandle() : Handle<SceneObject>();
    }

    Handle<SceneObject> canvas;
    Handle<SceneObject> battleUi;
    std::filesystem::path previousRoot_;
    bool hotUpdate_ = false;
};

// Follows one skill with a 3 second cooldown through refused press, ready state, accepted press
// and refused press again. The scheduler has to be started, as it is what runs the cooldown down.
TEST_F(SkillButtonTest, APressReleasesTheSkillOnlyOnceItsCooldownIsOver) {
    auto control = std::make_shared<SkillControl>();
    control->InitJobSkill(Side({Job(11, 1, 3)}), nullptr);
    Player().Start();
    SkillDataRef skill = Player().otherListSkill->front();
    const Vector2 at = IconCentre(*control, 0);

    Click(at);
    EXPECT_EQ(CountingArea::releases, 0) << "pressed while the cooldown runs";
    EXPECT_TRUE(control->skillList[0]->mask->sceneObject().activeSelf());

    // A little over the 3 seconds, so that rounding over many small ticks cannot leave a rest of
    // cooldown.
    Seconds(3.1f);
    EXPECT_FALSE(control->skillList[0]->mask->sceneObject().activeSelf());
    EXPECT_EQ(CountingArea::releases, 0) << "manual mode: a ready skill waits for its button";
    Click(at);
    EXPECT_EQ(CountingArea::releases, 1);
    EXPECT_GT(skill->curPrivateCD, 2.9f); // a release that counts restarts the cooldown
    // Pressed again at once, with nearly 3 seconds of the new cooldown left, so the count has to
    // stay at 1.
    Click(at);
    EXPECT_EQ(CountingArea::releases, 1);
    // The cover follows the cooldown on the scheduler's ticks, so some time has to pass before it
    // shows again.
    Seconds(0.1f);
    EXPECT_TRUE(control->skillList[0]->mask->sceneObject().activeSelf());

    // The game's plot releases through the control itself, which does not wait.
    control->ReleaseSkill(skill);
    EXPECT_EQ(CountingArea::releases, 2);
}

TEST_F(SkillButtonTest, ALockedButtonShowsItsOpeningLevelAndIgnoresPresses) {
    LanguageMgr::isLoad = true;
    LanguageMgr::dicLanguage["OpenSkill"] = "Opens at level {0}";
    auto control = std::make_shared<SkillControl>();
    // Opening level 15 is above the player's level 1, which locks the button; the same 15 replaces
    // the {0} in the text.
    control->InitJobSkill(Side({Job(11, 15, 0.5f)}), nullptr); // the player is level 1 without the game
    Player().Start();
    Handle<HeroSkillManager> button = control->skillList[0];
    EXPECT_TRUE(button->sceneObject().activeSelf());
    ASSERT_TRUE(button->lvLimmit->activeSelf());
    EXPECT_EQ(button->lvLimmit->GetComponentInChildren<Text>()->text, "Opens at level 15");
    // A locked skill is kept out of the scheduler altogether, not merely hidden behind its button.
    EXPECT_TRUE(Player().otherListSkill->empty());

    // One second is past the 0.5 second cooldown, so only the lock can be what holds the skill
    // back.
    Seconds(1);
    Click(IconCentre(*control, 0));
    // Called directly, past the event system, to show that the handler itself refuses and not just
    // the pointer path.
    button->SkillOnClick();
    EXPECT_EQ(CountingArea::releases, 0);
}

TEST_F(SkillButtonTest, AHandAimedSkillIsDroppedWhereThePointerLetGoWithACursorFollowingTheDrag) {
    std::vector<Vector3> releasedAt;
    // The slot data is built by hand and the scheduler is not started, so the cooldown stays at
    // whatever the case writes into it.
    auto data = std::make_shared<SkillCDData>();
    data->IsOpen = true;
    data->skillData = std::make_shared<SkillData>();
    data->skillData->skillProperty = Job(41, 1, 4, kHandAimed);
    data->skillData->IsPlayer = true;
    auto control = std::make_shared<SkillControl>();
    // The callback reads the drop point at the moment of release, which is what proves that it was
    // stored first; reading it after Release would not show the order.
    control->SetJobSkill(0, data, [&](SkillDataRef) { releasedAt.push_back(DropPoint()); });
    Handle<HeroSkillManager> button = control->skillList[0];
    const Vector2 from = CentreOf(button->icon->sceneObject());

    Click(from);
    EXPECT_TRUE(releasedAt.empty()) << "a hand-aimed button has no press";

    // The drag is begun by real movement: from (140, 80) the pointer goes up to y 160, well clear
    // of the icon, whose upper edge is at y 120.
    Press(from);
    MoveTo(from + Vector2{0, 40});
    MoveTo(from + Vector2{0, 80});
    ASSERT_TRUE(button->mDraggedItem);
    Handle<SceneObject> instance = CursorInstance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(button->mDraggedItem->transform().parent(), &instance->transform()); // on the template's "icon"
    EXPECT_EQ(button->mDraggedItem->sceneObject().name, "icon");
    MoveTo({400, 300});
    EXPECT_EQ(button->mDraggedItem->transform().position(), Vector3(400, 300, 0)); // overlay: pixels
    // A marker that no pointer position on the screen can produce, so the value seen in the
    // callback must come from this drop.
    DropPoint() = {-1, -1, -1};
    Release({400, 300});
    ASSERT_EQ(releasedAt.size(), 1u);
    EXPECT_EQ(releasedAt[0], Vector3(400, 300, 0)) << "the drop point is stored before the release";
    EXPECT_FALSE(button->mDraggedItem);
    // The dragged item is let go at once, but the cursor object itself is destroyed with the
    // frame, so its handle is tested only after one has passed.
    Frames(1);
    EXPECT_FALSE(instance);

    // During the cooldown a drag shows the cursor but its drop releases nothing and leaves the drop point.
    data->skillData->curPrivateCD = 2;
    DropPoint() = {-1, -1, -1};
    Press(from);
    MoveTo(from + Vector2{0, 40});
    MoveTo(from + Vector2{0, 80});
    EXPECT_TRUE(button->mDraggedItem);
    // Dropped at another place than the first time, so a drop point stored by mistake would show
    // against the marker.
    Release({500, 200});
    Frames(1);
    EXPECT_EQ(releasedAt.size(), 1u);
    EXPECT_EQ(DropPoint(), Vector3(-1, -1, -1));
    EXPECT_FALSE(CursorInstance());

    // A drop without a drag begun releases nothing.
    data->skillData->curPrivateCD = 0;
    // The cooldown is back at zero and the handler is called directly, so the missing dragged item
    // is the only thing left to stop the release.
    button->OnDropEndEvent(button->icon->sceneObjectHandle());
    EXPECT_EQ(releasedAt.size(), 1u);
}

TEST_F(SkillButtonTest, ASkillWithoutCooldownShowsReadyAndWaitsForItsButtonOnEitherSide) {
    auto control = std::make_shared<SkillControl>();
    control->InitJobSkill(Side({Job(11, 1, 0)}), Side({Job(21, 1, 0)}));
    Player().Start();
    Enemy().Start();
    // Both sides share one release counter, so the zero below covers the enemy's skill too, though
    // it has no button to wait for.
    Seconds(1); // twenty ticks
    EXPECT_EQ(CountingArea::releases, 0) << "released on every tick";
    Handle<HeroSkillManager> button = control->skillList[0];
    EXPECT_FALSE(button->mask->sceneObject().activeSelf());
    // With a cooldown of zero, remaining time over full time would be 0 / 0, so this value needs
    // its own branch in the button.
    EXPECT_EQ(button->mask->fillAmount(), 0) << "not a NaN fill";
    Click(IconCentre(*control, 0));
    // Two presses in a row both count, since a restarted cooldown of zero is over at once.
    Click(IconCentre(*control, 0));
    EXPECT_EQ(CountingArea::releases, 2);
}

TEST_F(SkillButtonTest, SkillsBeyondTheButtonsAreRegisteredAndTickWithoutAButton) {
    auto control = std::make_shared<SkillControl>();
    std::vector<SkillRecord> jobs;
    for (int i = 0; i < 6; ++i)
        jobs.push_back(Job(11 + i, 1, 1));
    control->InitJobSkill(Side(jobs), nullptr);
    ASSERT_EQ(Player().otherListSkill->size(), 6u);
    // The scheduler's IDs count from 0 in the order of the jobs, so the last of six has 5; this is
    // not the job's own Id, which is 16 here.
    EXPECT_EQ(Player().otherListSkill->back()->ID, 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(control->skillList[static_cast<size_t>(i)]->skillData->skillData->skillProperty->Id, 11 + i);
    Player().Start();
    Seconds(1.2f); // ready, shown on the four buttons, and nothing indexes past them
    for (const Handle<HeroSkillManager>& button : control->skillList)
        EXPECT_FALSE(button->mask->sceneObject().activeSelf());
}

// A hero with the energy part of its HP bar and a skill-release popup.
class EnergyTest : public SkillButtonTest {
protected:
    // Parts are created before the components that look them up: the item and the popup are each
    // added last, when their named children already stand.
    void SetUp() override {
        SkillButtonTest::SetUp();
        Handle<SceneObject> unit = SceneObject::Create("Hero");
        hero = unit->AddComponent<BuBingHeroControl>();
        auto record = std::make_shared<PersonProperty>();
        record->AcotrType = ActorType::Hero;
        record->IsPlayer = true;
        record->HeroProperty = std::make_shared<HeroProperty>();
        record->SoliderProperty = std::make_shared<SoliderProperty>();
        record->BuffProperty = std::make_shared<BuffProperty>();
        hero->HeroInfo = record;
        hero->heroskillfreeUI = Popup(unit->transform());

        Handle<SceneObject> bar = SceneObject::Create("PlayerHeroHUD", &canvas->transform(), true);
        Handle<SceneObject> skillBar = SceneObject::Create("SkillBar", &bar->transform(), true);
        value = SceneObject::Create("Value", &skillBar->transform(), true)->AddComponent<Image>();
        // Starts away from zero so that the case on the item's parts can tell that the item
        // emptied the bar itself.
        value->SetFillAmount(0.7f);
        SceneObject::Create("Mask", &bar->transform(), true)->AddComponent<Image>();
        SceneObject::Create("Text_Hp", &bar->transform(), true)->AddComponent<Text>();
        item = bar->AddComponent<HeroEnergySkillItem>();
        // The item does not get its hero from the scene here; without this it would have no role
        // to read side, energy or silence from.
        item->heroRole = hero;
    }
    // A popup with its content, name and icon under `parent`.
    static Handle<HeroSkillFreeUI> Popup(Transform& parent) {
        Handle<SceneObject> popup = SceneObject::Create("SkillFree", &parent);
        Handle<SceneObject> content = SceneObject::Create("Content", &popup->transform());
        SceneObject::Create("Name", &content->transform())->AddComponent<TextMesh>();
        SceneObject::Create("Icon", &content->transform())->AddComponent<SpriteRenderer>();
        return popup->AddComponent<HeroSkillFreeUI>();
    }
    bool PopupShown() const { return hero->heroskillfreeUI->content->activeSelf(); }
    float Energy() const { return hero->HeroInfo->HeroProperty->SkillPointCount; }

    Handle<BuBingHeroControl> hero;
    Handle<HeroEnergySkillItem> item;
    Handle<Image> value;
};

TEST_F(EnergyTest, TheItemFindsItsPartsAndRegistersWithTheHerosSide) {
    EXPECT_EQ(item->SkillBar, value);
    EXPECT_EQ(value->fillAmount(), 0) << "the bar starts empty";
    EXPECT_TRUE(item->heroMask);
    EXPECT_TRUE(item->text_Hp);
    // A missing skill is answered with an empty handle and leaves the scheduler untouched.
    EXPECT_FALSE(item->InitHeroEnergySkill(nullptr));
    EXPECT_TRUE(Player().otherListSkill->empty());

    // The side is read from the hero's record when the skill is registered, so changing it
    // beforehand is enough to move the skill to the enemy's scheduler.
    hero->HeroInfo->IsPlayer = false;
    EXPECT_EQ(item->InitHeroEnergySkill(Job(31, 1, 1)), item);
    EXPECT_EQ(Enemy().otherListSkill->size(), 1u);
    EXPECT_EQ(item->energySkillData, Enemy().otherListSkill->front());
    EXPECT_TRUE(Player().otherListSkill->empty());

    // Fill is held to at most 1, so surplus energy shows as a full bar.
    item->UpdateEnergySkillBar(1.4f);
    EXPECT_EQ(value->fillAmount(), 1);
    item->UpdateEnergySkillBar(0.25f);
    EXPECT_EQ(value->fillAmount(), 0.25f);
}

// Three conditions have to meet: a full bar, a finished cooldown and no silence. Each stage leaves
// just one of them open. No button is pressed; the scheduler's ticks set off the release by
// themselves.
TEST_F(EnergyTest, AFullBarWaitsForTheCooldownAndTheEndOfASilence) {
    hero->HeroInfo->HeroProperty->SkillPointCount = 100;
    item->InitHeroEnergySkill(Job(31, 1, 1));
    item->UpdateEnergySkillBar(1);
    Player().Start();
    Seconds(0.6f);
    EXPECT_EQ(CountingArea::releases, 0) << "the private cooldown still runs";
    EXPECT_FALSE(PopupShown());
    // Brings the total to 1.1 seconds, just past the 1 second cooldown; about 0.1 second of the
    // new one can have run by then, hence the bound of 0.8 below.
    Seconds(0.5f);
    EXPECT_EQ(CountingArea::releases, 1);
    EXPECT_EQ(value->fillAmount(), 0);
    EXPECT_EQ(Energy(), 0);
    EXPECT_TRUE(PopupShown());
    EXPECT_GT(item->energySkillData->curPrivateCD, 0.8f) << "a release that counts restarts the cooldown";

    item->UpdateEnergySkillBar(1);
    hero->HeroInfo->BuffProperty->DontSkill = true;
    // Longer than what is left of the cooldown, so the silence alone is holding the skill back.
    Seconds(1.5f);
    EXPECT_EQ(CountingArea::releases, 1) << "silenced";
    EXPECT_EQ(value->fillAmount(), 1) << "a silenced hero keeps its bar";
    hero->HeroInfo->BuffProperty->DontSkill = false;
    // Just over one tick of 0.05 second: the waiting skill goes off on the first tick after the
    // silence ends.
    Seconds(0.06f);
    EXPECT_EQ(CountingArea::releases, 2);
}

TEST_F(EnergyTest, TheEnergyIsSpentWhetherOrNotTheSkillFindsSomethingToActOn) {
    struct Case {
        int area;
        bool restartsCooldown;
    };
    // One hero serves both rounds, so the scheduler, the energy and the popup are reset by hand;
    // otherwise the popup shown in the first round would pass the check in the second.
    for (Case c : {Case{kCountedArea, true}, Case{kNoPointArea, false}}) {
        SCOPED_TRACE(c.area);
        Player().Clears();
        hero->HeroInfo->HeroProperty->SkillPointCount = 100;
        hero->heroskillfreeUI->content->SetActive(false);
        item->InitHeroEnergySkill(Job(31, 1, 2, c.area));
        item->energySkillData->curPrivateCD = 0;
        item->UpdateEnergySkillBar(1);
        ASSERT_TRUE(item->IsActiveSkill());
        // Released directly with the scheduler stopped, so the cooldown checked below is exactly
        // what the release left: the full 2 seconds if the area found something, else the 0 set
        // above.
        item->ReleaseSkill();
        EXPECT_EQ(value->fillAmount(), 0);
        EXPECT_EQ(Energy(), 0);
        EXPECT_TRUE(PopupShown());
        EXPECT_EQ(item->energySkillData->curPrivateCD, c.restartsCooldown ? 2 : 0);
    }
}

TEST_F(EnergyTest, TheSkillLeavesTheSchedulerOnceTheHeroOrTheBarIsGone) {
    enum class Gone { HeroDied, HeroDestroyed, BarDestroyed };
    for (Gone gone : {Gone::HeroDied, Gone::HeroDestroyed, Gone::BarDestroyed}) {
        SCOPED_TRACE(static_cast<int>(gone));
        // Each round needs a whole scene, as the one before has lost its hero or bar. The first
        // TearDown pairs with the framework's SetUp, and the last SetUp with its TearDown.
        TearDown();
        SetUp();
        // Cooldown of one tick and a full bar: with hero and bar in place this would release well
        // within the 0.2 second below.
        item->InitHeroEnergySkill(Job(31, 1, 0.05f));
        item->UpdateEnergySkillBar(1);
        switch (gone) {
        case Gone::HeroDied:
            hero->isDied = true;
            break;
        case Gone::HeroDestroyed:
            Destroy(&hero->sceneObject());
            break;
        case Gone::BarDestroyed:
            Destroy(&item->sceneObject());
            break;
        }
        // Destruction takes effect with the frame, so one passes before the scheduler first ticks
        // and has to notice the loss.
        Frames(1);
        Player().Start();
        Seconds(0.2f);
        EXPECT_TRUE(Player().otherListSkill->empty());
        EXPECT_EQ(CountingArea::releases, 0);
    }
}

TEST_F(EnergyTest, AHeroBarGetsTheFirstPassiveDamageSkillOutsideTeamBattles) {
    *hero->HeroInfo->HeroProperty->HeroPassiveDamageSkillList = {Job(31, 1, 1), Job(32, 1, 1)};
    // Emptied so that the hero found below can only have been set by the binding.
    item->heroRole = nullptr;
    EXPECT_EQ(HeroEnergySkillItem::BindHeroBar(item->sceneObject(), hero), item);
    EXPECT_EQ(item->heroRole, RoleHandle(hero));
    ASSERT_EQ(Player().otherListSkill->size(), 1u);
    EXPECT_EQ(item->energySkillData->skillProperty->Id, 31);

    // The first binding's entry and data are removed, so anything found after the second would be
    // its own doing.
    Player().Clears();
    item->energySkillData = nullptr;
    BattleSystemManager::Instance().battleSystemData->battleType = BattleType::Team;
    // In a team battle the bar is still bound and returned; only the skill is left out.
    EXPECT_EQ(HeroEnergySkillItem::BindHeroBar(item->sceneObject(), hero), item);
    EXPECT_TRUE(Player().otherListSkill->empty());
    EXPECT_TRUE(item->IsDontSkillEvent()) << "no energy skill";

    // An object without the item yields an empty handle; the binding does not add one.
    Handle<SceneObject> plain = SceneObject::Create("PlainBar");
    EXPECT_FALSE(HeroEnergySkillItem::BindHeroBar(*plain, hero));
}

TEST_F(EnergyTest, TheHerosNameTakesTheColourOfItsQuality) {
    struct Row {
        int quality;
        const char* colour;
    };
    auto prop = std::make_shared<HeroProperty>();
    prop->Name = "Ada";
    prop->ModelID = 1207;
    Handle<HeroSkillFreeUI> popup = hero->heroskillfreeUI;
    // Qualities 2 to 6 have their own colours, while 0 and 7, outside that range on either side,
    // fall back to white.
    for (Row r : {Row{2, "48c826ff"}, Row{3, "64aaffff"}, Row{4, "e063ffff"}, Row{5, "ffae3bff"}, Row{6, "ff0000ff"},
                  Row{7, "ffffffff"}, Row{0, "ffffffff"}}) {
        prop->Qulity = r.quality;
        EXPECT_EQ(popup->InitUI(prop), popup);
        EXPECT_EQ(popup->txtName->text, std::string("<color=#") + r.colour + ">Ada</color>") << r.quality;
    }
}

TEST_F(EnergyTest, ThePopupScalesInAndOutOnRealTimeAndEachEndRemovesItsOwnEffect) {
    Handle<HeroSkillFreeUI> popup = hero->heroskillfreeUI;
    Handle<SceneObject> content = popup->content;
    EXPECT_FALSE(content->activeSelf()) << "hidden while no popup plays";
    // With the time scale at zero, anything running on battle time would stand still, so all
    // progress below proves that the tweens use real time.
    Time::SetTimeScale(0); // a paused battle still shows its popups

    popup->InActive();
    EXPECT_TRUE(content->activeSelf());
    EXPECT_EQ(content->transform().localScale(), Vector3(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(content->transform().childCount(), 3); // name, icon, effect
    // An id of -1 stands for no tween, so both the scale-in and the scale-out are already set up
    // when the popup starts.
    EXPECT_NE(popup->tweenId, -1);
    EXPECT_NE(popup->tweenId1, -1);
    Seconds(0.25f);
    EXPECT_EQ(content->transform().localScale(), Vector3(1, 1, 1));
    popup->InActive(); // a second popup 0.25 s into the first
    // Name, icon and two effects: the second popup leaves the first one's effect alone.
    EXPECT_EQ(content->transform().childCount(), 4);
    // Now 0.65 second after the first popup and 0.4 after the second, so just one effect has gone.
    Seconds(0.4f); // the first one's scale-out is over
    EXPECT_EQ(content->transform().childCount(), 3);
    Seconds(0.3f);
    EXPECT_EQ(content->transform().childCount(), 2);
    EXPECT_FALSE(content->activeSelf());

    popup->InActive();
    // The ids are copied out because the popup that holds them is about to be destroyed.
    const int in = popup->tweenId, out = popup->tweenId1;
    EXPECT_TRUE(Tweens::IsTweening(out));
    // Only the component goes, while its object stays; tweens left running would call back into a
    // popup that no longer exists.
    Destroy(popup.Get());
    Frames(1);
    EXPECT_FALSE(Tweens::IsTweening(in));
    EXPECT_FALSE(Tweens::IsTweening(out));
    // The time scale is global and would otherwise stay at zero for later tests.
    Time::SetTimeScale(1);
}

TEST_F(EnergyTest, AMedicHeroFindsPlacesAndFillsItsOwnPopup) {
    Handle<SceneObject> unit = SceneObject::Create("Medic");
    Handle<SceneObject> centre = SceneObject::Create("centerPoint", &unit->transform());
    centre->transform().SetLocalPosition({0, 0.4f, 0});
    // The handle is dropped on purpose: the medic has to find the popup among its children during
    // InitData.
    Popup(unit->transform());
    Handle<YiLiaoHeroControl> medic = unit->AddComponent<YiLiaoHeroControl>();
    auto entry = std::make_shared<ActorProperty>();
    entry->IsPlayer = true;
    entry->HeroProperty = std::make_shared<HeroProperty>();
    entry->HeroProperty->Name = "Mia";
    entry->HeroProperty->Qulity = 5;
    entry->SoliderProperty = std::make_shared<SoliderProperty>();
    medic->InitData(entry);
    ASSERT_TRUE(medic->heroskillfreeUI);
    // The popup is moved to the place of "centerPoint", and filled from the hero's record in the
    // same call.
    EXPECT_EQ(medic->heroskillfreeUI->transform().localPosition(), Vector3(0, 0.4f, 0));
    EXPECT_EQ(medic->heroskillfreeUI->txtName->text, "<color=#ffae3bff>Mia</color>");
    medic->AttackSkillFreeUI();
    EXPECT_TRUE(medic->heroskillfreeUI->content->activeSelf());

    // Heroes without a popup release without one.
    hero->heroskillfreeUI = nullptr;
    // There is nothing to compare; the check is that the call gets through without a popup.
    hero->AttackSkillFreeUI();
}

TEST(SkillButtonContract, EveryMemberTheGameReachesByNameIsReflected) {
    struct Member {
        const char* type;
        const char* name;
        size_t methods; // overloads expected; 0 for a field, -1 for a property
    };
    // The largest size_t, which cannot be mistaken for a real number of overloads.
    constexpr size_t kProperty = static_cast<size_t>(-1);
    for (Member m : {Member{"HeroSkillManager", "icon", 0},
                     {"HeroSkillManager", "mask", 0},
                     {"HeroSkillManager", "lvLimmit", 0},
                     {"HeroSkillManager", "skillData", kProperty},
                     {"HeroSkillManager", "action", 0},
                     {"HeroSkillManager", "mDraggedItem", 0},
                     {"HeroSkillManager", "InitUI", 1},
                     {"HeroSkillManager", "FlushCDState", 1},
                     {"HeroSkillManager", "SkillOnClick", 1},
                     {"HeroSkillManager", "RegisterDragEvent", 1},
                     {"HeroSkillManager", "OnDragStartEvent", 1},
                     {"HeroSkillManager", "OnDropEndEvent", 1},
                     {"HeroSkillManager", "OnDestory", 1},
                     {"UISkillCursor", "cacheTran", 0},
                     {"UISkillCursor", "camera", 0},
                     {"BattleSystemMachine.HeroEnergySkillItem", "heroMask", 0},
                     {"BattleSystemMachine.HeroEnergySkillItem", "text_Hp", 0},
                     {"BattleSystemMachine.HeroEnergySkillItem", "SkillBar", 0},
                     {"BattleSystemMachine.HeroEnergySkillItem", "energySkillData", kProperty},
                     {"BattleSystemMachine.HeroEnergySkillItem", "cacheTran", 0},
                     {"BattleSystemMachine.HeroEnergySkillItem", "heroRole", 0},
                     {"BattleSystemMachine.HeroEnergySkillItem", "InitHeroEnergySkill", 1},
                     {"BattleSystemMachine.HeroEnergySkillItem", "UpdateCD", 1},
                     {"BattleSystemMachine.HeroEnergySkillItem", "IsActiveSkill", 1},
                     {"BattleSystemMachine.HeroEnergySkillItem", "IsDontSkillEvent", 1},
                     {"BattleSystemMachine.HeroEnergySkillItem", "ReleaseSkill", 1},
                     {"BattleSystemMachine.HeroEnergySkillItem", "UpdateEnergySkillBar", 1},
                     {"BattleSystemMachine.HeroEnergySkillItem", "UpdateHeroDie", 1},
                     {"HeroSkillFreeUI", "txtName", 0},
                     {"HeroSkillFreeUI", "icon", 0},
                     {"HeroSkillFreeUI", "content", 0},
                     {"HeroSkillFreeUI", "tweenId", 0},
                     {"HeroSkillFreeUI", "tweenId1", 0},
                     {"HeroSkillFreeUI", "InitUI", 1},
                     {"HeroSkillFreeUI", "GetColorCode", 1},
                     {"HeroSkillFreeUI", "InActive", 1},
                     {"BuBingHeroControl", "heroskillfreeUI", 0},
                     {"YiLiaoHeroControl", "heroskillfreeUI", 0},
                     {"YiLiaoHeroControl", "InitSkillFreeUI", 1}}) {
        SCOPED_TRACE(std::string(m.type) + "." + m.name);
        const TypeInfo* type = TypeInfo::Find(m.type);
        // A failed ASSERT ends the whole test, so rows after the first missing type or field are
        // not tried; the trace names the row concerned.
        ASSERT_NE(type, nullptr);
        if (m.methods == 0 || m.methods == kProperty) {
            const FieldInfo* field = type->FindField(m.name);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->isProperty, m.methods == kProperty);
        } else {
            // An exact count catches an added overload as well as a missing method, since a lookup
            // by name alone could not tell overloads apart.
            EXPECT_EQ(type->FindMethods(m.name).size(), m.methods);
        }
    }
    // The popup comes set on the hero's template.
    EXPECT_TRUE(TypeInfo::Find("BuBingHeroControl")->FindField("heroskillfreeUI")->stored);
}

} // namespace
} // namespace garrison
