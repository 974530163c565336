#pragma once
// Skill areas for the skill tests, each registered under an area type of the test's own: one that always finds
// its point and counts the releases that reach it, and one that never finds a point and counts how often it was
// asked.

#include "battle/skills/skill_area.h"

#include <memory>

namespace garrison::testing {

class CountingArea : public ISkillArea {
public:
    static inline int releases = 0;

    bool ReleasePos(Vector3Box& posObj, Vector3Box&) override {
        if (!posObj) {
            ++releases;
            posObj = std::make_shared<Vector3Ref>();
        }
        return true;
    }
    RoleList AreaRole() override { return std::make_shared<std::vector<RoleHandle>>(); }
    void Init(SkillRecord, RoleHandle, bool) override {}
};

class NoPointArea : public ISkillArea {
public:
    static inline int misses = 0;

    bool ReleasePos(Vector3Box&, Vector3Box&) override {
        ++misses;
        return false;
    }
    RoleList AreaRole() override { return nullptr; }
    void Init(SkillRecord, RoleHandle, bool) override {}
};

// Registers the area class under `areaType`.
template <class Area>
void RegisterArea(int areaType) {
    SKillAreaFactory::Register(areaType, [] { return std::shared_ptr<ISkillArea>(std::make_shared<Area>()); });
}

} // namespace garrison::testing
