#pragma once
// The designers' skill tools, for a client run as the editor (the --editor flag, or a desktop editor's platform
// kind); outside the editor they do nothing:
// - EffectPlayDraw sketches the target area of a skill around its effect object with the engine's debug lines.
// - SkillSystemProfiler keeps, per caster and skill, the values that skills dealt in a battle and writes them to
//   the log when the battle finishes.
// - SkillTestTool, stored in the battle scene with its fields, holds the settings of a skill under test: while it
//   exists and no downloaded assembly runs, every general skill is released with its values.

#include "battle/core/battle_types.h"
#include "battle/core/buff_property.h"
#include "battle/core/game_data.h"
#include "battle/core/unit_records.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ordered_map.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

class AbstractSkillBehavior;
class Transform;
class Vector3Ref;

// Whether the editor tools work: the editor flag is set, or the platform kind is the Windows or macOS editor.
bool SkillEditorToolsActive();

// The outline of a skill's target area, on a skill effect object. While the tools work and its object is
// active, it draws every frame: a circle of radius Range (type 0), or a rectangle of length leng and total width
// Range turned by angle degrees about z, starting at the object (type 1); any other type draws nothing.
class EffectPlayDraw : public Behaviour {
public:
    float angle = 0; // degrees about z, of the line outline
    float leng = 0;  // length of the line outline
    float Range = 0; // radius of the circle, width of the line outline
    int type = 0;    // the record's SelectAreaType: 0 circle, 1 line

    struct Segment {
        Vector3 a, b;
    };
    // The outline's lines around the world point p.
    std::vector<Segment> Outline(Vector3 p) const;
    // Draws the outline around the object's position with the engine's one-frame debug lines.
    void OnDrawGizmos() const;
    void LateUpdate() override;

    // Puts the outline on a skill's effect object, once, and sets it from the record and the rotation the area
    // handed back (its z is the angle; without a rotation the angle stays). Nothing outside the editor.
    static void Put(const Handle<Transform>& effect, const PBSkillProperty& skill, const Vector3Ref* euler);

    // Segments of the circle outline.
    static constexpr int kCircleSegments = 32;
};

// The editor's skill statistics. Values are kept per caster record and skill; casters are told apart by the name
// of their hero record, so casters that share a name share their entries.
class SkillSystemProfiler {
public:
    class SkillProFilerData {
    public:
        SkillRecord PBSkillData;
        std::shared_ptr<std::vector<float>> EffectValue = std::make_shared<std::vector<float>>();         // lasting
        std::shared_ptr<std::vector<float>> ImmdediaEffectValue = std::make_shared<std::vector<float>>(); // immediate
    };
    using DataList = std::shared_ptr<std::vector<std::shared_ptr<SkillProFilerData>>>;
    using DamageMap = std::shared_ptr<OrderedMap<PersonRecord, DataList>>;

    // Caster record -> its skills' entries, in the order first seen; emptied by every report.
    static DamageMap skillDamageMap;

    // The immediate values of one behaviour (a skill hit or heal), under its caster, or the side's lord without.
    static void StoreData(const std::shared_ptr<AbstractSkillBehavior>& skillInfor, const std::vector<float>& damage);
    // Values of one caster (or the side's lord without one) and skill: immediate or lasting (buff amounts).
    static void StoreData(const RoleHandle& skillRole, const SkillRecord& skillPro, bool IsPlayer, bool isImmdiately,
                          const std::vector<float>& damage);
    // The lasting values of a new buff record: its attack, defence, HP and maximum HP amounts, for every type
    // but those that report on their ticks (3, 4, 5, 8) and those without amounts (19, 21).
    static void StoreBuffData(const RoleHandle& skillRole, const SkillRecord& skillPro, bool IsPlayer, int bufType,
                              const BuffAttribute& buff);
    // The lasting value of one tick of a buff type that reports on its ticks, in the place of the new records'
    // amounts that it changes: attack for types 3 and 8, defence for 4, HP for 5. Other types report nothing.
    static void StoreBuffTickData(const RoleHandle& skillRole, const SkillRecord& skillPro, bool IsPlayer, int bufType,
                                  float amount);
    // Writes the report of both sides to the log and empties the map.
    static void LogProfilerResult();
    // One side's report, written to the log at error level; returns its text, empty when there was nothing.
    static std::string SkillLogout(const DamageMap& heroes, const DamageMap& soldiers, const DamageMap& lords,
                                   const std::string& title);
    // "直接技能效果:v|v|     持续技能效果:v|": the immediate, then the lasting values of one entry.
    static std::string SkillValueFromat(const SkillRecord& skill, const std::vector<float>& immediate,
                                        const std::vector<float>& lasting);

    // The names the side's lord is reported under.
    static constexpr const char* kPlayerLord = "我方主公";
    static constexpr const char* kEnemyLord = "敌方主公";
};

// The skill under test, set in the battle scene. The last one created is Instance, which stays set after that tool
// is gone (use it through its handle).
class SkillTestTool : public Behaviour {
public:
    int ID = 0;
    int Type = 0;
    float PassiveValue = 0;
    std::string Name;
    int SelectAreaType = 0;
    float AreaValue = 0;
    int TargetType = 0;
    int HarmType = 0;
    float HarmValue = 0;
    float HarmDelay = 0;
    float EffectDuration = 0;
    bool IsGroup = false;
    bool IsRandom = false;
    int BeatCount = 0;
    float BeatInterval = 0;
    int HarmRepeat = 0;
    float HarmInterval = 0;
    bool AddHP = false;
    float Range = 0;
    float EffectOffestRadius = 0;
    std::string Consumption;
    std::string Description;
    float AloneCD = 0;
    float PublicCD = 0;
    int Lv = 0;
    int Open = 0;
    int Effects = 0;
    int SkillSound = 0;
    std::string Campid;
    std::string Bufficon;
    std::string BodyEffect;
    std::string BufType;
    int BufTargetType = 0;
    float BuffDuration = 0;
    float AtkBufValue = 0;
    float DefBufValue = 0;
    int HpBufValue = 0;
    float MaxHpBufValue = 0;
    Vector3 dire{1, 0, 0};
    float startTime = 0; // game time of its creation

    static Handle<SkillTestTool> Instance;

    void Awake() override;
    void LateUpdate() override;

    // Writes the tool's values into the record and returns it; the record must exist (null gives null).
    SkillRecord NewSkillProper(SkillRecord skillproper) const;
    // The tool that general skills take their values from: Instance while it exists and no game manager does.
    static SkillTestTool* ForGeneralSkills();

    // The label's text: the seconds of game time since the tool was created.
    std::string ElapsedText() const;
    void OnGUI() const;
    void OnDrawGizmos() const;

    // Where the gizmo line starts.
    static constexpr Vector3 kGizmoOrigin{-6.42f, -3.29f, 0};
};

} // namespace garrison
