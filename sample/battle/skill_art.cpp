// The skills' side of the sample's battle content: what the skill table and the skill interface name.
//
//   SkillPrefabs/{Effects}                 the effect of each skill (a trap skill's: its mine, with a trigger)
//   SkillPrefabs/{Effects}_Player, _Enemy  the side variants of the effects that have them, and the two-stage
//                                          skill's introduction
//   SkillPrefabs/147101_Hit, 147112_Hit    what a mine's blast shows
//   SkillPrefabs/zhaohuan_Player, _Enemy   the flash of summoned soldiers
//   SkillPrefabs/{body}, {body}_Hero, {body}_Soldier   the body effects of buffs
//   SkillPrefabs/FontNumberAtkUI, FontNumberDefUI      the numbers of attack and defence growth
//   SkillPrefabs/Skill_Cursor              the cursor dragged from a hand-aimed skill's button
//   SpritePrefabs/{skill id}, SpritePrefabs/BuffIcon/{icon}, SpritePrefabs/{hero model id}   button faces,
//                                          buff icons and the heroes' faces in their skill popups
//   NewPrefabs/BattleSystem/UI/SkillFreeEffect, SkillName   the burst of a skill popup, a passive's name
//   AudioPrefabs/SkillAudio/{n}, Audio_{n} the skill sounds (skills play the bare number; the preload list
//                                          names them "Audio_" + number)
//   Scenes/TestBattle.scene.json and the unit templates of the test battle's built-in input

#include "art.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace art {

namespace {

constexpr const char* kSkills = "Resources/HotUpdate/SkillPrefabs/";
constexpr const char* kSprites = "Resources/HotUpdate/SpritePrefabs/";
constexpr const char* kArt = "BattleArt/Skills/";

// Effects whose name the behaviour factory gives a side suffix.
const std::set<long long> kSideEffects = {140005, 140007, 140008, 140076, 140052};
// The skill whose release first plays "{id}_Player" or "{id}_Enemy".
constexpr long long kTwoStageSkill = 147121;
// The trap skills: their effect is the mine they lay.
const std::set<long long> kTrapSkills = {147101, 147112, 147113, 147118};

struct Tint {
    std::string ring, glow; // the burst's rim and fill
};

const Tint kNeutral{"#F2C230", "#FFE070"};
const Tint kPlayer{"#4F8FFF", "#A8CBFF"};
const Tint kEnemy{"#FF5A4A", "#FFB4A8"};

// Four frames of a ring growing and fading, with sparks.
std::string BurstFrame(const Tint& look, int frame, int pixels, const std::string& kind) {
    const double t = (frame + 1) / 4.0;
    std::string body;
    if (kind == "blast") {
        body = Circle(0, 0, 0.35 + 0.6 * t, "#5A5A58", "", 0.5 * (1.2 - t)) +
               Star(0, 0, 0.3 + 0.6 * t, 0.2 + 0.3 * t, 9, "#FF8A20", frame * 0.3) +
               Circle(0, 0, 0.25 * (1.1 - t), "#FFF2B0", "", 1);
    } else if (kind == "summon") {
        body = Ellipse(0, 0.3, 0.25 + 0.7 * t, (0.25 + 0.7 * t) * 0.45, "none", 1, look.ring) +
               Rect(-0.12, -0.9 + 0.3 * t, 0.24, 1.2, look.glow, 0.1, "") +
               Circle(0, -0.3, 0.2 * (1.2 - t), "#FFFFFF", "", 0.9);
    } else {
        body = Ellipse(0, 0, 0.3 + 0.65 * t, (0.3 + 0.65 * t) * 0.6, "none", 1, look.ring) +
               Ellipse(0, 0, 0.2 + 0.6 * t, (0.2 + 0.6 * t) * 0.6, look.glow, 0.35, "") +
               Star(0, -0.3 * t, 0.2, 0.08, 4, "#FFFFFF", frame * 0.5);
    }
    return Svg(pixels, pixels, body, "-1 -1 2 2");
}

void WriteSkillBurst(const std::string& name, const Tint& look, int pixels, const std::string& kind) {
    std::vector<std::string> frames;
    for (int f = 0; f < 4; ++f) {
        const std::string art = std::string(kArt) + name + "_" + std::to_string(f);
        WriteIfChanged("Resources/HotUpdate/" + art + ".svg", BurstFrame(look, f, pixels, kind));
        frames.push_back("HotUpdate/" + art);
    }
    // 4 frames at 8 a second: one round in the half second an effect is shown.
    WriteJson(kSkills + name + ".template.json", SpriteTemplate(name, frames, 30, 8));
}

// A mine: a dark disc with a red light. Its trigger sets it off when a unit steps on it; it reaches far in z, since
// units stand at z = y / 10.
void WriteMine(const std::string& name) {
    const std::string art = std::string(kArt) + name + "_mine";
    WriteIfChanged("Resources/HotUpdate/" + art + ".svg",
                   Svg(28, 28,
                       Circle(0, 0, 0.85, "#3A3A34", "#1A1A18", 1) + Circle(0, 0, 0.5, "#55554C", "", 1) +
                           Circle(0, 0, 0.2, "#FF3020", "", 1),
                       "-1 -1 2 2"));
    Json mine = SpriteTemplate(name, {"HotUpdate/" + art}, 5, 0);
    mine["components"].push_back(
        {{"type", "BoxCollider"}, {"isTrigger", true}, {"center", Vec({0, 0, 0})}, {"size", Vec({0.4, 0.4, 40})}});
    WriteJson(kSkills + name + ".template.json", mine);
}

// A chime of a few notes, its pitch from the sound's number so that the skills sound apart.
void WriteSkillSound(long long number) {
    const int root = 62 + static_cast<int>(number % 12);
    auto chime = Tones(0.8, {{Midi(root), 0, 0.6, 0.3}, {Midi(root + 4), 0.1, 0.6, 0.25}, {Midi(root + 7), 0.2, 0.6, 0.2}},
                       false);
    WriteSound("SkillAudio", std::to_string(number), chime, false, 0.7);
    WriteSound("SkillAudio", "Audio_" + std::to_string(number), chime, false, 0.7);
}

// A sprite template: what ResourcesManager::LoadSprite reads a sprite from.
void WriteSpritePrefab(const std::string& path, const std::string& sprite) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    WriteJson(kSprites + path + ".template.json",
              {{"name", name},
               {"components", Json::array({Transform({0, 0, 0}), {{"type", "SpriteRenderer"}, {"sprite", sprite}}})}});
}

// A round button face with a mark by the skill's area kind, tinted by its id.
void WriteSkillIcon(long long id, int areaType) {
    static const char* tints[] = {"#C0563A", "#3A7AC0", "#5AA040", "#B0902A", "#8A50B0", "#3AA0A0"};
    const std::string tint = tints[id % 6];
    std::string mark;
    switch (areaType) {
    case 1: mark = Rect(-0.6, -0.16, 1.2, 0.32, "#FFFFFF", 0.1, ""); break;
    case 2: mark = Rect(-0.5, -0.5, 0.3, 1.0, "#FFFFFF", 0, "") + Rect(0.2, -0.2, 0.3, 0.7, "#FFFFFF", 0, ""); break;
    case 3: mark = Circle(0, 0, 0.42, "none", "#FFFFFF", 1) + Circle(0, 0, 0.1, "#FFFFFF", "", 1); break;
    default: mark = Star(0, 0, 0.55, 0.22, 5, "#FFFFFF", -1.5708); break;
    }
    const std::string art = std::string(kArt) + "Icons/" + std::to_string(id);
    WriteIfChanged("Resources/HotUpdate/" + art + ".svg",
                   Svg(72, 72, Circle(0, 0, 0.95, "#1A1A18", "", 1) + Circle(0, 0, 0.85, tint, "#F2C230", 1) + mark,
                       "-1 -1 2 2"));
    WriteSpritePrefab(std::to_string(id), "HotUpdate/" + art);
}

// A buff icon: green arrow up for a buff, red cross-hatch for a debuff.
void WriteBuffIcon(const std::string& icon) {
    const bool debuff = icon.rfind("debuff", 0) == 0;
    const std::string body =
        debuff ? Rect(-0.9, -0.9, 1.8, 1.8, "#3A1010", 0.3, "#FF5040") + Star(0, 0, 0.7, 0.2, 4, "#FF6A50", 0.785)
               : Rect(-0.9, -0.9, 1.8, 1.8, "#10301A", 0.3, "#60E070") +
                     Rect(-0.18, -0.2, 0.36, 0.8, "#80FF90", 0, "") + Star(0, -0.3, 0.55, 0.3, 3, "#80FF90", -1.5708);
    const std::string art = std::string(kArt) + "BuffIcons/" + icon;
    WriteIfChanged("Resources/HotUpdate/" + art + ".svg", Svg(16, 16, body, "-1 -1 2 2"));
    WriteSpritePrefab("BuffIcon/" + icon, "HotUpdate/" + art);
}

// A buff's effect on a body: a pulsing ring under the unit (bigger for heroes).
void WriteBodyEffect(const std::string& name) {
    const Tint look = name == "stun" ? Tint{"#FFF050", "#FFFFA0"} : Tint{"#60E0FF", "#B0F0FF"};
    for (const auto& [suffix, pixels] : {std::pair{std::string(), 56}, {std::string("_Hero"), 72}, {std::string("_Soldier"), 48}}) {
        std::vector<std::string> frames;
        for (int f = 0; f < 3; ++f) {
            const double r = 0.6 + 0.12 * f;
            const std::string art = std::string(kArt) + "Body/" + name + suffix + "_" + std::to_string(f);
            const std::string body = name == "stun"
                                         ? Star(0, -0.55, 0.35, 0.14, 5, look.glow, f * 0.6) +
                                               Circle(0.4, -0.45, 0.1, look.ring, "", 1)
                                         : Ellipse(0, 0.2, r, r * 0.5, "none", 1, look.ring) +
                                               Ellipse(0, 0.2, r * 0.9, r * 0.45, look.glow, 0.25, "");
            WriteIfChanged("Resources/HotUpdate/" + art + ".svg", Svg(pixels, pixels, body, "-1 -1 2 2"));
            frames.push_back("HotUpdate/" + art);
        }
        WriteJson(kSkills + name + suffix + ".template.json", SpriteTemplate(name + suffix, frames, 20, 6));
    }
}

// A floating number in world space, for the growth buffs' gains.
void WriteNumber(const std::string& name, const std::string& colour) {
    WriteJson(kSkills + name + ".template.json",
              {{"name", name},
               {"components", Json::array({Transform({0, 0, 0}),
                                           {{"type", "TextMesh"},
                                            {"text", "+0"},
                                            {"fontSize", 24},
                                            {"characterSize", 0.012},
                                            {"anchor", "MiddleCenter"},
                                            {"alignment", "Center"},
                                            {"color", colour}}})}});
}

std::vector<std::string> SplitBar(const std::string& text) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= text.size()) {
        size_t bar = text.find('|', from);
        if (bar == std::string::npos) bar = text.size();
        parts.push_back(text.substr(from, bar - from));
        from = bar + 1;
    }
    return parts;
}

long long NumberOf(const Json& skill, const char* key) {
    return skill.contains(key) ? skill.at(key).get<long long>() : 0;
}

// The interface pieces the skill buttons and popups instantiate.
void WriteInterfacePieces() {
    // The cursor: an overlay ring that follows the pointer while a button is dragged; "icon" carries it.
    const std::string ring = std::string(kArt) + "cursor";
    WriteIfChanged("Resources/HotUpdate/" + ring + ".svg",
                   Svg(96, 96,
                       Circle(0, 0, 0.9, "#FFFFFF", "#FFE070", 0.15) + Circle(0, 0, 0.9, "none", "#FFE070", 1) +
                           Circle(0, 0, 0.08, "#FFE070", "", 1),
                       "-1 -1 2 2"));
    WriteJson(kSkills + std::string("Skill_Cursor.template.json"),
              {{"name", "Skill_Cursor"},
               {"layer", "UI"},
               {"components", Json::array({Rt({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {0, 0})})},
               {"children", Json::array({{{"name", "icon"},
                                          {"layer", "UI"},
                                          {"components", Json::array({Rt({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {96, 96}, {0, 0}),
                                                                      {{"type", "Image"},
                                                                       {"sprite", "HotUpdate/" + ring},
                                                                       {"raycastTarget", false}}})}}})}});
    // The burst behind a hero's name when it releases a skill.
    std::vector<std::string> frames;
    for (int f = 0; f < 4; ++f) {
        const std::string art = std::string(kArt) + "SkillFreeEffect_" + std::to_string(f);
        WriteIfChanged("Resources/HotUpdate/" + art + ".svg", BurstFrame(kNeutral, f, 64, "ring"));
        frames.push_back("HotUpdate/" + art);
    }
    WriteJson("Resources/HotUpdate/NewPrefabs/BattleSystem/UI/SkillFreeEffect.template.json",
              SpriteTemplate("SkillFreeEffect", frames, 34, 10));
    // A passive's name over its hero's bar.
    WriteJson("Resources/HotUpdate/NewPrefabs/BattleSystem/UI/SkillName.template.json",
              {{"name", "SkillName"},
               {"layer", "UI"},
               {"components", Json::array({Rt({0.5, 0.5}, {0.5, 0.5}, {0.5, 0}, {160, 24}, {0, 14}),
                                           Text("", 16, "#FFE070FF", "LowerCenter"),
                                           {{"type", "Outline"}, {"effectColor", "#140C08FF"}}})}});
}

} // namespace

void WriteSkillArt(const Json& skills, const Json& units) {
    std::set<long long> effects, sounds, icons;
    std::set<std::string> buffIcons, bodies;
    for (const Json& skill : skills.at("PBSkillList")) {
        const long long id = NumberOf(skill, "Id"), effect = NumberOf(skill, "Effects");
        if (effect != 0 && effects.insert(effect).second) {
            if (kTrapSkills.count(id)) {
                WriteMine(std::to_string(effect));
            } else {
                WriteSkillBurst(std::to_string(effect), kNeutral, 96, "ring");
            }
            if (kSideEffects.count(effect) || id == kTwoStageSkill) {
                WriteSkillBurst(std::to_string(effect) + "_Player", kPlayer, 112, "ring");
                WriteSkillBurst(std::to_string(effect) + "_Enemy", kEnemy, 112, "ring");
            }
        }
        if (long long sound = NumberOf(skill, "SkillSound"); sound != 0 && sounds.insert(sound).second)
            WriteSkillSound(sound);
        if (icons.insert(id).second) WriteSkillIcon(id, static_cast<int>(NumberOf(skill, "SelectAreaType")));
        for (const std::string& icon : SplitBar(skill.value("Bufficon", "")))
            if (!icon.empty() && buffIcons.insert(icon).second) WriteBuffIcon(icon);
        for (const std::string& body : SplitBar(skill.value("BodyEffect", "")))
            if (!body.empty() && bodies.insert(body).second) WriteBodyEffect(body);
    }
    for (const char* hit : {"147101_Hit", "147112_Hit"})
        WriteSkillBurst(hit, kNeutral, 80, "blast");
    WriteSkillBurst("zhaohuan_Player", kPlayer, 72, "summon");
    WriteSkillBurst("zhaohuan_Enemy", kEnemy, 72, "summon");
    WriteNumber("FontNumberAtkUI", "#FF9A40FF");
    WriteNumber("FontNumberDefUI", "#60C0FFFF");
    // The heroes' faces in their skill popups: the first frame of each hero model.
    for (const Json& model : units.at("models"))
        if (model.at("kind") == "hero") {
            const std::string id = std::to_string(model.at("id").get<int>());
            WriteSpritePrefab(id, "HotUpdate/BattleArt/Units/Actor" + id + "/base_135");
        }
    WriteInterfacePieces();
}

void AddEnergyBar(Json& components, Json& children, double width) {
    components.push_back({{"type", "HeroEnergySkillItem"}});
    // Under the HP bar: a dark frame ("Mask") and the golden energy fill ("SkillBar/Value"), filled from the left.
    children.push_back({{"name", "Mask"},
                        {"components", Json::array({Rt({0, 0}, {1, 0}, {0.5, 1}, {0, 5}, {0, -1}),
                                                    ImageOf("#1A1A18E6")})}});
    children.push_back(
        {{"name", "SkillBar"},
         {"components", Json::array({Rt({0, 0}, {1, 0}, {0.5, 1}, {-2, 3}, {0, -2})})},
         {"children", Json::array({{{"name", "Value"},
                                    {"components", Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}),
                                                                {{"type", "Image"},
                                                                 {"color", "#F2C230FF"},
                                                                 {"imageType", "Filled"},
                                                                 {"fillMethod", "Horizontal"},
                                                                 {"fillOrigin", 0},
                                                                 {"fillAmount", 0},
                                                                 {"raycastTarget", false}}})}}})}});
    // The hero's HP as a number, right of the bar.
    children.push_back({{"name", "Text_Hp"},
                        {"components", Json::array({Rt({1, 0.5}, {1, 0.5}, {0, 0.5}, {width, 14}, {4, 0}),
                                                    Text("", 11, "#FFFFFFFF", "MiddleLeft"),
                                                    {{"type", "Outline"}, {"effectColor", "#140C08FF"}}})}});
}

Json SkillFreePopup() {
    // Over the hero's head: its face and its name, hidden until it releases a skill.
    Json name = {{"name", "Name"},
                 {"components", Json::array({Transform({0, 0.55, 0}),
                                             {{"type", "TextMesh"},
                                              {"text", ""},
                                              {"fontSize", 22},
                                              {"characterSize", 0.012},
                                              {"anchor", "MiddleCenter"},
                                              {"alignment", "Center"},
                                              {"richText", true},
                                              {"color", "#FFFFFFFF"}}})}};
    Json icon = {{"name", "Icon"},
                 {"components", Json::array({Transform({0, 0.85, 0}), {{"type", "SpriteRenderer"}, {"sortingOrder", 33}}})}};
    Json content = {{"name", "Content"}, {"components", Json::array({Transform({0, 0, 0})})},
                    {"children", Json::array({name, icon})}};
    return {{"name", "SkillFree"},
            {"components", Json::array({Transform({0, 0, 0}), {{"type", "HeroSkillFreeUI"}}})},
            {"children", Json::array({content})}};
}

Json SkillButtons() {
    // Four buttons along the bottom, named so that their order is their index; each a face, the cooldown
    // cover over it and a lock marker with its text. The skill control shows those it binds.
    constexpr int kButtons = 4;
    constexpr double kSize = 72, kGap = 14;
    Json buttons = Json::array();
    for (int i = 0; i < kButtons; ++i) {
        const std::string name = "Skill" + std::to_string(i);
        const std::string path = "@Canvas/BattleUI/CountrySkill/" + name;
        const double x = (i - (kButtons - 1) / 2.0) * (kSize + kGap);
        Json mask = {{"name", "Mask"},
                     {"active", false},
                     {"components", Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}),
                                                 {{"type", "Image"},
                                                  {"color", "#000000A8"},
                                                  {"imageType", "Filled"},
                                                  {"fillMethod", "Radial360"},
                                                  {"fillOrigin", 2},
                                                  {"fillClockwise", false},
                                                  {"fillAmount", 1},
                                                  {"raycastTarget", false}}})}};
        Json lock = {{"name", "Lock"},
                     {"active", false},
                     {"components", Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}), ImageOf("#000000B4")})},
                     {"children", Json::array({Object("Text",
                                                      Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {-4, 0}, {0, 0}),
                                                                   Text("", 14, "#FFE070FF", "MiddleCenter")}),
                                                      Json::array())})}};
        Json face = {{"name", "Icon"},
                     {"components", Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}),
                                                 {{"type", "Image"}, {"color", "#FFFFFFFF"}, {"raycastTarget", true}}})}};
        buttons.push_back({{"name", name},
                           {"components", Json::array({Rt({0.5, 0}, {0.5, 0}, {0.5, 0}, {kSize, kSize}, {x, 0}),
                                                       {{"type", "HeroSkillManager"},
                                                        {"icon", path + "/Icon"},
                                                        {"mask", path + "/Mask"},
                                                        {"lvLimmit", path + "/Lock"}}})},
                           {"children", Json::array({face, mask, lock})}});
    }
    Json row = Object("CountrySkill", Json::array({Rt({0.5, 0}, {0.5, 0}, {0.5, 0}, {4 * (kSize + kGap), kSize}, {0, 16})}),
                      buttons);
    // Right of the buttons: the switch between releasing the player's skills by hand and automatically.
    Json autoButton = Object("Auto",
                             Json::array({Rt({0.5, 0}, {0.5, 0}, {0, 0}, {110, 36}, {2 * (kSize + kGap) + 10, 34}),
                                          {{"type", "Image"}, {"color", "#0A0F14C8"}, {"raycastTarget", true}},
                                          {{"type", "Button"}}}),
                             Json::array({Object("Text",
                                                 Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}),
                                                              Text("Auto", 16, "#FFFFFFFF", "MiddleCenter")}),
                                                 Json::array())}));
    return Object("BattleUI", Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0})}),
                  Json::array({row, autoButton}));
}

// ---- The stand-alone test battle ----

namespace {

// The skill under test, as the test tool's fields give it: a passive that its heroes fire on attack, striking
// around the target and stunning some of the struck. The skill file lacks its id, so the battle appends it.
const Json& TestedSkill() {
    static const Json tool = {{"type", "SkillTestTool"},
                              {"ID", 151010},
                              {"Type", 2},
                              {"PassiveValue", 0.5},
                              {"Name", "Test Salvo"},
                              {"SelectAreaType", 0},
                              {"AreaValue", 5},
                              {"TargetType", 12},
                              {"HarmType", 1},
                              {"HarmValue", 4},
                              {"HarmDelay", 0.2},
                              {"EffectDuration", 0.8},
                              {"IsGroup", true},
                              {"BeatCount", 1},
                              {"Range", 1.5},
                              {"AloneCD", 3},
                              {"Lv", 1},
                              {"Open", 1},
                              {"Effects", 151010},
                              {"SkillSound", 151010},
                              {"Bufficon", "debuff_stun"},
                              {"BodyEffect", "stun"},
                              {"BufType", "12"},
                              {"BufTargetType", 6},
                              {"BuffDuration", 2},
                              {"AtkBufValue", 0.6}};
    return tool;
}

// The built-in input's models, each the sample's unit of the nearest look, and what else the input names.
struct TestModel {
    int id;
    const char* looksLike;
};
constexpr TestModel kTestModels[] = {
    {110006, "Actor110"}, // the player's hero
    {151001, "Actor250"}, // the player's soldiers
    {110001, "Actor111"}, // the enemy's hero
    {110071, "Actor251"}, // the enemy's soldiers
    {220201, "Actor301"}, // the towers
    {151202, "Actor210"}, // the reinforcement's soldiers
};
constexpr long long kTestEffects[] = {142001, 142003, 141001, 143007};
constexpr long long kTestSounds[] = {142001, 143003, 143001, 180001};

} // namespace

void WriteTestBattle(const Json& battleSceneObjects) {
    Json objects = battleSceneObjects;
    bool placed = false;
    for (Json& object : objects) {
        if (object.value("name", "") == "BattleScreen") {
            object["components"].push_back(TestedSkill());
            placed = true;
        }
        // The test battle makes no skill control, so nothing would bind or hide the skill buttons.
        if (object.value("name", "") == "Canvas" && object.contains("children")) {
            Json& children = object["children"];
            for (size_t i = children.size(); i-- > 0;)
                if (children[i].value("name", "") == "BattleUI") children.erase(i);
        }
    }
    if (!placed) throw std::runtime_error("the battle scene has no \"BattleScreen\" for the skill test tool");
    WriteJson("Scenes/TestBattle.scene.json", {{"objects", objects}});

    for (const TestModel& model : kTestModels) {
        const std::string name = "Actor" + std::to_string(model.id);
        WriteJson("Resources/HotUpdate/NewPrefabs/BattleSystem/Actor/" + name + ".template.json",
                  {{"extends", std::string("HotUpdate/NewPrefabs/BattleSystem/Actor/") + model.looksLike}, {"name", name}});
    }
    // The tested skill's effect and sound, and those of the built-in skills.
    const Json& tool = TestedSkill();
    WriteSkillBurst(std::to_string(tool.at("Effects").get<long long>()), kNeutral, 96, "ring");
    WriteSkillSound(tool.at("SkillSound").get<long long>());
    for (long long effect : kTestEffects)
        WriteSkillBurst(std::to_string(effect), kNeutral, 96, "ring");
    for (long long sound : kTestSounds)
        WriteSkillSound(sound);
    // The player soldiers' shot and the heroes' death cries.
    const std::string shot = std::string(kArt) + "mofaqiu_Golden";
    WriteIfChanged("Resources/HotUpdate/" + shot + ".svg",
                   Svg(22, 22, Circle(0, 0, 0.9, "#FFE070", "", 0.5) + Circle(0, 0, 0.55, "#FFC020", "#A86A10", 1),
                       "-1 -1 2 2"));
    WriteJson("Resources/HotUpdate/NewPrefabs/BattleSystem/Weapon/mofaqiu_Golden.template.json",
              SpriteTemplate("mofaqiu_Golden", {"HotUpdate/" + shot}, 25, 0));
    for (const char* cry : {"Hero_die_qing_nan", "Hero_die_qing_nv"})
        WriteSound("AtkAudio", cry, Tones(0.7, {{Midi(64), 0, 0.3, 0.3}, {Midi(60), 0.25, 0.4, 0.3}}, true), false, 0.7);
}

} // namespace art
