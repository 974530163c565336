// The battle camera (its line, the follow point, scripted moves, what it sees from the plane z = 0), the ground
// taps and drags, and the mini-map.

#include "battle/core/battle_little_map.h"
#include "battle/core/camera_control.h"
#include "battle/core/camera_ray_cast.h"
#include "battle/units/arm_controls.h"
#include "battle/units/role_control.h"
#include "battle/units/role_order.h"
#include "common/object_pool.h"
#include "engine/layers.h"
#include "engine/physics/collider.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"

#include "world_fixture.h"

#include <functional>
#include <memory>
#include <vector>

namespace garrison::testing {
namespace {

// Ends of the line the camera travels on, (15.10, 8.45) apart, a length of about 17.3. They must
// agree with the ends CameraControl uses, since the expected points below are computed from them.
constexpr Vector3 kPos1{-0.53f, -0.32f, 0};
constexpr Vector3 kPos2{14.57f, 8.13f, 0};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

RoleList NewList() { return std::make_shared<std::vector<RoleHandle>>(); }

// The members are public because the lambdas in the case tables reach them through a BattleCamera
// reference from inside a derived test class, where protected access would not compile.
class BattleCamera : public WorldTest {
public:
    // The position is set before the component is added, so CameraControl finds the camera there
    // from the start. The default z of -10 is off the plane of the targets, so a move from here
    // has 10 units of depth to cross as well.
    Handle<CameraControl> MakeCamera(Vector3 at = {3, 2, -10}) {
        Handle<SceneObject> o = SceneObject::Create("BattleCamera");
        o->transform().SetPosition(at);
        return o->AddComponent<CameraControl>();
    }

    // Towers are made with this too; the list passed in decides the side. Lists hold handles, so
    // destroying the object leaves an entry behind whose handle is dead.
    RoleHandle Hero(RoleList& side, Vector3 at, float speed = 1, bool dead = false) {
        Handle<SceneObject> o = SceneObject::Create("Hero");
        o->transform().SetPosition(at);
        RoleHandle role = o->AddComponent<RoleControl>();
        role->moveSpeed = speed;
        role->isDied = dead;
        side->push_back(role);
        return role;
    }

    // Hero lists of its own, so that the camera never asks a battle manager.
    void GiveLists(CameraControl& camera) {
        // The lists are shared, not copied, so heroes added later through the fixture are seen by
        // the camera. Assigning a new list to the fixture afterwards would leave the camera with
        // the old one.
        camera.listPlayers = players;
        camera.listEnemys = enemies;
        camera.listTDs = towers;
    }

    static Vector3 Axis() { return math::Normalized(kPos2 - kPos1); }
    // Point at distance t from the lower end: 0 is kPos1 and about 17.3 is kPos2.
    static Vector3 OnLine(float t) { return kPos1 + Axis() * t; }

    RoleList players = NewList(), enemies = NewList(), towers = NewList();
};

// SetTargetPos adds 1 along the line, projects the point onto it and keeps the result between the
// ends. (100, 100) lies about 137 along a line of 17.3, so it becomes the upper end. A point 4 to
// the side of OnLine(3) loses the sideways part and becomes OnLine(4).
TEST_F(BattleCamera, TargetsAreShiftedProjectedOntoTheLineAndKeptBetweenItsEnds) {
    Handle<CameraControl> camera = MakeCamera();
    // At right angles to the line within the plane, so whatever is added along it has to vanish in
    // the projection.
    const Vector3 normal{-Axis().y, Axis().x, 0};
    struct Case {
        const char* what;
        Vector3 value;
        Vector3 expected;
    };
    // About 8.65, far enough from both ends that the clamp plays no part in that case.
    const float halfway = math::Magnitude(kPos2 - kPos1) / 2;
    const Case cases[] = {
        {"far beyond the upper end", {100, 100, 0}, kPos2},
        {"far beyond the lower end", {-100, -100, 0}, kPos1},
        // The offset of 1 along the line is added before the projection.
        {"on the line", OnLine(halfway - 1), OnLine(halfway)},
        {"off the line", OnLine(3) + normal * 4.0f, OnLine(4)},
        {"off the plane", OnLine(2) + Vector3(0, 0, -10), OnLine(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->SetTargetPos(c.value);
        ExpectNear(camera->targetPos(), c.expected);
    }
}

// Each side is averaged by itself before the two means are combined, so the larger side does not
// pull the point towards it. One mean over the three living heroes would give x = (0 + 2 + 10) / 3
// = 4 instead of 5.5.
TEST_F(BattleCamera, FollowPointIsTheMidpointOfBothSidesMeans) {
    Handle<CameraControl> camera = MakeCamera();
    GiveLists(*camera);
    Hero(players, {0, 1, 0.1f}, 2);
    Hero(players, {2, 3, 0.3f}, 4);
    Hero(enemies, {10, 2, 0.2f}, 6);
    // Far off and fast, so that counting a dead hero would clearly change both the point and the
    // speed.
    Hero(enemies, {50, 50, 5}, 100, /*dead=*/true);
    bool found = false;
    Vector3 follow = camera->GlobalPos(found);
    EXPECT_TRUE(found);
    // Players' mean (1, 2), the enemy's (10, 2): the midpoint, in the plane z = 0.
    ExpectNear(follow, {5.5f, 2, 0});
    EXPECT_EQ(camera->moveSpeed, 2) << "the speed follows the heroes only once the camera has arrived";

    camera->firstFlag = false;
    camera->GlobalPos(found);
    // (2 + 4 + 6) / 3 = 4: unlike the point, the speed is a single mean over both sides. Averaging
    // the sides' means would give 4.5.
    EXPECT_FLOAT_EQ(camera->moveSpeed, 4) << "the mean speed of the living heroes";
}

TEST_F(BattleCamera, FindsNoFollowPointWhileTowersStandOrNoHeroLives) {
    struct Case {
        const char* what;
        std::function<void(BattleCamera&)> arrange;
        bool found;
    };
    const Case cases[] = {
        {"a tower stands",
         [](BattleCamera& t) {
             t.Hero(t.players, {1, 1, 0});
             t.Hero(t.towers, {5, 5, 0});
         },
         false},
        {"the only tower is gone",
         [](BattleCamera& t) {
             t.Hero(t.players, {1, 1, 0});
             RoleHandle tower = t.Hero(t.towers, {5, 5, 0});
             // The list keeps its entry, but the handle is dead and must not count as a standing
             // tower.
             DestroyImmediate(&tower->sceneObject());
         },
         true},
        {"every hero has died",
         [](BattleCamera& t) {
             t.Hero(t.players, {1, 1, 0}, 1, true);
             t.Hero(t.enemies, {2, 2, 0}, 1, true);
         },
         false},
        {"only the enemy lives", [](BattleCamera& t) { t.Hero(t.enemies, {4, 2, 0}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAll();
        // New lists have to be made before GiveLists, or the camera would go on reading those of
        // the previous case.
        players = NewList(), enemies = NewList(), towers = NewList();
        Handle<CameraControl> camera = MakeCamera();
        GiveLists(*camera);
        c.arrange(*this);
        // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails.
        bool found = !c.found;
        Vector3 follow = camera->GlobalPos(found);
        EXPECT_EQ(found, c.found);
        // With no follow point the result is the zero vector, itself a valid place, so a caller
        // has to check the flag before using it.
        if (!c.found) ExpectNear(follow, Vector3(0));
    }
}

TEST_F(BattleCamera, AbsentHeroListsCountAsEmpty) {
    // No battle manager and no lists, as in a mode that never made them.
    Handle<CameraControl> camera = MakeCamera();
    bool found = true;
    EXPECT_NO_THROW(camera->GlobalPos(found));
    EXPECT_FALSE(found);

    // The player and tower lists stay null here, so each list has to be tested on its own.
    camera->listEnemys = enemies;
    Hero(enemies, {4, 2, 0});
    camera->GlobalPos(found);
    EXPECT_TRUE(found) << "one side's list is enough";
}

TEST_F(BattleCamera, FollowsTheHeroesOnlyOnceTheTowersAreGone) {
    Handle<CameraControl> camera = MakeCamera({3, 2, -10});
    GiveLists(*camera);
    Hero(players, {6, 4, 0});
    RoleHandle tower = Hero(towers, {9, 9, 0});
    const Vector3 start = camera->transform().position();
    const Vector3 startTarget = camera->targetPos();
    camera->IsStart = true;
    // Two seconds with a tower standing: the hero at (6, 4) must not draw the target towards him.
    Frames(90);
    ExpectNear(camera->targetPos(), startTarget);
    EXPECT_TRUE(camera->firstFlag);

    towers->clear();
    DestroyImmediate(&tower->sceneObject());
    // Lets the camera work out where (6, 4) ends up after shift and projection, about (7.16,
    // 3.98), then moves the target away again. Arriving at that point must therefore come from
    // following and not from this call.
    camera->SetTargetPos({6, 4, 0});
    const Vector3 expected = camera->targetPos();
    camera->SetTargetPos(startTarget);
    // Eight seconds, because the camera has to come from z = -10 to the plane as well as along the
    // line.
    Frames(45 * 8);
    ExpectNear(camera->targetPos(), expected);
    ExpectNear(camera->transform().position(), expected);
    EXPECT_FALSE(camera->firstFlag) << "it has arrived once";
    EXPECT_NE(camera->transform().position(), start);
}

// A scripted target goes through the same shift, projection and clamp as any other, so (100, 100)
// ends at kPos2. The control flag is set for as long as the move lasts.
TEST_F(BattleCamera, ScriptedMoveArrivesThenReturnsToTheModeItInterrupted) {
    Handle<CameraControl> camera = MakeCamera({3, 2, -10});
    camera->IsStart = true;
    int completions = 0;
    camera->Control(20, {100, 100, 0}, [&] { ++completions; });
    EXPECT_TRUE(camera->control);
    EXPECT_EQ(camera->moveSpeed, 20);
    // The way is about 16.5 units, under a second at speed 20. The rest of the two seconds would
    // reveal a completion that is called again after arrival.
    Frames(45 * 2);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(camera->control) << "back to following";
    ExpectNear(camera->transform().position(), kPos2);

    // The way back to the start values is a scripted move too: the flag is set at once and cleared
    // on arrival.
    camera->ResetInitState();
    EXPECT_TRUE(camera->control);
    Frames(45 * 2);
    EXPECT_FALSE(camera->control);
    EXPECT_EQ(camera->moveSpeed, camera->startMoveSpeed);
    ExpectNear(camera->targetPos(), camera->startTargetPos);
}

// The request OnLine(6) is shifted to OnLine(7), and ResetPre returns to 7, not 8: the remembered
// target must not be shifted a second time.
TEST_F(BattleCamera, ResetPreGoesBackToTheLastRequestAtItsSpeed) {
    Handle<CameraControl> camera = MakeCamera({3, 2, -10});
    camera->Control(5, OnLine(6), nullptr);
    Frames(45 * 3);
    // Takes both target and camera elsewhere, so that ResetPre has a real way to go: from 2 to 7
    // is 5 units, one second at speed 5.
    camera->SetTargetPos(OnLine(1));
    camera->transform().SetPosition(OnLine(2));
    camera->ResetPre();
    Frames(45 * 2);
    ExpectNear(camera->transform().position(), OnLine(7));
    EXPECT_EQ(camera->moveSpeed, 5);
    EXPECT_FALSE(camera->control);
}

// Standing still means that the position equals the target, so the camera is put there before the
// second try. Once the tween is over the camera has to be back on its target, or each shake would
// leave it displaced.
TEST_F(BattleCamera, ShakesOnlyWhileStandingStill) {
    Handle<CameraControl> camera = MakeCamera({3, 2, -10});
    camera->Shake();
    EXPECT_FALSE(Tweens::IsTweening(camera->transform())) << "it is on its way to its target";

    camera->transform().SetPosition(camera->targetPos());
    camera->Shake();
    EXPECT_TRUE(Tweens::IsTweening(camera->transform()));
    Frames(45);
    EXPECT_FALSE(Tweens::IsTweening(camera->transform()));
    ExpectNear(camera->transform().position(), camera->targetPos());
}

// Units stand at z = y / 10, so from the plane z = 0 the camera has units in front of it and behind it.
class CameraDepth : public BattleCamera {
protected:
    void SetUp() override {
        BattleCamera::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // graphics.
        ASSERT_TRUE(Graphics::Init(true, 160, 120));
    }
    void TearDown() override {
        // The world goes first, while graphics still runs, because its objects hold sprites and
        // textures.
        BattleCamera::TearDown();
        Graphics::Shutdown();
        Screen::Reset();
    }

    static Handle<SpriteRenderer> Unit(float x, float y) {
        Handle<SceneObject> o = SceneObject::Create("Unit");
        o->transform().SetPosition({x, y, y / 10});
        Handle<SpriteRenderer> r = o->AddComponent<SpriteRenderer>();
        auto texture = std::make_shared<Texture2D>(4, 4);
        texture->Apply();
        r->sprite = Sprite::Create(texture, 4);
        return r;
    }

    // A half height of 8 around y = 2 shows y from -6 to 10. The units at -3, 2 and 8 are all
    // inside, so depth alone decides whether they are seen.
    static Handle<Camera> OrthographicCamera(bool battleCamera) {
        Handle<SceneObject> o = SceneObject::Create("Camera");
        o->tag = "MainCamera";
        o->transform().SetPosition({0, 2, -10});
        Handle<Camera> camera = o->AddComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 8;
        // Added while the camera is still at z = -10. The move onto the plane comes afterwards, so
        // the depth range has to suit the later position too.
        if (battleCamera) o->AddComponent<CameraControl>();
        o->transform().SetPosition({0, 2, 0});
        return camera;
    }
};

TEST_F(CameraDepth, TheBattleCameraSeesUnitsOnBothSidesOfItsPlane) {
    // The plain camera is the comparison: it sees just the unit at z = 0.8, which shows that the
    // other two depend on CameraControl.
    for (bool battleCamera : {false, true}) {
        SCOPED_TRACE(battleCamera ? "battle camera" : "plain camera");
        ResetAll();
        OrthographicCamera(battleCamera);
        Handle<SpriteRenderer> below = Unit(-2, -3); // z = -0.3: behind the camera
        Handle<SpriteRenderer> near = Unit(0, 2);    // z = 0.2: closer than the default near plane
        Handle<SpriteRenderer> above = Unit(2, 8);   // z = 0.8
        Frames(1);
        EXPECT_TRUE(above->isVisible());
        EXPECT_EQ(below->isVisible(), battleCamera);
        EXPECT_EQ(near->isVisible(), battleCamera);
    }
}

// ---- Ground taps and drags ----

class GroundTaps : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // At this size one pixel of drag is worth 0.01 units in both directions.
        Screen::SetSize(1280, 720);
    }

    // The component is added to an inactive object and the object is activated after its fields
    // are set, so it wakes up with its camera and mask name in place. The frame at the end lets it
    // start before a test sends input.
    Handle<CameraRayCast> Authored(Vector3 cameraAt = {0, 5, -10}) {
        Handle<SceneObject> cameraObject = SceneObject::Create("RayCamera");
        cameraObject->transform().SetPosition(cameraAt);
        Handle<Camera> camera = cameraObject->AddComponent<Camera>();
        camera->orthographic = true;
        Handle<SceneObject> o = SceneObject::Create("Taps");
        o->SetActive(false);
        Handle<CameraRayCast> taps = o->AddComponent<CameraRayCast>();
        taps->rayCamera = camera;
        taps->maskName = "Ground";
        o->SetActive(true);
        Frames(1);
        return taps;
    }
};

TEST_F(GroundTaps, InstanceIsMadeOnceAndTheBattleScenesOwnComponentTakesOver) {
    Handle<CameraRayCast> made = CameraRayCast::Instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->sceneObject().name, "CameraRayCast");
    EXPECT_EQ(CameraRayCast::Instance(), made);
    EXPECT_TRUE(made->IsClick()) << "a component that never saw a press";

    Handle<CameraRayCast> authored = Authored();
    EXPECT_EQ(CameraRayCast::Instance(), authored);
    // Destroy takes effect only as the frame ends, hence the frame before the instance is asked
    // for again.
    Destroy(&authored->sceneObject());
    Frames(1);
    EXPECT_NE(CameraRayCast::Instance(), authored);
}

TEST_F(GroundTaps, DragFactorsFollowTheScreenSize) {
    struct Case {
        int width, height;
        float widthS, heightS;
    };
    // The factors are 0.01 x 1280 / width and 0.01 x 720 / height. A swipe over the full width
    // thus moves the camera the same distance on each screen: 1280 x 0.01 = 640 x 0.02 = 2560 x
    // 0.005 = 12.8 units.
    for (Case c : {Case{1280, 720, 0.01f, 0.01f}, Case{640, 360, 0.02f, 0.02f}, Case{2560, 720, 0.005f, 0.01f}}) {
        SCOPED_TRACE(c.width);
        ResetAll();
        Screen::SetSize(c.width, c.height);
        Handle<CameraRayCast> taps = Authored();
        EXPECT_FLOAT_EQ(taps->widthS, c.widthS);
        EXPECT_FLOAT_EQ(taps->heightS, c.heightS);
    }
}

TEST_F(GroundTaps, ADragMovesTheCameraAgainstTheFingerWithinTheBattlefield) {
    Handle<CameraRayCast> taps = Authored({0, 5, -10});
    Transform& camera = taps->rayCamera->transform();
    Press({600, 300});
    MoveTo({650, 280}); // 50 right, 20 down: the camera goes 0.5 left and 0.2 up
    ExpectNear(camera.position(), {-0.5f, 5.2f, -10});
    MoveTo({100, 280}); // 550 left: 5.5 right, past the battlefield's edge at 2.1
    // -0.5 + 5.5 = 5 is cut to 2.1. The clamp works on each axis separately, so y keeps its 5.2.
    ExpectNear(camera.position(), {2.1f, 5.2f, -10});
    Release({100, 280});
    MoveTo({900, 900});
    ExpectNear(camera.position(), {2.1f, 5.2f, -10}); // no drag once released
    EXPECT_FALSE(taps->IsClick());
}

// A tap sends the selected heroes to the ground point: the order executor then clears its selection.
TEST_F(GroundTaps, OnlyAShortTapOnTheGroundWithHeroesSelectedGivesAnOrder) {
    // The layer gets the name that Authored puts into maskName. The case with layer 0 uses the
    // same box on a layer the mask does not cover.
    constexpr int kGround = 11;
    Layers::SetName(kGround, "Ground");
    struct Case {
        const char* what;
        int heldFrames;   // 45 a second
        float movedWhileDown;
        int hitLayer;
        bool selected;
        bool ordered;
    };
    // At 45 frames a second, 9 frames are 0.2 s and 27 are 0.6 s. The two moved cases lie on
    // either side of the pixel limit: 30 still counts as a tap, 31 does not.
    const Case cases[] = {
        {"a short tap", 9, 0, kGround, true, true},
        {"moved 30 pixels", 9, 30, kGround, true, true},
        {"moved 31 pixels", 9, 31, kGround, true, false},
        {"held 0.6 s", 27, 0, kGround, true, false},
        {"not the ground", 9, 0, 0, true, false},
        {"nobody selected", 9, 0, kGround, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAll();
        Screen::SetSize(1280, 720);
        // From here the middle of the screen, (640, 360), looks at the centre of the ground box.
        // Its 100 units leave ample room for the 0.31 units that a moved press shifts the camera.
        Handle<CameraRayCast> taps = Authored({0, 0, -10});
        Handle<SceneObject> ground = SceneObject::Create("Ground");
        ground->layer = c.hitLayer;
        ground->AddComponent<BoxCollider>()->SetSize({100, 100, 1});
        RoleOrderExecute& orders = RoleOrderExecute::Instance();
        int cleared = 0;
        // The clearing of the selection is the visible sign that an order went out. Each case
        // installs its own handler and so counts from 0.
        orders.anyHitOuthandle = [&] { ++cleared; };
        if (c.selected)
            orders.playerHeroList->push_back(SceneObject::Create("Hero")->AddComponent<BuBingHeroControl>());

        Press({640, 360});
        if (c.movedWhileDown > 0) MoveTo({640 + c.movedWhileDown, 360});
        Frames(c.heldFrames);
        Release({640 + c.movedWhileDown, 360});
        Frames(6); // a move order clears the selection 0.1 s after its last hero's order
        EXPECT_EQ(cleared, c.ordered ? 1 : 0);
        // IsClick depends on the movement alone: a press held for 0.6 s still reports a click
        // although it gives no order.
        EXPECT_EQ(taps->IsClick(), c.movedWhileDown <= 30);
    }
    // Takes the name away again, so that this layer is not found as Ground after the test.
    Layers::SetName(kGround, "");
    // x is raised to its lower limit and y lowered to its upper one, while z passes through
    // unchanged.
    EXPECT_EQ(CameraRayCast::ClampPos({-20, 20, 3}), Vector3(-12.76f, 9.3f, 3));
}

// ---- The mini-map ----

class MiniMap : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Screen::SetSize(1280, 720);
    }

    // The tree is completed under an inactive root and activated last, so the component starts
    // with its children and mapCamera in place. UnitGo is inactive because it is the template for
    // the dots and not a dot itself.
    Handle<BattleLittleMap> MakeMap(Vector3 shownCentre = {1, 1, 0}) {
        Handle<SceneObject> root = SceneObject::Create("LittleMap", nullptr, true);
        SceneObject::Create("Map", &root->transform(), true);
        Handle<SceneObject> dot = SceneObject::Create("UnitGo", &root->transform(), true);
        dot->AddComponent<Image>();
        dot->SetActive(false);
        Handle<SceneObject> centre = SceneObject::Create("MapCentre");
        centre->transform().SetPosition(shownCentre);
        root->SetActive(false);
        Handle<BattleLittleMap> map = root->AddComponent<BattleLittleMap>();
        map->mapCamera = Handle<Transform>(&centre->transform());
        root->SetActive(true);
        return map;
    }

    static std::shared_ptr<BattleLittleMap::MapUnitGameObj> Unit(Vector3 at, BattleLittleMap::UnitType side) {
        auto entry = std::make_shared<BattleLittleMap::MapUnitGameObj>();
        entry->go = SceneObject::Create("Unit");
        entry->go->transform().SetPosition(at);
        entry->unitType = side;
        return entry;
    }

    // Dots are keyed by the unit's instance id; a unit without one gives an empty handle. With
    // operator[] the lookup would insert an entry and spoil the size checks.
    static Handle<SceneObject> DotOf(BattleLittleMap& map, const Handle<SceneObject>& unit) {
        auto it = map.dicUnitGo.find(unit->GetInstanceID());
        return it == map.dicUnitGo.end() ? Handle<SceneObject>() : it->second;
    }
};

TEST_F(MiniMap, EachUnitGetsOneDotInItsSidesColourAtItsPlace) {
    Handle<BattleLittleMap> map = MakeMap({1, 1, 0});
    map->scale = 2;
    auto enemy = Unit({3, 5, 0.5f}, BattleLittleMap::UnitType::Enemy);
    auto player = Unit({0, 0, 0}, BattleLittleMap::UnitType::Player);
    map->Add(enemy);
    // Adding the same entry again must change nothing, so three calls leave two entries and two
    // dots.
    map->Add(enemy);
    map->Add(player);
    ASSERT_EQ(map->list.size(), 2u);
    ASSERT_EQ(map->dicUnitGo.size(), 2u);
    Handle<SceneObject> dot = DotOf(*map, enemy->go);
    ASSERT_TRUE(dot);
    EXPECT_TRUE(dot->activeSelf());
    EXPECT_EQ(dot->transform().parent(), &map->unitParent.Get()->sceneObject().transform());
    EXPECT_EQ(dot->GetComponent<Image>()->color, Color(1, 0, 0, 1));
    EXPECT_EQ(DotOf(*map, player->go)->GetComponent<Image>()->color, Color(0, 1, 0, 1));
    // s = 360 x 0.2777778 = 100, hws = 1 on 1280 x 720; (unit - centre) x scale = (4, 8, 1).
    ExpectNear(dot->transform().localPosition(), {400, 800, 100}, 0.05f);

    // The first position came from Add itself, as no frame had run. From here the map has to
    // follow the unit: (1, 2) - (1, 1) = (0, 1), times scale 2 and 100, gives 200 upwards.
    enemy->go->transform().SetPosition({1, 2, 0});
    Frames(2);
    ExpectNear(dot->transform().localPosition(), {0, 200, 0}, 0.05f);

    map->Delete(SceneObject::Create("Stranger")); // no dot: nothing
    EXPECT_EQ(map->dicUnitGo.size(), 2u);
    map->Delete(enemy->go);
    EXPECT_FALSE(dot->activeSelf()) << "back in the pool";
    EXPECT_EQ(map->list.size(), 2u) << "the entry stays until the unit's object is gone";
}

TEST_F(MiniMap, AspectCorrectionFollowsTheScreen) {
    Screen::SetSize(1000, 720);
    Handle<BattleLittleMap> map = MakeMap();
    EXPECT_FLOAT_EQ(map->hws, 1000.0f / 1280.0f);
}

TEST_F(MiniMap, ASpentPoolGivesNoDotAndAFreedDotIsReused) {
    Handle<BattleLittleMap> map = MakeMap();
    std::vector<std::shared_ptr<BattleLittleMap::MapUnitGameObj>> units;
    for (int i = 0; i < BattleLittleMap::kDotLimit + 20; ++i) {
        units.push_back(Unit({0, 0, 0}, BattleLittleMap::UnitType::Player));
        ASSERT_NO_THROW(map->Add(units.back()));
    }
    const size_t dots = map->dicUnitGo.size();
    // Leaves the exact number open: at least the limit, yet fewer than the units, so some Add was
    // refused.
    EXPECT_GE(dots, static_cast<size_t>(BattleLittleMap::kDotLimit));
    EXPECT_LT(dots, units.size());
    EXPECT_EQ(map->list.size(), dots) << "a unit without a dot is not listed";
    for (const auto& [unit, dot] : map->dicUnitGo) EXPECT_TRUE(dot);
    ASSERT_NO_THROW(Frames(2));

    // The last unit was refused earlier and left no entry, so it can be added again. One freed dot
    // is enough for it.
    map->Delete(units.front()->go);
    map->Add(units.back());
    EXPECT_TRUE(DotOf(*map, units.back()->go));
}

// Delete is not called here. The unit's object vanishes, and the map has to notice this during its
// next frames, drop both of its records and hand the dot back.
TEST_F(MiniMap, AUnitGoneWithoutItsDeathStepGivesItsDotBack) {
    Handle<BattleLittleMap> map = MakeMap();
    auto unit = Unit({2, 2, 0}, BattleLittleMap::UnitType::Enemy);
    map->Add(unit);
    Handle<SceneObject> dot = DotOf(*map, unit->go);
    ASSERT_TRUE(dot);
    DestroyImmediate(unit->go.Get());
    Frames(2);
    EXPECT_TRUE(map->list.empty());
    EXPECT_TRUE(map->dicUnitGo.empty());
    ASSERT_TRUE(dot) << "returned, not destroyed";
    EXPECT_FALSE(dot->activeSelf());

    auto next = Unit({1, 1, 0}, BattleLittleMap::UnitType::Player);
    map->Add(next);
    EXPECT_EQ(DotOf(*map, next->go), dot) << "the returned dot serves the next unit";
}

// The first map's dot template is its child and dies with it. The second map must put its own
// template in that place, or its units would get no dots.
TEST_F(MiniMap, ALaterBattlesMapReplacesTheEarlierDotTemplate) {
    Handle<BattleLittleMap> first = MakeMap();
    DestroyImmediate(&first->sceneObject());
    Handle<BattleLittleMap> second;
    ASSERT_NO_THROW(second = MakeMap());
    auto unit = Unit({0, 0, 0}, BattleLittleMap::UnitType::Player);
    second->Add(unit);
    EXPECT_TRUE(DotOf(*second, unit->go));
}

} // namespace
} // namespace garrison::testing
