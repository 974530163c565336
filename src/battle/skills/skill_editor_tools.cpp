/*
 * Sketches skill target areas, gathers the values skills dealt and writes test settings into skill
 * records. Put fills an outline's fields, and LateUpdate redraws from them every frame. The
 * statistics share one static map: immediate values, new buffs and buff ticks all end in the
 * longer StoreData, which merges them by caster name and skill id; LogProfilerResult then splits
 * the map by side and kind of caster, has SkillLogout write each side, and clears it. The test
 * tool is reached through the static Instance, which is null until an Awake has set it.
 */
#include "battle/skills/skill_editor_tools.h"

#include "battle/core/battle_notify.h"
#include "battle/skills/skill_behavior.h"
#include "battle/units/role_control.h"
#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/platform/application.h"
#include "engine/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"

#include <cmath>
#include <numbers>

namespace garrison {

// Reads the platform on each call and caches nothing, so callers may ask at any time; the entry
// points below return early when this is false.
bool SkillEditorToolsActive() {
    const RuntimePlatform platform = Application::platform();
    return Application::isEditor() || platform == RuntimePlatform::WindowsEditor ||
           platform == RuntimePlatform::OSXEditor;
}

namespace {

// Radians per degree, since std::cos and std::sin take radians.
constexpr float kDegrees = std::numbers::pi_v<float> / 180;

// v turned by `degrees` about z.
Vector3 TurnedAboutZ(Vector3 v, float degrees) {
    // The usual plane rotation, counterclockwise for positive degrees: {1, 0, 0} turned by 90
    // gives about {0, 1, 0}. z passes through unchanged.
    const float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

} // namespace

// ---- EffectPlayDraw ----

std::vector<EffectPlayDraw::Segment> EffectPlayDraw::Outline(Vector3 p) const {
    // Stays empty for a type other than 0 and 1, so OnDrawGizmos then has nothing to draw.
    std::vector<Segment> lines;
    if (type == 0) {
        // The sphere seen from the battle camera: its circle in the battlefield's plane.
        lines.reserve(kCircleSegments);
        auto at = [&](int i) {
            // Point i of the circle, in steps of 360 / 32 = 11.25 degrees. The cast to float comes
            // before the division, so no step is lost to integer rounding.
            const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kCircleSegments;
            return Vector3{p.x + Range * std::cos(t), p.y + Range * std::sin(t), p.z};
        };
        // The modulo closes the ring: the last segment, i = 31, ends at point 0.
        for (int i = 0; i < kCircleSegments; ++i)
            lines.push_back({at(i), at((i + 1) % kCircleSegments)});
    } else if (type == 1) {
        // f runs along the length and s is half the width, at a right angle to it. With p at the
        // origin, angle 0, leng 4 and Range 2, f is {4, 0, 0} and s is {0, 1, 0}, which gives the
        // corners (0, -1), (0, 1), (4, 1) and (4, -1).
        const Vector3 f = TurnedAboutZ({leng, 0, 0}, angle);
        const Vector3 s = TurnedAboutZ({1, 0, 0}, angle + 90) * (Range / 2);
        // Listed in order around the rectangle, because the loop joins neighbours; another order
        // would draw the diagonals.
        const Vector3 corners[4] = {p - s, p + s, p + f + s, p + f - s};
        for (int i = 0; i < 4; ++i)
            lines.push_back({corners[i], corners[(i + 1) % 4]});
    }
    return lines;
}

// The lines last one frame, so the outline is computed again on each call and follows an effect
// that moves.
void EffectPlayDraw::OnDrawGizmos() const {
    for (const Segment& line : Outline(transform().position()))
        DebugDraw::Line(line.a, line.b, Color::Blue());
}

void EffectPlayDraw::LateUpdate() {
    if (SkillEditorToolsActive()) OnDrawGizmos();
}

void EffectPlayDraw::Put(const Handle<Transform>& effect, const PBSkillProperty& skill, const Vector3Ref* euler) {
    // Leaves before the component is added, so outside the editor the effect object is not
    // changed.
    if (!effect || !SkillEditorToolsActive()) return;
    // An outline already on the object is reused, so a repeated call updates it and does not stack
    // a second one.
    Handle<EffectPlayDraw> draw = effect->GetComponent<EffectPlayDraw>();
    if (!draw) draw = effect->sceneObject().AddComponent<EffectPlayDraw>();
    draw->Range = skill.Range;
    draw->type = skill.SelectAreaType;
    draw->leng = skill.AreaValue;
    if (euler) draw->angle = euler->vec.z;
}

// ---- SkillSystemProfiler ----

SkillSystemProfiler::DamageMap SkillSystemProfiler::skillDamageMap =
    std::make_shared<OrderedMap<PersonRecord, SkillSystemProfiler::DataList>>();

namespace {

// The side's lord, standing in for a skill without a caster: used by the statistics only.
PersonRecord Lord(bool isPlayer) {
    // Every call makes a new record, so two lords of one side are different pointers; StoreData
    // finds the earlier one by its name.
    auto lord = std::make_shared<PersonProperty>();
    // This kind sends the record to the lords' group of the report, and IsPlayer picks the side.
    lord->AcotrType = ActorType::Mine;
    lord->IsPlayer = isPlayer;
    lord->HeroProperty = std::make_shared<HeroProperty>();
    lord->HeroProperty->Name = isPlayer ? SkillSystemProfiler::kPlayerLord : SkillSystemProfiler::kEnemyLord;
    return lord;
}

// An empty string stands for a missing person, a missing hero record or an unnamed hero alike;
// StoreData relies on this to fall back to the lord.
std::string HeroName(const PersonRecord& person) {
    return person && person->HeroProperty ? person->HeroProperty->Name : std::string();
}

std::string SoldierName(const PersonRecord& person) {
    return person && person->SoliderProperty ? person->SoliderProperty->Name : std::string();
}

// Adds `values` element by element when the list holds as many, else appends them.
void Accumulate(std::vector<float>& list, const std::vector<float>& values) {
    // Same length means add place by place: {10, 20} with {1, 2} becomes {11, 22}. Otherwise the
    // values go to the end: {10, 20} with {5} becomes {10, 20, 5}, and an empty list simply takes
    // them over.
    if (list.size() == values.size()) {
        for (size_t k = 0; k < values.size(); ++k)
            list[k] += values[k];
    } else {
        list.insert(list.end(), values.begin(), values.end());
    }
}

// Gives each report group a map of its own; copies of one DamageMap would share their contents.
SkillSystemProfiler::DamageMap NewMap() {
    return std::make_shared<OrderedMap<PersonRecord, SkillSystemProfiler::DataList>>();
}

} // namespace

void SkillSystemProfiler::StoreData(const std::shared_ptr<AbstractSkillBehavior>& skillInfor,
                                    const std::vector<float>& damage) {
    if (!SkillEditorToolsActive() || !skillInfor) return;
    // A behaviour's values are always booked as immediate; the lasting ones come from the two buff
    // methods.
    StoreData(skillInfor->actorAICtl, skillInfor->skillProperty(), skillInfor->IsPlayer(), true, damage);
}

void SkillSystemProfiler::StoreData(const RoleHandle& skillRole, const SkillRecord& skillPro, bool IsPlayer,
                                    bool isImmdiately, const std::vector<float>& damage) {
    if (!SkillEditorToolsActive() || !skillPro) return;
    PersonRecord caster = skillRole ? skillRole->HeroInfo : nullptr;
    // A caster without a name (or without a record) counts as its side's lord.
    if (HeroName(caster).empty()) caster = Lord(IsPlayer);
    // Copied before the search, as both the map's keys and the caster are compared by name and not
    // by pointer.
    const std::string name = HeroName(caster);

    // Built up front and kept only if the skill is new for this caster. Its lists start empty, so
    // Accumulate copies the values in. With no values the entry is still stored, and the report
    // names the skill with empty results.
    auto entry = std::make_shared<SkillProFilerData>();
    entry->PBSkillData = skillPro;
    Accumulate(isImmdiately ? *entry->ImmdediaEffectValue : *entry->EffectValue, damage);

    // Looks for a key with the caster's name. Whichever record came first stays the key, and its
    // side and kind decide where the report puts the shared entries.
    for (auto& [key, list] : *skillDamageMap) {
        if (!list || HeroName(key) != name) continue;
        for (const auto& known : *list) {
            if (!known->PBSkillData || known->PBSkillData->Id != skillPro->Id) continue;
            // The skill is already known: only the list of the matching kind grows, and the new
            // entry is dropped.
            Accumulate(isImmdiately ? *known->ImmdediaEffectValue : *known->EffectValue, damage);
            return;
        }
        // Known caster, new skill. Returning here keeps a second key with the same name out of the
        // map.
        list->push_back(entry);
        return;
    }
    (*skillDamageMap)[caster] = std::make_shared<std::vector<std::shared_ptr<SkillProFilerData>>>(1, entry);
}

void SkillSystemProfiler::StoreBuffData(const RoleHandle& skillRole, const SkillRecord& skillPro, bool IsPlayer,
                                        int bufType, const BuffAttribute& buff) {
    // Types 3, 4, 5 and 8 are booked by StoreBuffTickData on each tick; booking them here too
    // would count them twice.
    switch (bufType) {
    case 3:
    case 4:
    case 5:
    case 8:
    case 19:
    case 21:
        return;
    default:
        // The order attack, defence, HP, maximum HP must match the places used in
        // StoreBuffTickData, because Accumulate adds by position. StoreData makes the editor
        // check.
        StoreData(skillRole, skillPro, IsPlayer, false,
                  {buff.AtkBuffValue, buff.DefBuffValue, buff.HPBuffValue, static_cast<float>(buff.MaxHPBuffValue)});
    }
}

void SkillSystemProfiler::StoreBuffTickData(const RoleHandle& skillRole, const SkillRecord& skillPro, bool IsPlayer,
                                            int bufType, float amount) {
    if (!SkillEditorToolsActive()) return;
    // The places of a new record's amounts: attack, defence, HP, maximum HP.
    std::vector<float> values(4, 0.0f);
    // Only one place is filled, but all four are passed on so that the lengths match and ticks add
    // up. Two ticks of 15 for type 4 give {0, 15, 0, 0} and then {0, 30, 0, 0}.
    switch (bufType) {
    case 3:
    case 8:
        values[0] = amount;
        break;
    case 4:
        values[1] = amount;
        break;
    case 5:
        values[2] = amount;
        break;
    default:
        return;
    }
    StoreData(skillRole, skillPro, IsPlayer, false, values);
}

void SkillSystemProfiler::LogProfilerResult() {
    if (!SkillEditorToolsActive()) return;
    // [side][kind]: player first; heroes, soldiers, lords.
    DamageMap groups[2][3] = {{NewMap(), NewMap(), NewMap()}, {NewMap(), NewMap(), NewMap()}};
    // Sorts the casters into the six groups. The lists are shared pointers, so no entry is copied.
    for (const auto& [key, list] : *skillDamageMap) {
        if (!key) continue;
        int kind;
        switch (key->AcotrType) {
        case ActorType::Hero:
            kind = 0;
            break;
        case ActorType::Soldier:
            kind = 1;
            break;
        case ActorType::Mine:
            kind = 2;
            break;
        // Casters of another kind are left out of the report; the clear below still removes them.
        default:
            continue;
        }
        (*groups[key->IsPlayer ? 0 : 1][kind])[key] = list;
    }
    SkillLogout(groups[0][0], groups[0][1], groups[0][2], "我方技能使用情况");
    SkillLogout(groups[1][0], groups[1][1], groups[1][2], "敌方技能使用情况");
    // Empties the map in place, so holders of the same shared pointer see the fresh start as well.
    skillDamageMap->clear();
}

std::string SkillSystemProfiler::SkillLogout(const DamageMap& heroes, const DamageMap& soldiers, const DamageMap& lords,
                                             const std::string& title) {
    // A null group counts as empty, so a caller may pass null for a kind it does not have.
    auto empty = [](const DamageMap& group) { return !group || group->empty(); };
    if (!SkillEditorToolsActive() || (empty(heroes) && empty(soldiers) && empty(lords))) return {};
    static constexpr const char* kSeparator = "-----------------------------------------------------\n";
    std::string text = title + "\n";
    auto entries = [&](const DataList& list) {
        // A caster whose list is null still gets its heading, with no skills below it.
        if (!list) return;
        for (const auto& entry : *list) {
            if (!entry || !entry->PBSkillData) continue; // the game may have put one in
            const PBSkillProperty& skill = *entry->PBSkillData;
            // One line per entry: name, id and level from the skill record, then both value lists
            // as SkillValueFromat writes them.
            text += fmt::format("技能名称->{}  技能ID->{}  等级->{},  {} \n", skill.Name, skill.Id, skill.Lv,
                                SkillValueFromat(entry->PBSkillData, *entry->ImmdediaEffectValue, *entry->EffectValue));
        }
    };
    if (!empty(heroes)) {
        text += "----------------------武将技能使用情况-----------------------\n";
        for (const auto& [key, list] : *heroes) {
            text += fmt::format("武将->{}  技能使用及伤害值如下: \n", HeroName(key));
            entries(list);
        }
    }
    if (!empty(soldiers)) {
        text += kSeparator;
        text += "----------------------兵种技能使用情况---------------\n";
        for (const auto& [key, list] : *soldiers) {
            // Soldiers are named from their soldier record, unlike heroes and lords; the name is
            // empty without one.
            text += fmt::format("技能释放者->{}  技能使用及伤害值如下: \n", SoldierName(key));
            entries(list);
        }
    }
    if (!empty(lords)) {
        text += kSeparator;
        text += "----------------------天赋、坐骑技能使用情况---------------\n";
        for (const auto& [key, list] : *lords) {
            text += fmt::format("技能释放者->{}  技能使用及伤害值如下: \n", HeroName(key));
            entries(list);
        }
        text += kSeparator;
    }
    // The whole report goes out as a single log message. It is passed as an argument and not as
    // the format, so braces in a skill name are harmless.
    Log::Error("{}", text);
    return text;
}

std::string SkillSystemProfiler::SkillValueFromat(const SkillRecord&, const std::vector<float>& immediate,
                                                  const std::vector<float>& lasting) {
    // Every value is followed by a bar, the last one included; an empty list leaves just its
    // label.
    std::string text = "直接技能效果:";
    for (float v : immediate)
        text += FormatNumber(v) + "|";
    text += "     持续技能效果:";
    for (float v : lasting)
        text += FormatNumber(v) + "|";
    return text;
}

// ---- SkillTestTool ----

Handle<SkillTestTool> SkillTestTool::Instance;

void SkillTestTool::Awake() {
    // A later tool replaces an earlier one here, so the most recently awakened is used.
    Instance = HandleOf(this);
    startTime = static_cast<float>(Time::time());
}

void SkillTestTool::LateUpdate() {
    if (!SkillEditorToolsActive()) return;
    OnGUI();
    OnDrawGizmos();
}

SkillRecord SkillTestTool::NewSkillProper(SkillRecord skillproper) const {
    if (!skillproper) {
        Log::Error("SkillTestTool.NewSkillProper: no skill record to write into");
        return nullptr;
    }
    // Writes through the shared pointer: everyone holding this record sees the new values. Each
    // field below is overwritten even where the tool still has its default, so an unset Name
    // empties the record's name.
    PBSkillProperty& s = *skillproper;
    s.Id = ID;
    s.Type = Type;
    s.PassiveValue = PassiveValue;
    s.Name = Name;
    s.SelectAreaType = SelectAreaType;
    s.AreaValue = AreaValue;
    s.TargetType = TargetType;
    s.HarmType = HarmType;
    s.HarmValue = HarmValue;
    s.IsGroup = IsGroup;
    s.IsRandom = IsRandom;
    s.BeatCount = BeatCount;
    s.BeatInterval = BeatInterval;
    s.HarmRepeat = HarmRepeat;
    s.HarmInterval = HarmInterval;
    s.BuffDuration = BuffDuration;
    s.AddHP = AddHP;
    s.Range = Range;
    s.Consumption = Consumption;
    s.Description = Description;
    s.AloneCD = AloneCD;
    s.PublicCD = PublicCD;
    s.Lv = Lv;
    s.Open = Open;
    s.Effects = Effects;
    s.SkillSound = SkillSound;
    s.Campid = Campid;
    s.Bufficon = Bufficon;
    s.BufType = BufType;
    // The record keeps this as text: 2 becomes "2".
    s.BufTargetType = std::to_string(BufTargetType);
    s.AtkBufValue = AtkBufValue;
    s.DefBufValue = DefBufValue;
    s.HpBufValue = static_cast<float>(HpBufValue);
    s.MaxHpBufValue = MaxHpBufValue;
    s.EffectOffestRadius = EffectOffestRadius;
    s.EffectDuration = EffectDuration;
    s.BodyEffect = BodyEffect;
    s.HarmDelay = HarmDelay;
    return skillproper;
}

SkillTestTool* SkillTestTool::ForGeneralSkills() {
    // With a game manager present the skills keep their own values, even if a tool exists.
    if (BattleNotify::HasGameManager()) return nullptr;
    return Instance.Alive();
}

std::string SkillTestTool::ElapsedText() const {
    // With startTime 12.5 and a game time of 20 the result is 7.5.
    return FormatNumber(static_cast<float>(Time::time()) - startTime);
}

void SkillTestTool::OnGUI() const {
    // The label sits at the top left of the view.
    Handle<Camera> camera = Camera::main();
    if (!camera) return;
    DebugDraw::Label(camera->ViewportToWorldPoint({0.02f, 0.9f, 0}), ElapsedText());
}

void SkillTestTool::OnDrawGizmos() const {
    // The line is twice Range long when dire has length 1: the default dire and Range 3 reach from
    // x = -6.42 to x = -0.42. dire is not normalised, so a longer one stretches the line.
    DebugDraw::Line(kGizmoOrigin, kGizmoOrigin + dire * Range * 2.0f);
}

// ---- Reflection ----

GARRISON_REFLECT(EffectPlayDraw) {
    r.Base<Behaviour>();
    r.Field("angle", &EffectPlayDraw::angle);
    r.Field("leng", &EffectPlayDraw::leng);
    r.Field("Range", &EffectPlayDraw::Range);
    r.Field("type", &EffectPlayDraw::type);
}

GARRISON_REFLECT_NAMED(SkillSystemProfiler::SkillProFilerData, "SkillSystemProfiler.SkillProFilerData") {
    // Lets entries be created through reflection, with both value lists already allocated.
    r.Constructor<>();
    r.Field("PBSkillData", &SkillSystemProfiler::SkillProFilerData::PBSkillData);
    r.Field("EffectValue", &SkillSystemProfiler::SkillProFilerData::EffectValue);
    r.Field("ImmdediaEffectValue", &SkillSystemProfiler::SkillProFilerData::ImmdediaEffectValue);
}

GARRISON_REFLECT(SkillSystemProfiler) {
    using P = SkillSystemProfiler;
    r.StaticField("skillDamageMap", &P::skillDamageMap);
    // StoreData is overloaded, so the casts choose which function each registration means; both
    // share one name and differ in their parameters.
    r.Static(
        "StoreData",
        static_cast<void (*)(const std::shared_ptr<AbstractSkillBehavior>&, const std::vector<float>&)>(&P::StoreData));
    r.Static("StoreData",
             static_cast<void (*)(const RoleHandle&, const SkillRecord&, bool, bool, const std::vector<float>&)>(
                 &P::StoreData));
    r.Static("LogProfilerResult", &P::LogProfilerResult);
    r.Static("SkillLogout", &P::SkillLogout);
    r.Static("SkillValueFromat", &P::SkillValueFromat);
}

GARRISON_REFLECT(SkillTestTool) {
    using T = SkillTestTool;
    r.Base<Behaviour>();
    r.StaticField("Instance", &T::Instance);
    // These names are the keys the fields are registered under, so renaming a member must leave
    // its string alone.
    r.Field("ID", &T::ID);
    r.Field("Type", &T::Type);
    r.Field("PassiveValue", &T::PassiveValue);
    r.Field("Name", &T::Name);
    r.Field("SelectAreaType", &T::SelectAreaType);
    r.Field("AreaValue", &T::AreaValue);
    r.Field("TargetType", &T::TargetType);
    r.Field("HarmType", &T::HarmType);
    r.Field("HarmValue", &T::HarmValue);
    r.Field("HarmDelay", &T::HarmDelay);
    r.Field("EffectDuration", &T::EffectDuration);
    r.Field("IsGroup", &T::IsGroup);
    r.Field("IsRandom", &T::IsRandom);
    r.Field("BeatCount", &T::BeatCount);
    r.Field("BeatInterval", &T::BeatInterval);
    r.Field("HarmRepeat", &T::HarmRepeat);
    r.Field("HarmInterval", &T::HarmInterval);
    r.Field("AddHP", &T::AddHP);
    r.Field("Range", &T::Range);
    r.Field("EffectOffestRadius", &T::EffectOffestRadius);
    r.Field("Consumption", &T::Consumption);
    r.Field("Description", &T::Description);
    r.Field("AloneCD", &T::AloneCD);
    r.Field("PublicCD", &T::PublicCD);
    r.Field("Lv", &T::Lv);
    r.Field("Open", &T::Open);
    r.Field("Effects", &T::Effects);
    r.Field("SkillSound", &T::SkillSound);
    r.Field("Campid", &T::Campid);
    r.Field("Bufficon", &T::Bufficon);
    r.Field("BodyEffect", &T::BodyEffect);
    r.Field("BufType", &T::BufType);
    r.Field("BufTargetType", &T::BufTargetType);
    r.Field("BuffDuration", &T::BuffDuration);
    r.Field("AtkBufValue", &T::AtkBufValue);
    r.Field("DefBufValue", &T::DefBufValue);
    r.Field("HpBufValue", &T::HpBufValue);
    r.Field("MaxHpBufValue", &T::MaxHpBufValue);
    r.Field("dire", &T::dire);
    r.Field("startTime", &T::startTime);
    r.Method("NewSkillProper", &T::NewSkillProper);
}

} // namespace garrison
