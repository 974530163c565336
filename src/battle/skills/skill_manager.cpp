/*
 * Files skills into one list per public cooldown type, plus one list for skills without a type,
 * and counts their cooldowns down from a coroutine. A map leads from the type to the list's slot
 * in listSkill, so Add only appends slots and Remove leaves emptied ones in place. Start launches
 * UpdateSkillCD, which calls Tick at intervals; Tick measures the time that really passed and then
 * calls each skill's handler. Remove may be called from inside a handler for its own skill, which
 * shapes how the lists are walked.
 */
#include "battle/skills/skill_manager.h"

#include "common/enum_coroutine.h"
#include "engine/reflect.h"
#include "engine/time.h"

#include <algorithm>

namespace garrison {

namespace {

// Counts a cooldown down by the interval, stopping at 0.
void CountDown(float& cooldown, float interval) {
    // The overshoot is lost: 0.03 left and an interval of 0.05 give 0. A negative cooldown would
    // also become 0, so the -1 of ungrouped skills must not be passed in.
    cooldown -= interval;
    if (cooldown < 0) cooldown = 0;
}

// Compares by pointer, so two registrations of the same record stay distinct; an absent skill is
// ignored.
void Erase(std::vector<SkillDataRef>& list, const SkillDataRef& skill) {
    auto at = std::find(list.begin(), list.end(), skill);
    if (at != list.end()) list.erase(at);
}

// Walks a list from its end, so that a handler may remove its own skill; a list that shrank under the walk is
// re-checked at every step.
template <class F>
void WalkFromEnd(const std::shared_ptr<std::vector<SkillDataRef>>& list, F&& step) {
    // With three skills, if the one at index 2 removes itself, the walk goes on at index 1 and
    // misses nothing.
    for (size_t i = list->size(); i-- > 0;) {
        if (i >= list->size()) continue;
        // A copy, so the skill outlives its own removal by the handler.
        SkillDataRef skill = (*list)[i];
        if (skill) step(skill);
    }
}

} // namespace

SkillManager::SkillManager(bool IsPlayer) : IsPlayer(IsPlayer) {}

// The routine runs on another object and uses this manager, so it has to stop before the members
// go.
SkillManager::~SkillManager() {
    Stop();
}

// Returns a borrowed pointer, or null when no group of the type is live. Type 0 never enters the
// map, so it always gives null.
std::vector<SkillDataRef>* SkillManager::GroupOf(const SkillRecord& skill) {
    auto at = dicSkillCDTypeIndex->find(skill->PublicCDType);
    if (at == dicSkillCDTypeIndex->end()) return nullptr;
    return (*listSkill)[static_cast<size_t>(at->second)].get();
}

SkillDataRef SkillManager::Add(SkillRecord skillProperty, std::function<void(SkillDataRef)> cdUpdateAction) {
    if (!skillProperty) return nullptr;
    const int type = skillProperty->PublicCDType;
    float publicCD;
    std::vector<SkillDataRef>* list;
    if (std::vector<SkillDataRef>* group = GroupOf(skillProperty)) {
        publicCD = 0; // joins a running group without restarting it
        list = group;
    } else if (type != 0) {
        // A type whose group was emptied gets a new slot: with types 5 and 7 in slots 0 and 1,
        // emptying 5 and adding it again puts it in slot 2.
        listSkill->push_back(std::make_shared<std::vector<SkillDataRef>>());
        (*dicSkillCDTypeIndex)[type] = static_cast<int>(listSkill->size()) - 1;
        publicCD = skillProperty->PublicCD;
        list = listSkill->back().get();
    } else {
        // Counts as over in IsReady, so only the private cooldown holds the skill back.
        publicCD = -1;
        list = otherListSkill.get();
    }
    auto data = std::make_shared<SkillData>();
    data->ID = curMaxId++;
    // Gives null, where shared_from_this would throw, if no shared_ptr owns the manager.
    data->skillManager = weak_from_this().lock();
    data->IsPlayer = IsPlayer;
    data->skillProperty = skillProperty;
    data->privateCD = data->curPrivateCD = skillProperty->AloneCD;
    data->publicCD = data->curPublicCD = publicCD;
    data->cdHandler = std::move(cdUpdateAction);
    list->push_back(data);
    return data;
}

void SkillManager::Remove(SkillDataRef skillData) {
    if (!skillData || !skillData->skillProperty) return;
    const int type = skillData->skillProperty->PublicCDType;
    auto at = dicSkillCDTypeIndex->find(type);
    if (at != dicSkillCDTypeIndex->end()) {
        std::vector<SkillDataRef>& group = *(*listSkill)[static_cast<size_t>(at->second)];
        Erase(group, skillData);
        // The empty list keeps its slot so that the other groups' indexes stay valid.
        if (group.empty()) dicSkillCDTypeIndex->erase(type);
    } else if (type == 0) {
        Erase(*otherListSkill, skillData);
    }
}

// The released skill's own PublicCD applies to the whole group: if it is 2, a member with 4 left
// drops to 2 as well. Private cooldowns of the other members are untouched.
void SkillManager::FlushSkillCD(SkillDataRef skillData) {
    if (!skillData || !skillData->skillProperty) return;
    if (std::vector<SkillDataRef>* group = GroupOf(skillData->skillProperty)) {
        const float publicCD = skillData->skillProperty->PublicCD;
        for (const SkillDataRef& member : *group)
            member->publicCD = member->curPublicCD = publicCD;
    }
    skillData->curPrivateCD = skillData->privateCD;
}

void SkillManager::Start() {
    // A routine that has finished or was stopped elsewhere does not count as running and is
    // replaced.
    if (updateCoroutine && !updateCoroutine->finished && !updateCoroutine->stopped) return;
    updateCoroutine = EnumCoroutine::Instance().StartRoutine(UpdateSkillCD());
}

void SkillManager::Stop() {
    if (!updateCoroutine) return;
    Routines::Stop(updateCoroutine);
    updateCoroutine.reset();
}

// Each entry holds the manager and the lists hold the entries, so emptying them also breaks that
// ownership cycle.
void SkillManager::Clears() {
    dicSkillCDTypeIndex->clear();
    listSkill->clear();
    otherListSkill->clear();
}

Routine SkillManager::UpdateSkillCD() {
    // Taking the clock here keeps the time before the start out of the first interval, so the
    // first tick calls the handlers with the cooldowns practically full.
    timerSeconds = Time::time();
    timer = static_cast<float>(timerSeconds);
    for (;;) {
        Tick();
        co_await WaitSeconds(kTickSeconds);
    }
}

void SkillManager::Tick() {
    // A handler may close the battle and drop this scheduler; keep it alive to the end of the walk.
    std::shared_ptr<SkillManager> keep = weak_from_this().lock();
    const double now = Time::time();
    // Uses the measured time, not kTickSeconds: a wait that lasts 0.066 s takes 0.066 off. The
    // subtraction is done in double and only the small result is narrowed.
    const float interval = static_cast<float>(now - timerSeconds);
    timerSeconds = now;
    timer = static_cast<float>(now);

    auto groups = listSkill; // a handler may empty the lists; walk the objects the tick started with
    for (size_t g = groups->size(); g-- > 0;) {
        if (g >= groups->size()) continue;
        WalkFromEnd((*groups)[g], [&](const SkillDataRef& skill) {
            CountDown(skill->curPrivateCD, interval);
            CountDown(skill->curPublicCD, interval);
            if (skill->cdHandler) skill->cdHandler(skill);
        });
    }
    WalkFromEnd(otherListSkill, [&](const SkillDataRef& skill) {
        // The public cooldown is left out on purpose, as counting it down would turn its -1 into
        // 0.
        CountDown(skill->curPrivateCD, interval);
        if (skill->cdHandler) skill->cdHandler(skill);
    });
}

GARRISON_REFLECT(SkillData) {
    r.Field("ID", &SkillData::ID);
    r.Field("skillManager", &SkillData::skillManager);
    r.Field("skillProperty", &SkillData::skillProperty);
    r.Field("IsPlayer", &SkillData::IsPlayer);
    r.Field("publicCD", &SkillData::publicCD);
    r.Field("privateCD", &SkillData::privateCD);
    r.Field("curPublicCD", &SkillData::curPublicCD);
    r.Field("curPrivateCD", &SkillData::curPrivateCD);
    r.Field("cdHandler", &SkillData::cdHandler);
}

GARRISON_REFLECT(SkillCDData) {
    r.Property("OpenLv", &SkillCDData::OpenLv);
    r.Property("IsOpen", &SkillCDData::IsOpen);
    r.Property("skillData", &SkillCDData::skillData);
}

GARRISON_REFLECT(SkillManager) {
    r.Constructor<bool>();
    r.Field("dicSkillCDTypeIndex", &SkillManager::dicSkillCDTypeIndex);
    r.Field("listSkill", &SkillManager::listSkill);
    r.Field("otherListSkill", &SkillManager::otherListSkill);
    r.Field("IsPlayer", &SkillManager::IsPlayer);
    r.Field("updateCoroutine", &SkillManager::updateCoroutine);
    r.Field("curMaxId", &SkillManager::curMaxId);
    // Only a readout: intervals come from timerSeconds, so writing this field does not shift a
    // cooldown.
    r.Field("timer", &SkillManager::timer);
    r.Method("Add", &SkillManager::Add);
    r.Method("Remove", &SkillManager::Remove);
    r.Method("FlushSkillCD", &SkillManager::FlushSkillCD);
    r.Method("Start", &SkillManager::Start);
    r.Method("Stop", &SkillManager::Stop);
    r.Method("Clears", &SkillManager::Clears);
}

} // namespace garrison
