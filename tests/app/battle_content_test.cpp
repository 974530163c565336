// The sample's battle content as sample/pack ships it: every template the battle code loads by name exists, is
// built by the real engine from the shipped folder, and carries what the battle's rules rely on.

#include "world_fixture.h"

#include "battle/core/hp_font_effect.h"
#include "battle/core/hud.h"
#include "battle/skills/hero_energy_skill_item.h"
#include "battle/skills/hero_skill_free_ui.h"
#include "battle/skills/hero_skill_manager.h"
#include "battle/units/a_star.h"
#include "battle/units/steering.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content.h"
#include "engine/content/template.h"
#include "engine/physics/collider.h"
#include "engine/platform/resources.h"
#include "engine/render/sprite_animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/render/texture.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "client_process.h"
#include "sample_servers.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <unistd.h>

namespace garrison::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kEngineFps = 45;

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    return in ? json::parse(in) : json();
}

class BattleContent : public WorldTest {
protected:
    static void SetUpTestSuite() {
        packed_ = PackSampleForSuite("garrison-battle-content-test", folder_);
    }
    static void TearDownTestSuite() { RemoveSuiteFolder(folder_); }

    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(packed_) << FileText(folder_ / "pack.log");
        previousRoot_ = Content::Root();
        // The shipped folder: its built-in resources hold every hot resource as well.
        Content::SetRoot(folder_ / "app");
        Resources::Clear();
    }
    void TearDown() override {
        Content::SetRoot(previousRoot_);
        Resources::Clear();
        WorldTest::TearDown();
    }

    // An instance of the hot template at `path` (below Resources/HotUpdate), or a failure naming it.
    static Handle<SceneObject> Make(const std::string& path) {
        std::shared_ptr<Template> t;
        try {
            t = Template::Load("HotUpdate/" + path);
        } catch (const std::exception& e) {
            ADD_FAILURE() << path << ": " << e.what();
        }
        if (!t) {
            ADD_FAILURE() << path << ": no template";
            return {};
        }
        return Instantiate(*t);
    }
    static Transform* Child(SceneObject& o, const std::string& name) { return o.transform().Find(name); }

    static json Table() { return ReadJson(fs::path(GARRISON_SAMPLE_DIR) / "battle" / "units.json"); }
    static json Scene() { return ReadJson(folder_ / "app" / "Scenes" / "Battle.scene.json"); }

    static inline fs::path folder_;
    static inline bool packed_ = false;
    fs::path previousRoot_;
};

TEST_F(BattleContent, EveryUnitOfTheTableHasItsTemplateWithTheFacingClipsAndTheMovementParts) {
    const json table = Table();
    ASSERT_GE(table["models"].size(), 34u); // eight arms, heroes and soldiers, both sides, and towers
    const std::vector<std::string> facings = {"up", "down", "180", "45-up", "45-down"};
    for (const json& model : table["models"]) {
        const std::string name = "Actor" + std::to_string(model["id"].get<int>());
        SCOPED_TRACE(name);
        Handle<SceneObject> unit = Make("NewPrefabs/BattleSystem/Actor/" + name);
        ASSERT_TRUE(unit);
        auto animator = unit->GetComponent<SpriteAnimator>();
        ASSERT_TRUE(animator);
        ASSERT_TRUE(unit->GetComponent<SpriteRenderer>());
        auto clip = [&](const std::string& clipName) {
            for (const auto& c : animator->library)
                if (c && c->name == clipName) return c;
            ADD_FAILURE() << "no clip " << clipName;
            return std::shared_ptr<SpriteAnimationClip>();
        };
        for (const std::string& facing : facings) {
            // The shot leaves at frame 3 and the damage comes with the last frame, seen by unit steps that come
            // every second engine frame: five frames or more, each held for two engine frames or more, once.
            const std::string attackName = "atk" + facing;
            if (auto attack = clip(attackName)) {
                EXPECT_GE(attack->frames.size(), 5u) << attackName;
                EXPECT_EQ(attack->wrapMode, SpriteWrapMode::Once) << attackName;
                EXPECT_GT(attack->fps, 0) << attackName;
                EXPECT_LE(attack->fps, kEngineFps / 2) << attackName;
            }
            for (const std::string& family : {std::string("idle"), std::string("run")})
                if (auto c = clip(family + facing)) EXPECT_FALSE(c->frames.empty()) << family + facing;
        }
        clip("die45-up");
        clip("die45-down");
        for (const auto& c : animator->library)
            for (const auto& frame : c->frames)
                EXPECT_TRUE(frame.sprite) << c->name << ": a frame without its picture";

        auto box = unit->GetComponent<BoxCollider>();
        ASSERT_TRUE(box);
        EXPECT_GT(box->size().x, 0);
        EXPECT_GT(box->size().y, 0);
        EXPECT_TRUE(Child(*unit, "HUDFix"));
        EXPECT_TRUE(Child(*unit, "centerPoint"));
        auto locomotion = unit->GetComponent<LocomotionController>();
        ASSERT_TRUE(locomotion);
        EXPECT_GT(locomotion->maxSpeed, 0);
        EXPECT_GT(locomotion->maxForce, 0);
        EXPECT_TRUE(unit->GetComponent<SteeringForSeek>());
        EXPECT_TRUE(unit->GetComponent<SteeringForSectorObstacle>());
        EXPECT_TRUE(unit->GetComponent<Radar>());
        DestroyImmediate(unit.Get());
    }
}

TEST_F(BattleContent, HpBarsCarryTheirSliderAndTheBuffRowWhereUnitsTakeBuffs) {
    struct Bar {
        const char* name;
        bool hero, buffs;
    };
    for (const Bar& bar :
         {Bar{"PlayerHeroHUD", true, true}, Bar{"EnemyHeroHUD", true, true}, Bar{"PlayerSoliderHP", false, true},
          Bar{"EnemySoliderHP", false, true}, Bar{"BuildingHP", false, false}}) {
        SCOPED_TRACE(bar.name);
        Handle<SceneObject> o = Make(std::string("NewPrefabs/BattleSystem/UI/") + bar.name);
        ASSERT_TRUE(o);
        EXPECT_TRUE(o->GetComponent<HUD>());
        if (bar.hero) {
            Transform* slider = Child(*o, "Slider_HP");
            ASSERT_TRUE(slider);
            EXPECT_TRUE(slider->sceneObject().GetComponent<Slider>());
        } else {
            EXPECT_TRUE(o->GetComponent<Slider>());
            // A tower's bar shows these two children.
            EXPECT_TRUE(Child(*o, "Background"));
            EXPECT_TRUE(Child(*o, "Fill"));
        }
        if (bar.buffs) EXPECT_TRUE(Child(*o, "Buff"));
        DestroyImmediate(o.Get());
    }
    for (const char* number : {"PlayerGreen", "EnemyGreen", "PlayerRed", "EnemyRed"}) {
        Handle<SceneObject> o = Make(std::string("NewPrefabs/BattleSystem/UI/") + number);
        ASSERT_TRUE(o) << number;
        EXPECT_TRUE(o->GetComponent<HpFontEffect>()) << number;
        EXPECT_TRUE(o->GetComponent<Text>()) << number;
        DestroyImmediate(o.Get());
    }
}

TEST_F(BattleContent, ShotsHitsEffectsDustAndTerrainNamedByTheTablesExist) {
    const json table = Table();
    for (const json& arm : table["arms"]) {
        for (const std::string& path : {"NewPrefabs/BattleSystem/Weapon/" + arm["shot"].get<std::string>(),
                                        "SkillPrefabs/" + arm["hit"].get<std::string>()}) {
            Handle<SceneObject> o = Make(path);
            ASSERT_TRUE(o) << path;
            auto sprite = o->GetComponent<SpriteRenderer>();
            EXPECT_TRUE(sprite && sprite->sprite) << path << ": nothing to see";
            DestroyImmediate(o.Get());
        }
    }
    const json skills = ReadJson(fs::path(GARRISON_SAMPLE_DIR) / "tables" / "PBSkill.json");
    for (const json& skill : skills["PBSkillList"]) {
        if (!skill.contains("Effects") || skill["Effects"].get<long long>() == 0) continue;
        Handle<SceneObject> o = Make("SkillPrefabs/" + std::to_string(skill["Effects"].get<long long>()));
        EXPECT_TRUE(o) << skill["Effects"];
        if (o) DestroyImmediate(o.Get());
    }
    for (const json& bg : table["backgrounds"]) {
        const std::string id = bg["id"];
        for (const char* who : {"Hero", "Solider"}) {
            Handle<SceneObject> o = Make("NewEffect/Battle/yan_" + id + "_" + who);
            EXPECT_TRUE(o) << id << who;
            if (o) DestroyImmediate(o.Get());
        }
        for (int n = 0; n < 4; ++n) {
            const std::string path = "HotUpdate/Texture/BattleScreen/" + id + "/" + id + "_" + std::to_string(n);
            auto texture = Resources::Load<Texture2D>(path);
            ASSERT_TRUE(texture) << path;
            EXPECT_GT(texture->width(), 256) << path;
        }
    }
}

TEST_F(BattleContent, SoundsAreTemplatesWithAGeneratedClip) {
    const json table = Table();
    std::vector<std::pair<std::string, bool>> sounds = {{"BattleAudio/Battle_bg", true},
                                                        {"BattleAudio/beginFight", false},
                                                        {"BattleAudio/yiliao_hit_01", false},
                                                        {"AtkAudio/" + table["deathSound"].get<std::string>(), false}};
    for (const json& arm : table["arms"])
        sounds.emplace_back("AtkAudio/" + arm["sound"].get<std::string>(), false);
    for (const auto& [name, loops] : sounds) {
        SCOPED_TRACE(name);
        Handle<SceneObject> o = Make("AudioPrefabs/" + name);
        ASSERT_TRUE(o);
        auto source = o->GetComponent<AudioSource>();
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->clip);
        EXPECT_GT(source->clip->length(), 0.1f);
        EXPECT_EQ(source->loop, loops);
        DestroyImmediate(o.Get());
    }
}

// The scene's layout, read from the shipped scene file: world positions are sums of local ones (nothing in
// the battle's layout is turned or scaled).
struct Layout {
    std::map<std::string, Vector2> world; // path → world position
    std::map<std::string, std::vector<std::string>> children;
    std::map<std::string, std::vector<std::string>> components;
    std::map<std::string, json> object;

    void Walk(const json& o, const std::string& parent, Vector2 origin) {
        const std::string path = parent.empty() ? o.value("name", "GameObject") : parent + "/" + o.value("name", "");
        Vector2 at = origin;
        for (const json& c : o.value("components", json::array())) {
            components[path].push_back(c["type"]);
            if ((c["type"] == "Transform") && c.contains("localPosition"))
                at = origin + Vector2(c["localPosition"][0].get<float>(), c["localPosition"][1].get<float>());
        }
        world[path] = at;
        object[path] = o;
        if (!parent.empty()) children[parent].push_back(o.value("name", ""));
        for (const json& child : o.value("children", json::array()))
            Walk(child, path, at);
    }
    bool Has(const std::string& path, const std::string& type) const {
        auto found = components.find(path);
        return found != components.end() &&
               std::find(found->second.begin(), found->second.end(), type) != found->second.end();
    }
};

TEST_F(BattleContent, TheBattleSceneHoldsWhatTheSetUpLooksUpAndItsPlayAreaLiesInsideThePathGrid) {
    Layout layout;
    const json scene = Scene();
    for (const json& o : scene["objects"])
        layout.Walk(o, "", {0, 0});
    // One battlefield object carries the controllers, the map and the point holders: the set-up looks up its
    // children, the wall opening and the trap skills look it up by the name "BattleScreen", and the walk state
    // finds the tower wall line below the driver's object.
    ASSERT_TRUE(layout.Has("BattleScreen", "BattleSceneControl"));
    ASSERT_TRUE(layout.Has("BattleScreen", "BattleSystemControl"));
    const std::vector<std::string> tiles = {"0", "1", "2", "3"};
    const std::vector<std::string>& map = layout.children["BattleScreen/Map"];
    ASSERT_GE(map.size(), tiles.size());
    EXPECT_EQ(std::vector<std::string>(map.begin(), map.begin() + 4), tiles);
    for (const std::string& t : tiles)
        EXPECT_TRUE(layout.Has("BattleScreen/Map/" + t, "TextureBackedSprite")) << t;
    const std::vector<std::string> groups = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
    for (const char* holder : {"BattleScreen/PlayerPoints", "BattleScreen/EnemyPoints", "BattleScreen/TDPoints"})
        EXPECT_TRUE(layout.Has(holder, "RoleSpawn")) << holder;
    EXPECT_EQ(layout.children["BattleScreen/PlayerPoints"], groups);
    EXPECT_EQ(layout.children["BattleScreen/EnemyPoints"], groups);
    const json table = Table();
    for (const json& bg : table["backgrounds"]) {
        const std::string wall = "BattleScreen/Map/Wall_" + bg["id"].get<std::string>();
        EXPECT_TRUE(layout.Has(wall + "/Wall", "SpriteRenderer")) << wall;
        EXPECT_FALSE(layout.children[wall + "/Wall/Wall_Line"].empty()) << wall;
    }
    EXPECT_TRUE(layout.Has("Main Camera", "CameraControl"));
    EXPECT_TRUE(layout.Has("Canvas", "CanvasScaler"));
    EXPECT_TRUE(layout.Has("Canvas/LittleMap", "BattleLittleMap"));
    for (const json& c : layout.object["Canvas/LittleMap"]["components"])
        if (c["type"] == "BattleLittleMap") EXPECT_EQ(c["mapCamera"], "@BattleScreen/Map");
    EXPECT_TRUE(layout.world.count("Canvas/LittleMap/Map/UnitGo"));

    // Everything that stands or walks lies on the path grid: every group's hero and its two rows of five
    // soldiers (the formation's reach around the anchor), every tower point of the three backgrounds, and
    // what the camera shows from either end of its line.
    AStar grid;
    const Vector2 low = grid.OriginPos;
    const Vector2 high = low + Vector2(std::ceil(grid.MapWidth / AStar::CellSize) * AStar::CellSize,
                                       std::ceil(grid.MapHeight / AStar::CellSize) * AStar::CellSize);
    auto inside = [&](Vector2 p, const std::string& what) {
        EXPECT_TRUE(p.x >= low.x && p.y >= low.y && p.x < high.x && p.y < high.y)
            << what << " at (" << p.x << ", " << p.y << ") is off the path grid";
    };
    const float reach = 2.0f; // the soldiers' slots lie within 1.5 of their anchor; a unit's own size beyond
    for (const char* side : {"BattleScreen/PlayerPoints/", "BattleScreen/EnemyPoints/"})
        for (const std::string& g : groups)
            for (Vector2 d :
                 {Vector2(reach, reach), Vector2(-reach, reach), Vector2(reach, -reach), Vector2(-reach, -reach)})
                inside(layout.world[side + g] + d, side + g);
    const Vector2 towers = layout.world["BattleScreen/TDPoints"];
    const std::vector<Vector2> points10001 = {
        {5.234f, 6.478f}, {8.146f, 6.021f}, {9.762f, 5.237f}, {11.165f, 4.471f}, {12.028f, 2.873f}};
    const std::vector<Vector2> points10000 = {
        {5.096f, 6.054f}, {7.466f, 5.602f}, {8.738f, 5.144f}, {10.195f, 4.129f}, {10.429f, 3.151f}};
    for (const auto* points : {&points10000, &points10001})
        for (Vector2 p : *points)
            for (Vector2 d : {Vector2(0.6f, 0.6f), Vector2(-0.6f, -0.6f)})
                inside(towers + p + d, "a tower point");
    // Every corner of every wall collider: a wall cut by the grid's edge leaves a gap round which units crowd
    // off the grid.
    for (const json& bg : table["backgrounds"]) {
        const std::string line = "BattleScreen/Map/Wall_" + bg["id"].get<std::string>() + "/Wall/Wall_Line";
        for (const std::string& segment : layout.children[line]) {
            const json& o = layout.object[line + "/" + segment];
            EXPECT_EQ(o.value("layer", ""), "Wall") << segment;
            float angle = 0, length = 0, thickness = 0;
            for (const json& c : o["components"]) {
                if (c["type"] == "Transform" && c.contains("localRotation"))
                    angle = c["localRotation"][2].get<float>() * 3.14159265f / 180;
                if (c["type"] == "BoxCollider2D")
                    length = c["size"][0].get<float>(), thickness = c["size"][1].get<float>();
            }
            EXPECT_GT(length * thickness, 0) << segment;
            const Vector2 along(std::cos(angle), std::sin(angle)), across(-along.y, along.x);
            for (float u : {-0.5f, 0.5f})
                for (float v : {-0.5f, 0.5f})
                    inside(layout.world[line + "/" + segment] + along * (u * length) + across * (v * thickness),
                           segment);
        }
    }
    for (const json& c : layout.object["Main Camera"]["components"]) {
        if (c["type"] != "CameraControl") continue;
        for (const char* end : {"pos1", "pos2"}) {
            Vector2 p(c[end][0].get<float>(), c[end][1].get<float>());
            EXPECT_FLOAT_EQ(c[end][2].get<float>(), 0) << end;
            // 3.6 units above and below, 16:9 across.
            for (Vector2 d : {Vector2(6.4f, 3.6f), Vector2(-6.4f, -3.6f)})
                inside(p + d * 0.98f, end);
        }
    }
}

// The opening marches head for the other side's points: a player unit for the "EnemyPoint" named like its own
// anchor, an enemy unit for the "PlayerPoint", falling back on the point at its group index in the tagged
// collection (scene order). Each side's nine anchors are those points, in group order, so the name and the index
// lead to the same point, straight across the battle line.
TEST_F(BattleContent, EveryGroupHasAMarchPointOfTheOtherSideNamedAndOrderedLikeItsAnchor) {
    Layout layout;
    std::vector<std::pair<std::string, std::string>> tagged; // tag, path, in scene order
    std::function<void(const json&, const std::string&)> collect = [&](const json& o, const std::string& parent) {
        const std::string path = parent.empty() ? o.value("name", "") : parent + "/" + o.value("name", "");
        if (o.contains("tag")) tagged.emplace_back(o["tag"], path);
        for (const json& child : o.value("children", json::array()))
            collect(child, path);
    };
    const json scene = Scene();
    for (const json& o : scene["objects"]) {
        layout.Walk(o, "", {0, 0});
        collect(o, "");
    }
    for (const auto& [tag, holder] : {std::pair<std::string, std::string>{"PlayerPoint", "BattleScreen/PlayerPoints"},
                                      {"EnemyPoint", "BattleScreen/EnemyPoints"}}) {
        std::vector<std::string> points;
        for (const auto& [t, path] : tagged)
            if (t == tag) points.push_back(path);
        ASSERT_EQ(points.size(), 9u) << tag;
        for (int g = 0; g < 9; ++g)
            EXPECT_EQ(points[g], holder + "/" + std::to_string(g)) << tag;
    }
    // A march toward the point opposite moves a unit toward the other side: the player's points lie on the
    // player's side of the enemy's, group by group.
    for (int g = 0; g < 9; ++g) {
        const Vector2 own = layout.world["BattleScreen/PlayerPoints/" + std::to_string(g)];
        const Vector2 target = layout.world["BattleScreen/EnemyPoints/" + std::to_string(g)];
        EXPECT_GT(std::hypot(target.x - own.x, target.y - own.y), 3) << g; // farther than the march of 3
    }
}

// The skill parts load their interface by path and find its pieces by name: the buttons under
// "BattleUI/CountrySkill", the cursor with its "icon", the popup burst, the energy part of the heroes' bars, the
// popup on every hero, what the skill table names (button faces, buff icons, side effects, mines), and the test
// battle's scene and templates.
TEST_F(BattleContent, TheSkillInterfaceAndTheTestBattleHoldWhatTheSkillsLoadAndFindByName) {
    Layout layout;
    const json scene = Scene();
    for (const json& o : scene["objects"])
        layout.Walk(o, "", {0, 0});
    const std::vector<std::string>& buttons = layout.children["Canvas/BattleUI/CountrySkill"];
    ASSERT_EQ(buttons.size(), 4u) << "the team copy's four members need four buttons";
    for (const std::string& b : buttons) {
        const std::string path = "Canvas/BattleUI/CountrySkill/" + b;
        ASSERT_TRUE(layout.Has(path, "HeroSkillManager")) << path;
        const json manager = [&] {
            for (const json& c : layout.object[path]["components"])
                if (c["type"] == "HeroSkillManager") return c;
            return json();
        }();
        for (const char* field : {"icon", "mask", "lvLimmit"})
            EXPECT_TRUE(manager.contains(field)) << path << " " << field;
        EXPECT_TRUE(layout.Has(path + "/Lock/Text", "Text")) << path;
    }
    EXPECT_TRUE(layout.Has("EventSystem", "EventSystem")) << "the buttons are pressed and dragged";

    Handle<SceneObject> cursor = Make("SkillPrefabs/Skill_Cursor");
    ASSERT_TRUE(cursor);
    EXPECT_TRUE(Child(*cursor, "icon"));
    DestroyImmediate(cursor.Get());
    Handle<SceneObject> burst = Make("NewPrefabs/BattleSystem/UI/SkillFreeEffect");
    EXPECT_TRUE(burst && burst->GetComponent<SpriteRenderer>());
    if (burst) DestroyImmediate(burst.Get());

    for (const char* bar : {"PlayerHeroHUD", "EnemyHeroHUD"}) {
        Handle<SceneObject> o = Make(std::string("NewPrefabs/BattleSystem/UI/") + bar);
        ASSERT_TRUE(o) << bar;
        Handle<HeroEnergySkillItem> energy = o->GetComponent<HeroEnergySkillItem>();
        ASSERT_TRUE(energy) << bar;
        EXPECT_TRUE(energy->SkillBar && energy->heroMask && energy->text_Hp) << bar;
        if (energy->SkillBar) EXPECT_EQ(energy->SkillBar->fillAmount(), 0) << bar;
        DestroyImmediate(o.Get());
    }
    const json table = Table();
    for (const json& model : table["models"]) {
        if (model["kind"] != "hero") continue;
        const std::string id = std::to_string(model["id"].get<int>());
        Handle<SceneObject> o = Make("NewPrefabs/BattleSystem/Actor/Actor" + id);
        ASSERT_TRUE(o) << id;
        Handle<HeroSkillFreeUI> popup = o->GetComponentInChildren<HeroSkillFreeUI>(true);
        ASSERT_TRUE(popup) << id;
        EXPECT_TRUE(popup->txtName && popup->icon && popup->content) << id;
        DestroyImmediate(o.Get());
        // The popup's face is the hero's model.
        Handle<SceneObject> face = Make("SpritePrefabs/" + id);
        EXPECT_TRUE(face && face->GetComponent<SpriteRenderer>() && face->GetComponent<SpriteRenderer>()->sprite) << id;
        if (face) DestroyImmediate(face.Get());
    }

    const std::set<long long> sideEffects = {140005, 140007, 140008, 140076, 140052};
    const std::set<long long> traps = {147101, 147112, 147113, 147118};
    const json skills = ReadJson(fs::path(GARRISON_SAMPLE_DIR) / "tables" / "PBSkill.json");
    for (const json& skill : skills["PBSkillList"]) {
        const long long id = skill["Id"], effect = skill.value("Effects", 0LL);
        SCOPED_TRACE(id);
        Handle<SceneObject> face = Make("SpritePrefabs/" + std::to_string(id));
        EXPECT_TRUE(face && face->GetComponent<SpriteRenderer>());
        if (face) DestroyImmediate(face.Get());
        if (sideEffects.count(effect) || id == 147121)
            for (const char* side : {"_Player", "_Enemy"}) {
                Handle<SceneObject> o = Make("SkillPrefabs/" + std::to_string(effect) + side);
                EXPECT_TRUE(o) << side;
                if (o) DestroyImmediate(o.Get());
            }
        if (traps.count(id)) {
            // A mine sets itself off by its trigger, whatever the height of the unit that steps on it.
            Handle<SceneObject> mine = Make("SkillPrefabs/" + std::to_string(effect));
            ASSERT_TRUE(mine);
            Handle<BoxCollider> trigger = mine->GetComponent<BoxCollider>();
            ASSERT_TRUE(trigger);
            EXPECT_TRUE(trigger->isTrigger);
            EXPECT_GE(trigger->size().z, 20);
            DestroyImmediate(mine.Get());
        }
        std::string icons = skill.value("Bufficon", "");
        for (size_t from = 0; from <= icons.size();) {
            size_t bar = std::min(icons.find('|', from), icons.size());
            const std::string icon = icons.substr(from, bar - from);
            from = bar + 1;
            if (icon.empty()) continue;
            Handle<SceneObject> o = Make("SpritePrefabs/BuffIcon/" + icon);
            EXPECT_TRUE(o && o->GetComponent<SpriteRenderer>()) << icon;
            if (o) DestroyImmediate(o.Get());
        }
    }
    for (const char* name : {"147101_Hit", "147112_Hit", "zhaohuan_Player", "zhaohuan_Enemy", "FontNumberAtkUI",
                             "FontNumberDefUI", "stun_Hero", "stun_Soldier"}) {
        Handle<SceneObject> o = Make(std::string("SkillPrefabs/") + name);
        EXPECT_TRUE(o) << name;
        if (o) DestroyImmediate(o.Get());
    }

    // The stand-alone test battle's scene: the battle scene with the skill test tool on the battlefield and
    // without the skill buttons, which no skill control would bind; and a template for every model of its
    // built-in input.
    Layout test;
    const json testScene = ReadJson(folder_ / "app" / "Scenes" / "TestBattle.scene.json");
    for (const json& o : testScene["objects"])
        test.Walk(o, "", {0, 0});
    EXPECT_TRUE(test.Has("BattleScreen", "SkillTestTool"));
    EXPECT_TRUE(test.Has("BattleScreen", "BattleSystemControl"));
    EXPECT_FALSE(test.object.count("Canvas/BattleUI"));
    for (int model : {110006, 151001, 110001, 110071, 220201, 151202}) {
        Handle<SceneObject> o = Make("NewPrefabs/BattleSystem/Actor/Actor" + std::to_string(model));
        EXPECT_TRUE(o && o->GetComponent<SpriteAnimator>()) << model;
        if (o) DestroyImmediate(o.Get());
    }
    for (const char* name : {"NewPrefabs/BattleSystem/Weapon/mofaqiu_Golden", "NewEffect/Battle/yan_10001_Hero",
                             "NewEffect/Battle/yan_10001_Solider"}) {
        Handle<SceneObject> o = Make(name);
        EXPECT_TRUE(o) << name;
        if (o) DestroyImmediate(o.Get());
    }
}

} // namespace
} // namespace garrison::testing
