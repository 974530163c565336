/*
 * Drives a unit's buffs from application to expiry. SkillBuff rolls the odds, then either
 * refreshes the matching record or builds a new one and hands it to the step table, whose apply
 * step fills it and puts it into a list. The first record starts a coroutine that counts both
 * lists down and clears what ran out; it ends once both are empty, and the next application starts
 * another. OnDamageShield and OnAttackTrigger work on side lists whose entries share those
 * records, so a spent shield must leave both places. Icons and body effects are pooled and hang on
 * their record until ReturnObjects gives them back.
 */
#include "battle/skills/skill_buff_manager.h"

#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_object_manager.h"
#include "battle/skills/skill_buff_types.h"
#include "battle/skills/skill_editor_tools.h"
#include "battle/units/role_control.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"
#include "common/resources/resources_manager.h"
#include "common/transform_helper.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/render/text_mesh.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace garrison {

namespace {

// Types that the manager checks itself, before the step table is asked. The numbers must match the
// rows of that table: 12 and 7 face a chance roll, 16 supplies the resistance to 12.
constexpr int kStunType = 12;
constexpr int kSilenceType = 7;
constexpr int kStunResistanceType = 16;
constexpr float kNumberSeconds = 0.75f;

// Gives an empty handle while no battle system is current, so callers test the result before use.
Handle<CacheObjectManager> Cache() {
    BattleSystemManager* manager = BattleSystemManager::Current();
    return manager ? manager->CacheManager() : Handle<CacheObjectManager>();
}

// A pooled skill effect by name, active; none for an empty name or an exhausted pool.
Handle<SceneObject> TakeEffect(const std::string& name) {
    if (name.empty()) return {};
    Handle<CacheObjectManager> cache = Cache();
    if (!cache) return {};
    Handle<Transform> effect = cache->PlaySkill(name);
    if (!effect) return {};
    Handle<SceneObject> object = effect->sceneObjectHandle();
    object->SetActive(true);
    return object;
}

// The parent is set first because the local position is relative to it: the object ends up on the
// parent's origin.
void PlaceUnder(const Handle<SceneObject>& object, Transform& parent) {
    object->transform().SetParent(&parent, false);
    object->transform().SetLocalPosition(Vector3{0});
}

// Walks a record list from its end, taking out the records that ran out into `expired`; a tick action may
// change the list, so every step re-checks the index.
void CountDown(const BuffList& list, float interval, std::vector<BuffRecord>& expired) {
    if (!list) return;
    for (size_t i = list->size(); i-- > 0;) {
        if (i >= list->size()) continue;
        // A copy, so the record outlives its removal from the list, whether by the erase below or
        // by its own action.
        BuffRecord buff = (*list)[i];
        buff->DurationTime -= interval;
        // A record that reaches 0 leaves without a last tick: with 2 left and an interval of 1 it
        // drops to 1 and ticks, and the next such pass takes it to 0 and only expires it.
        if (buff->DurationTime <= 0) {
            list->erase(list->begin() + static_cast<ptrdiff_t>(i));
            expired.push_back(buff);
        } else if (buff->action) {
            // The action is copied before the call, since a refresh during the tick may replace
            // the record's action while it is still running.
            auto action = buff->action;
            action(buff->DurationTime);
        }
    }
}

// Compares pointers, not contents; an entry that is already gone is no error.
template <class E>
void EraseEntry(std::vector<std::shared_ptr<E>>& list, const std::shared_ptr<E>& entry) {
    auto at = std::find(list.begin(), list.end(), entry);
    if (at != list.end()) list.erase(at);
}

bool Contains(const BuffList& list, const BuffRecord& buff) {
    return list && std::find(list->begin(), list->end(), buff) != list->end();
}

} // namespace

SkillBuffManager::SkillBuffManager() = default;

// SkillBuff returns early while BuffSkillList is null, so no buff is taken before this has run.
// The debuff, shield and trigger lists exist from construction.
void SkillBuffManager::Awake() {
    BuffSkillList = std::make_shared<std::vector<BuffRecord>>();
    TempList = std::make_shared<std::vector<BuffRecord>>();
    IconList = std::make_shared<std::vector<BuffRecord>>();
}

// The null lists double as a signal: without BuffSkillList the routine ends at its next pass and
// SkillBuff does nothing, and a null TempList tells a pass that one of its own tick actions
// destroyed the engine.
void SkillBuffManager::OnDestroy() {
    if (BuffSkillList) BuffSkillList->clear();
    if (TempList) TempList->clear();
    BuffSkillList.reset();
    TempList.reset();
    IconList.reset();
}

bool SkillBuffManager::UnitAlive() const {
    return actorRole && !actorRole->isDied;
}

// Removes by identity. A null list or an absent record is ignored, so it can be called on IconList
// for records that never had an icon.
void SkillBuffManager::RemoveFrom(const BuffList& list, const BuffRecord& buff) {
    if (!list) return;
    auto at = std::find(list->begin(), list->end(), buff);
    if (at != list->end()) list->erase(at);
}

// Both lists are searched because many types choose their list by the value, so the type alone
// does not tell where a record is.
BuffRecord SkillBuffManager::FindRecord(int type, int id) const {
    for (const BuffList& list : {BuffSkillList, debuffList}) {
        if (!list) continue;
        for (const BuffRecord& buff : *list)
            if (buff->Type == type && buff->Id == id) return buff;
    }
    return nullptr;
}

void SkillBuffManager::SkillBuff(PersonRecord HeroInfo, SkillRecord skillProperty, RoleHandle skillRole, int bufType,
                                 std::string bufIcon, std::string bodyEffect, bool IsPlayer) {
    // The types work on the unit's record and its totals: without a record there is nothing to buff.
    if (!UnitAlive() || !skillProperty || !HeroInfo || !BuffSkillList) return;
    // Set before any step runs, because the steps read the unit's record through this field and
    // dereference it unchecked.
    heroInfo = HeroInfo;
    const PBSkillProperty& skill = *skillProperty;

    // Silence and stun must win a roll against AtkBufValue: at 0.3 a draw of 0.5 fails. The rolls
    // come before the lookup of an existing record, so a failed one does not extend a silence or
    // stun that is already running.
    if (bufType == kSilenceType || bufType == kStunType) {
        if (Random::value() > skill.AtkBufValue) return;
        if (heroInfo && heroInfo->BuffProperty && heroInfo->BuffProperty->Dodge()) return;
    }
    // Resistances do not add up; the greatest counts. Records of 0.3 and 0.5 give 0.5, so a draw
    // of 0.4 stops the stun.
    if (bufType == kStunType) {
        float resistance = 0;
        for (const BuffRecord& buff : *BuffSkillList)
            if (buff->Type == kStunResistanceType && buff->DefBuffValue > resistance) resistance = buff->DefBuffValue;
        if (Random::value() < resistance) return;
    }

    // A type outside the table still gets steps: its record has no effect but is listed and timed
    // like the others.
    const BuffTypeSteps& steps = BuffTypeStepsOf(bufType);
    if (BuffRecord existing = FindRecord(bufType, skill.Id)) {
        // A refresh touches no icon or list. The types that hold an amount in the totals move it to the new
        // value; the others take the skill's raw values.
        existing->DurationTime = skill.BuffDuration;
        if (steps.refresh) {
            BuffApplication refresh{*this, existing, skill, skillRole, IsPlayer, skillProperty};
            return steps.refresh(refresh);
        }
        // For a shield this refills it: one worn down from 100 to 40 stands at 100 again, while
        // its entry in onDamageBuffList, sharing the record, stays as it is.
        existing->AtkBuffValue = skill.AtkBufValue;
        existing->DefBuffValue = skill.DefBufValue;
        existing->HPBuffValue = skill.HpBufValue;
        existing->MaxHPBuffValue = SaturatingCast<int>(skill.MaxHpBufValue);
        return;
    }

    auto buff = std::make_shared<BuffAttribute>();
    buff->buffIcon = CreateBuffIconEffect(bufIcon);
    // The icon is listed before the apply step because a cleanse ends its own record inside that
    // step and takes it out of IconList there.
    if (buff->buffIcon) IconList->push_back(buff);
    buff->bodyEffect = CreateBodyEffect(HeroInfo, bodyEffect);

    BuffApplication application{*this, buff, skill, skillRole, IsPlayer, skillProperty};
    // Fills the record's values and, for lasting types, lists it; tick types also run their first
    // tick here. The statistics call below needs those values, so it has to follow.
    steps.apply(application);
    SkillSystemProfiler::StoreBuffData(skillRole, skillProperty, IsPlayer, bufType, *buff);
    // Such a record is in no list and its objects are already back in the pool, so there is
    // nothing to time.
    if (steps.endsApplication) return;

    // The duration must be in place before the routine starts, since its first pass already counts
    // this record down.
    buff->Id = skill.Id;
    buff->Type = bufType;
    buff->DurationTime = skill.BuffDuration;
    if (!bufIcon.empty()) SortBuffSlot();

    // A routine that an error ended ticks no more: start another.
    if (enumeratorUpdate && enumeratorUpdate->finished) enumeratorUpdate.reset();
    if (!enumeratorUpdate) {
        // Restarts the measurement. Otherwise, after 40 idle seconds, the first pass would take 40
        // off a fresh buff of 10.
        upTimeSeconds = Time::time();
        upTime = static_cast<float>(upTimeSeconds);
        // The first pass runs inside the start; when it already ends the routine (a buff of no duration on a
        // unit without others), none runs afterwards.
        EnumCoroutine::Instance().StartRoutine(UpdateBuffSkillState());
    }
}

// Each way out resets enumeratorUpdate, which is how SkillBuff knows that it has to start a new
// routine.
Routine SkillBuffManager::UpdateBuffSkillState() {
    // Kept in the coroutine's frame and tested again after every wait, because the engine can be
    // destroyed in between.
    Handle<SkillBuffManager> self = HandleOf(this);
    // Known as running before its first pass, whose tick actions may apply further buffs to this unit.
    if (RoutineState* running = Routines::Current()) enumeratorUpdate = running->shared_from_this();
    for (;;) {
        SkillBuffManager* engine = self.Raw();
        if (!self || !engine->UnitAlive() || !engine->BuffSkillList) {
            if (engine) engine->enumeratorUpdate.reset();
            co_return;
        }
        engine->TempList->clear();
        const double now = Time::time();
        // The interval is measured, not assumed to be kTickSeconds: a pass that comes 1.2 s after
        // the last takes off 1.2. The subtraction is done in double before narrowing.
        const float interval = static_cast<float>(now - engine->upTimeSeconds);
        engine->upTimeSeconds = now;
        engine->upTime = static_cast<float>(now);

        // Expired records are gathered first and cleared only after both countdowns. By then they
        // are out of their lists, so a clear step that looks for others of its type finds only
        // those still running, and it may change the lists freely.
        std::vector<BuffRecord> expired;
        CountDown(engine->BuffSkillList, interval, expired);
        CountDown(engine->debuffList, interval, expired);
        if (!self || !engine->TempList) { // a tick action destroyed the engine
            engine->enumeratorUpdate.reset();
            co_return;
        }
        engine->TempList->assign(expired.begin(), expired.end());
        for (const BuffRecord& buff : expired) {
            engine->ClearBuffSkill(buff);
            RemoveFrom(engine->IconList, buff);
        }
        // Closes the gaps that the removed icons left in the row.
        if (!expired.empty()) engine->SortBuffSlot();

        // Checked after the clear steps. With nothing left to count the routine ends instead of
        // idling.
        const bool any = (engine->BuffSkillList && !engine->BuffSkillList->empty()) ||
                         (engine->debuffList && !engine->debuffList->empty());
        if (!any) {
            engine->enumeratorUpdate.reset();
            co_return;
        }
        co_await WaitSeconds(kTickSeconds);
    }
}

void SkillBuffManager::ReturnObjects(BuffAttribute& buff) {
    // The handles are dropped with the objects: a second return of a pooled object would destroy it on the
    // pool's free list.
    for (Handle<SceneObject>* object : {&buff.buffIcon, &buff.bodyEffect}) {
        if (*object) ObjectPool::Instance().DestoryObj(*object, true);
        *object = nullptr;
    }
}

// Does not touch the lists: the caller takes the record out of them. On a dead unit it does
// nothing at all, and OnDie returns the objects instead. Types without a clear step, such as
// attack growth, keep what they added.
void SkillBuffManager::ClearBuffSkill(BuffRecord buff) {
    if (!UnitAlive() || !buff) return;
    const BuffTypeSteps& steps = BuffTypeStepsOf(buff->Type);
    if (steps.clear) steps.clear(*this, *buff);
    ReturnObjects(*buff);
}

// Takes the record by value, so it stays alive while the lists let go of it. The entry in
// onDamageBuffList is left for the caller to erase.
void SkillBuffManager::RemoveBuff(BuffRecord buff) {
    if (!buff) return;
    if (Contains(debuffList, buff)) {
        RemoveFrom(debuffList, buff);
        RemoveFrom(IconList, buff);
    } else if (Contains(BuffSkillList, buff)) {
        RemoveFrom(BuffSkillList, buff);
        RemoveFrom(IconList, buff);
    }
    ReturnObjects(*buff);
    SortBuffSlot();
    const bool empty = (!BuffSkillList || BuffSkillList->empty()) && debuffList->empty();
    // The routine is stopped at once rather than at its next pass, and the handle is dropped so
    // that the next buff starts a new one.
    if (empty && enumeratorUpdate) {
        Routines::Stop(enumeratorUpdate);
        enumeratorUpdate.reset();
    }
}

// Count shields go before amount shields. A count shield with hits left swallows the whole hit; a
// spent one is removed and the same hit goes on to the first amount shield.
float SkillBuffManager::OnDamageShield(float damage) {
    auto& shields = *onDamageBuffList;
    auto counting = std::find_if(shields.begin(), shields.end(), [](const auto& e) { return e->defNumMode; });
    if (counting != shields.end()) {
        // Holds the entry on its own: erasing through a reference into the vector would have the
        // element shift under it.
        std::shared_ptr<OnDamageBuff> entry = *counting;
        // With a value of 3 three hits return 0 and leave 0; the fourth finds the shield spent and
        // removes it. A hit of no damage uses up a count too, since this runs before the damage is
        // looked at.
        if (entry->buff->DefBuffValue > 0) {
            entry->buff->DefBuffValue -= 1;
            return 0;
        }
        RemoveBuff(entry->buff);
        EraseEntry(shields, entry);
    }
    // A hit of nothing, or a negative one, leaves the amount shields as they are.
    if (damage <= 0) return damage;
    // The first amount shield; a further count shield is no amount.
    auto amount = std::find_if(shields.begin(), shields.end(), [](const auto& e) { return !e->defNumMode; });
    if (amount == shields.end()) return damage;
    std::shared_ptr<OnDamageBuff> first = *amount;
    const float cap = first->buff->DefBuffValue;
    // One amount shield works per hit. With 40 left and a hit of 100 it breaks and 60 is returned,
    // even if another amount shield is waiting. A hit of 30 leaves 10 on it and returns 0.
    if (cap < damage) {
        RemoveBuff(first->buff);
        EraseEntry(shields, first);
        return damage - cap;
    }
    first->buff->DefBuffValue = cap - damage;
    // A hit that matches the amount exactly also ends the shield, so no empty one stays listed.
    if (first->buff->DefBuffValue == 0) {
        RemoveBuff(first->buff);
        EraseEntry(shields, first);
    }
    return 0;
}

// Each trigger draws for itself, and ratios are taken from the incoming damage, not the running
// result: two firing triggers of 0.5 on 100 give 100 + 50 + 50 = 200. The full value multiplies
// here, so 1.5 adds 150; a value of 40 adds 40, and a negative one lowers the damage.
float SkillBuffManager::OnAttackTrigger(float damage) {
    float result = damage;
    for (const auto& trigger : *onAttackTriggerBuffList) {
        const float draw = Random::value();
        if (trigger->triggerRatio < draw) continue;
        const float v = trigger->buff->AtkBuffValue;
        // 30 itself counts as an amount here, unlike the value rule.
        result += (v >= valueLevel || v <= 0) ? v : v * damage;
    }
    return result;
}

// Needed because ClearBuffSkill skips dead units. ReturnObjects empties the handles, so a later
// call finds nothing to return twice.
void SkillBuffManager::OnDie() {
    if (!HandleOf(this)) return;
    for (const BuffList& list : {BuffSkillList, debuffList}) {
        if (!list) continue;
        for (const BuffRecord& buff : *list)
            ReturnObjects(*buff);
    }
}

void SkillBuffManager::SortBuffSlot() {
    if (!IconList || IconList->empty()) return;
    const float n = static_cast<float>(IconList->size());
    // The row starts further left with each icon and runs in IconList order. At a local x of 0,
    // three icons give a start of 30 - 90 = -60 and stand at -60, -10 and 40; a single icon stands
    // at 0.
    const float x0 = transform().localPosition().x + kIconShift - kIconShift * n;
    for (size_t i = 0; i < IconList->size(); ++i) {
        const Handle<SceneObject>& icon = (*IconList)[i]->buffIcon;
        if (!icon) continue; // keeps its slot
        icon->transform().SetLocalPosition(Vector3{x0 + kIconSpacing * static_cast<float>(i), 0, 0});
    }
}

Handle<SceneObject> SkillBuffManager::CreateBuffIconEffect(std::string effectId) {
    if (effectId.empty()) return {};
    Handle<SceneObject> icon = TakeEffect("SkillBuffIcon");
    if (!icon) return {};
    PlaceUnder(icon, transform());
    // Set explicitly, so the icon's size does not depend on what the pooled object had before.
    icon->transform().SetLocalScale(Vector3{1});
    Handle<Image> image = icon->GetComponent<Image>();
    // The image may sit on the icon object itself or below it; without one the icon is still
    // returned, with no sprite set.
    if (!image) image = icon->GetComponentInChildren<Image>(true);
    if (image) image->sprite = ResourcesManager::LoadSprite("BuffIcon/" + effectId);
    return icon;
}

// Tries the variant for the unit's kind, then the plain name: "Burn" on a hero looks for
// "Burn_Hero" first and falls back to "Burn". Other kinds, or no record, leave the name empty and
// go straight to the plain effect.
Handle<SceneObject> SkillBuffManager::CreateBodyEffect(PersonRecord HeroInfo, std::string bodyEffect) {
    if (!UnitAlive() || bodyEffect.empty()) return {};
    std::string name;
    if (HeroInfo && HeroInfo->AcotrType == ActorType::Hero)
        name = bodyEffect + "_Hero";
    else if (HeroInfo && HeroInfo->AcotrType == ActorType::Soldier)
        name = bodyEffect + "_Soldier";
    Handle<SceneObject> effect = TakeEffect(name);
    if (!effect) effect = TakeEffect(bodyEffect);
    if (!effect) return {};
    PlaceUnder(effect, actorRole->transform());
    return effect;
}

Handle<SceneObject> SkillBuffManager::CreateNumberBuffEffect(float value, std::string buffname) {
    if (!UnitAlive()) return {};
    Handle<CacheObjectManager> cache = Cache();
    if (!cache) return {};
    Vector3 at{0};
    // Without a centre object the popup appears at the world origin. The centre's depth is dropped
    // and z is 0.
    if (actorRole->centerObject) {
        const Vector3 centre = actorRole->centerObject->position();
        at = Vector3{centre.x, centre.y, 0};
    }
    Handle<Transform> popup = cache->PlaySkillEffect(buffname, kNumberSeconds, at);
    if (!popup) return {};
    if (Handle<TextMesh> text = popup->sceneObject().GetComponentInChildren<TextMesh>(true))
        text->text = "+" + FormatNumber(value);
    // The scale callback holds a handle and tests it at each step, since the popup may be gone
    // before the scaling ends.
    Handle<Transform> target = popup;
    EnumCoroutine::Instance().ToScale(Vector3{0.1f}, Vector3{1}, 0.1f, 0,
                                      [target](Vector3 scale) {
                                          if (target) target->SetLocalScale(scale);
                                      },
                                      {});
    // The rise of one unit waits 0.15 s and takes 0.5 s, so it is over at 0.65 s, within the 0.75
    // s passed for the popup.
    Tweens::LocalMove(*popup, popup->localPosition() + Vector3{0, 1, 0}, 0.5f)->SetDelay(0.15f);
    return popup->sceneObjectHandle();
}

Handle<SceneObject> SkillBuffManager::CreateBuffEffect(PersonRecord HeroInfo, SkillRecord skillProperty) {
    if (!UnitAlive() || !skillProperty) return {};
    // The effect's pool name is the skill's Effects number written as text.
    Handle<SceneObject> effect = TakeEffect(std::to_string(skillProperty->Effects));
    if (!effect) return {};
    // Prefers the unit's "HUDFix" child as the parent and falls back to the unit itself when there
    // is none.
    Handle<SceneObject> holder = TransformHelper::FindChild(HandleOf(&actorRole->transform()), "HUDFix");
    PlaceUnder(effect, holder ? holder->transform() : actorRole->transform());
    return effect;
}

GARRISON_REFLECT_NAMED(SkillBuffManager::OnDamageBuff, "SkillBuffManager.OnDamageBuff") {
    r.Field("defNumMode", &SkillBuffManager::OnDamageBuff::defNumMode);
    r.Field("buff", &SkillBuffManager::OnDamageBuff::buff);
}

GARRISON_REFLECT_NAMED(SkillBuffManager::OnAttackTriggerBuff, "SkillBuffManager.OnAttackTriggerBuff") {
    r.Field("triggerRatio", &SkillBuffManager::OnAttackTriggerBuff::triggerRatio);
    r.Field("buff", &SkillBuffManager::OnAttackTriggerBuff::buff);
}

// The strings are the names these members are registered under, so they have to stay in step with
// whatever looks them up by name.
GARRISON_REFLECT(SkillBuffManager) {
    r.Base<Behaviour>();
    r.StaticProperty("valueLevel", [] { return SkillBuffManager::valueLevel; });
    r.Field("BuffSkillList", &SkillBuffManager::BuffSkillList).NotStored();
    r.Field("debuffList", &SkillBuffManager::debuffList).NotStored();
    r.Field("IconList", &SkillBuffManager::IconList).NotStored();
    r.Field("TempList", &SkillBuffManager::TempList).NotStored();
    r.Field("onDamageBuffList", &SkillBuffManager::onDamageBuffList).NotStored();
    r.Field("onAttackTriggerBuffList", &SkillBuffManager::onAttackTriggerBuffList).NotStored();
    r.Field("actorRole", &SkillBuffManager::actorRole).NotStored();
    r.Field("heroInfo", &SkillBuffManager::heroInfo).NotStored();
    r.Field("enumeratorUpdate", &SkillBuffManager::enumeratorUpdate).NotStored();
    r.Field("upTime", &SkillBuffManager::upTime).NotStored();
    r.Method("SkillBuff", &SkillBuffManager::SkillBuff);
    r.Method("OnDamageShield", &SkillBuffManager::OnDamageShield);
    r.Method("OnAttackTrigger", &SkillBuffManager::OnAttackTrigger);
    r.Method("OnDie", &SkillBuffManager::OnDie);
    r.Method("ClearBuffSkill", &SkillBuffManager::ClearBuffSkill);
    r.Method("RemoveBuff", &SkillBuffManager::RemoveBuff);
    // Wrapped so that a caller by name gets the routine unstarted, as the direct call does.
    r.Method("UpdateBuffSkillState", [](SkillBuffManager& m) { return Unstarted(m.UpdateBuffSkillState()); });
    r.Method("SortBuffSlot", &SkillBuffManager::SortBuffSlot);
    r.Method("CreateBuffIconEffect", &SkillBuffManager::CreateBuffIconEffect);
    r.Method("CreateBodyEffect", &SkillBuffManager::CreateBodyEffect);
    r.Method("CreateNumberBuffEffect", &SkillBuffManager::CreateNumberBuffEffect);
    r.Method("CreateBuffEffect", &SkillBuffManager::CreateBuffEffect);
}

} // namespace garrison
