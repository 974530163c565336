#pragma once
// ISkillBehavior: a releasable skill; AbstractSkillBehavior: the base of the skill behaviours;
// GeneralSkillBehavior: the behaviour of every ordinary skill; SkillBehaviorMachine: the factory that builds a
// skill's behaviour for a side and an optional caster. Vector3Ref: a vector that areas and behaviours share.
//
// A behaviour is made for one release, executed once and dropped. Execute answers whether anything was
// released. Finish runs PlayTime seconds after the release, whatever the hits did: it sets IsOver, calls
// SkillOverCallback and executes the next behaviour of the chain (childSkillBehavior).
//
// A general behaviour plays BeatCount beats BeatInterval apart; each beat makes max(HarmRepeat, 1) hit passes
// (none when HarmRepeat < 0). The first pass of a beat asks the target area for the release point, plays the
// sound and effect there (running EffectPlayCallback first when set) and queues its hits HarmDelay later; the
// repeats strike the same point HarmInterval apart, without sound or effect. Each target becomes one hit of the
// per-frame hit queue. The buffs of the buff target types other than 6 follow HarmDelay after the release.

#include "battle/core/battle_types.h"
#include "battle/core/game_data.h"
#include "engine/math.h"
#include "engine/routine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class ISkillArea;
class SkillHarm;

// A mutable vector passed by reference, so that an area can replace the position and rotation a behaviour
// hands it and the behaviour sees the result.
class Vector3Ref {
public:
    Vector3Ref() = default;
    explicit Vector3Ref(Vector3 v) : vec(v) {}
    Vector3 vec{};
};
using Vector3Box = std::shared_ptr<Vector3Ref>;

// The effect callback: given the effect point, a routine the behaviour runs and waits for before its hits.
using EffectCallback = std::function<UnstartedRoutine(Vector3)>;

class ISkillBehavior {
public:
    virtual ~ISkillBehavior() = default;

    virtual void SetPlayTime(float value) = 0;
    virtual float PlayTime() const = 0;
    virtual void SetskillProperty(SkillRecord value) = 0;
    virtual SkillRecord skillProperty() const = 0;
    virtual void SetIsPlayer(bool value) = 0;
    virtual bool IsPlayer() const = 0;
    virtual void SetIsOver(bool value) = 0;
    virtual bool IsOver() const = 0;
    virtual void SetEffects(std::string value) = 0;
    virtual std::string Effects() const = 0;
    virtual void SetchildSkillBehavior(std::shared_ptr<ISkillBehavior> value) = 0;
    virtual std::shared_ptr<ISkillBehavior> childSkillBehavior() const = 0;
    virtual void SetEffectPlayCallback(EffectCallback value) = 0;
    virtual EffectCallback EffectPlayCallback() const = 0;
    virtual void SetSkillOverCallback(std::function<void()> value) = 0;
    virtual std::function<void()> SkillOverCallback() const = 0;
    // Releases the skill once; true when anything was released.
    virtual bool Execute() = 0;
};
using SkillBehaviorRef = std::shared_ptr<ISkillBehavior>;

class AbstractSkillBehavior : public ISkillBehavior, public std::enable_shared_from_this<AbstractSkillBehavior> {
public:
    void SetPlayTime(float value) override { playTime = value; }
    float PlayTime() const override { return playTime; }
    void SetskillProperty(SkillRecord value) override { skill = std::move(value); }
    SkillRecord skillProperty() const override { return skill; }
    void SetIsPlayer(bool value) override { isPlayer = value; }
    bool IsPlayer() const override { return isPlayer; }
    void SetIsOver(bool value) override { isOver = value; }
    bool IsOver() const override { return isOver; }
    void SetEffects(std::string value) override { effects = std::move(value); }
    std::string Effects() const override { return effects; }
    void SetchildSkillBehavior(std::shared_ptr<ISkillBehavior> value) override { child = std::move(value); }
    std::shared_ptr<ISkillBehavior> childSkillBehavior() const override { return child; }
    void SetEffectPlayCallback(EffectCallback value) override { effectPlayCallback = std::move(value); }
    EffectCallback EffectPlayCallback() const override { return effectPlayCallback; }
    void SetSkillOverCallback(std::function<void()> value) override { skillOverCallback = std::move(value); }
    std::function<void()> SkillOverCallback() const override { return skillOverCallback; }

    // Sets IsOver, runs SkillOverCallback, then executes the child (its answer is not used).
    void Finish();
    // The unit of the list nearest to the caster (not the caster itself); the first unit without a caster.
    RoleHandle FindRecentlyRole(const RoleList& roles) const;

    RoleHandle actorAICtl; // the caster; none for job, team and dungeon skills

protected:
    AbstractSkillBehavior(SkillRecord skillProperty, bool IsPlayer, RoleHandle caster);

    float playTime = 0;
    SkillRecord skill;
    bool isPlayer = false;
    bool isOver = false;
    std::string effects;
    EffectCallback effectPlayCallback;
    std::function<void()> skillOverCallback;
    std::shared_ptr<ISkillBehavior> child;
};

class GeneralSkillBehavior : public AbstractSkillBehavior {
public:
    GeneralSkillBehavior(SkillRecord skillProperty, RoleHandle actorAICtl, bool IsPlayer);

    std::shared_ptr<ISkillArea> skillArea;
    std::shared_ptr<SkillHarm> skillHarm;
    Vector3Box effectFixPos;
    Vector3Box effectFixEuler;
    std::shared_ptr<std::vector<int>> bufTargetTypes;
    std::shared_ptr<std::vector<int>> bufTypes;
    std::shared_ptr<std::vector<std::string>> buffIcons;
    std::shared_ptr<std::vector<std::string>> bodyEffects;
    bool result = false;
    bool breakFlag = false;
    // The single-target list every general behaviour reuses within one hit step.
    static RoleList tempList;

    bool Execute() override;

    // The buff target type applied by the hit queue rather than by the release.
    static constexpr int kBuffOnHit = 6;

    // The targets of buff target type t (1..15, without 6) for this behaviour; null or empty for none.
    RoleList BuffTargets(int bufTargetType, bool sceneReady) const;

private:
    std::shared_ptr<GeneralSkillBehavior> Self();
    static Routine SkillPlay(std::shared_ptr<GeneralSkillBehavior> self, float wait);
    static Routine DurationHarm(std::shared_ptr<GeneralSkillBehavior> self, float wait, int surpCount,
                                Vector3Box upPos);
    void HarmStep(bool isFirstSkillHarm, int surpCount, Vector3Box upPos);
    void SkillBuff(float wait);
    static Routine DelaySkillBuff(std::shared_ptr<GeneralSkillBehavior> self, RoleList roles, int bufType,
                                  std::string bufIcon, std::string bodyEffect, float wait);
};

class SkillBehaviorMachine {
public:
    // The behaviour of a skill by its Id; null for a null record. The caller executes it.
    static std::shared_ptr<ISkillBehavior> Create(SkillRecord skillProperty, bool isPlayer, RoleHandle actorAICtl = {});
    // A general behaviour decorated by the record's effect id.
    static std::shared_ptr<ISkillBehavior> CreateGeneral(SkillRecord skillProperty, bool isPlayer,
                                                         RoleHandle actorAICtl = {});
};

} // namespace garrison
