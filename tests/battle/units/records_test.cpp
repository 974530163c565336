// The records the unit kinds build for themselves from what the spawner and the modes hand them.

#include "battle/units/building_control.h"
#include "battle/units/defense_control.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

namespace garrison::testing {
namespace {

class UnitRecords : public UnitTest {};

// Compares the plain values one by one; the passive list and map are left to the caller, as they
// follow other rules. The checks are non-fatal, so one run reports each field that differs. A
// field added to the hero record needs its own line here, or a copy that misses it goes unnoticed.
void ExpectHeroCopy(const HeroProperty& copy, const HeroProperty& from) {
    EXPECT_EQ(copy.ID, from.ID);
    EXPECT_EQ(copy.IconId, from.IconId);
    EXPECT_EQ(copy.ModelID, from.ModelID);
    EXPECT_EQ(copy.HeroType, from.HeroType);
    EXPECT_EQ(copy.DeadSound, from.DeadSound);
    EXPECT_EQ(copy.Name, from.Name);
    EXPECT_EQ(copy.Qulity, from.Qulity);
    EXPECT_EQ(copy.Type, from.Type);
    EXPECT_EQ(copy.AttackDist, from.AttackDist);
    EXPECT_EQ(copy.AttackSpeed, from.AttackSpeed);
    EXPECT_EQ(copy.Attack, from.Attack);
    EXPECT_EQ(copy.Def, from.Def);
    EXPECT_EQ(copy.Hp, from.Hp);
    EXPECT_EQ(copy.MaxHP, from.MaxHP);
    EXPECT_EQ(copy.Intel, from.Intel);
    EXPECT_EQ(copy.MoveSpeed, from.MoveSpeed);
    EXPECT_EQ(copy.IdleTime, from.IdleTime);
    EXPECT_EQ(copy.WaitAtkTime, from.WaitAtkTime);
    EXPECT_EQ(copy.EnterSound, from.EnterSound);
    EXPECT_EQ(copy.SkillCastRatio, from.SkillCastRatio);
    EXPECT_EQ(copy.UserUID, from.UserUID);
    EXPECT_EQ(copy.SkillPointCount, from.SkillPointCount);
    EXPECT_EQ(copy.DefaultSkillPointCount, from.DefaultSkillPointCount);
    EXPECT_EQ(copy.WeaponAtk, from.WeaponAtk);
    EXPECT_EQ(copy.WeaponHit, from.WeaponHit);
    EXPECT_EQ(copy.AtkSound, from.AtkSound);
    EXPECT_EQ(copy.wardrumId, from.wardrumId);
    // Left at their defaults in the unit's copy.
    EXPECT_EQ(copy.AtkUpDamage, 0);
    EXPECT_EQ(copy.AtkUpPercent, 0);
    EXPECT_FALSE(copy.IsBossEffect);
    EXPECT_EQ(copy.Fateskills, "");
    EXPECT_EQ(copy.Fate, "");
    // The two containers must exist and be empty, as they are dereferenced here without a check.
    EXPECT_TRUE(copy.SkillLvMap->empty());
    EXPECT_TRUE(copy.HeroLuckSkillList->empty());
}

TEST_F(UnitRecords, HeroesOfEveryArmCopyTheHeroRecordAndShareOnlyThePassives) {
    // Three arms with different controls stand for the rest, so a kind that builds its record in
    // its own way would show up. Each pass makes a fresh entry, because the end of the loop
    // changes the unit's data.
    for (AddControlFn add : {&AddControl<BuBingHeroControl>, &AddControl<GaoSheHeroControl>,
                             &AddControl<YiLiaoHeroControl>}) {
        std::shared_ptr<ActorProperty> entry = SideEntry(4, true);
        Handle<SceneObject> object = SceneObject::Create("Hero");
        RoleHandle hero = add(*object);
        hero->InitData(entry);

        const PersonProperty& record = *hero->HeroInfo;
        EXPECT_EQ(record.AcotrType, ActorType::Hero);
        EXPECT_EQ(record.Group, 4);
        EXPECT_EQ(record.Index, 3);
        EXPECT_TRUE(record.IsPlayer);
        ASSERT_TRUE(record.HeroProperty);
        // Compares the pointers: the unit must hold an object of its own, and the call below then
        // compares the contents.
        EXPECT_NE(record.HeroProperty, entry->HeroProperty);
        ExpectHeroCopy(*record.HeroProperty, *entry->HeroProperty);
        // The passive list is copied entry by entry; the passive map is the entry's own object, twice.
        EXPECT_NE(record.HeroProperty->HeroPassiveDamageSkillList, entry->HeroProperty->HeroPassiveDamageSkillList);
        EXPECT_EQ(*record.HeroProperty->HeroPassiveDamageSkillList, *entry->HeroProperty->HeroPassiveDamageSkillList);
        // The same map object is reached from the entry, the copied hero record and the unit's
        // record. A change made through one of them is seen by the others.
        EXPECT_EQ(record.HeroProperty->PassiveSkillDictionary, entry->HeroProperty->PassiveSkillDictionary);
        EXPECT_EQ(record.PassiveSkillDictionary, entry->HeroProperty->PassiveSkillDictionary);
        // Every hero, the medic included, carries the arm of its soldiers and nothing else of their record.
        ASSERT_TRUE(record.SoliderProperty);
        EXPECT_NE(record.SoliderProperty, entry->SoliderProperty);
        // The arm's number is filled in, while the ID and HP below stay 0 even though the group's
        // own record has 300 HP.
        EXPECT_EQ(record.SoliderProperty->SoldierType, 3);
        EXPECT_EQ(record.SoliderProperty->ID, 0);
        EXPECT_EQ(record.SoliderProperty->Hp, 0);
        ASSERT_TRUE(record.BuffProperty);

        // The unit's working numbers are taken from the record without any arithmetic, so exact
        // comparison of floats holds here.
        EXPECT_EQ(hero->atkDist, 1.5f);
        EXPECT_EQ(hero->atkSpeed, 1.25f);
        EXPECT_EQ(hero->moveSpeed, 0.8f);
        EXPECT_EQ(hero->waitAtkTime, 1.1f);
        EXPECT_EQ(hero->roleSize, 0);

        // The unit works on its copy: the side entry keeps its HP and energy.
        hero->HeroInfo->SetHp(1);
        hero->HeroInfo->HeroProperty->SkillPointCount = 99;
        // The unit was set to 1 HP and 99 energy just above. Were the record shared, the entry
        // would show those numbers and the next unit built from it would start with them.
        EXPECT_EQ(entry->HeroProperty->Hp, 900);
        EXPECT_EQ(entry->HeroProperty->SkillPointCount, 10);
    }
}

TEST_F(UnitRecords, SoldiersCopyTheGroupRecordAndShareTheEntrysHeroRecord) {
    for (AddControlFn add : {&AddControl<BuBingSoliderControl>, &AddControl<DiPaoSoliderControl>,
                             &AddControl<YiLiaoSoliderControl>}) {
        std::shared_ptr<ActorProperty> entry = SideEntry(2, false);
        // A reference into the entry's own record, not a copy, so the HP check at the end of the
        // loop sees any write that reaches the group.
        const SoliderProperty& from = *entry->SoliderProperty;
        Handle<SceneObject> first = SceneObject::Create("Soldier0");
        // Two soldiers come from one entry, as in a group, to show which parts they share and
        // which they own.
        Handle<SceneObject> second = SceneObject::Create("Soldier1");
        RoleHandle a = add(*first);
        RoleHandle b = add(*second);
        a->InitData(entry);
        b->InitData(entry);

        const PersonProperty& record = *a->HeroInfo;
        EXPECT_EQ(record.AcotrType, ActorType::Soldier);
        EXPECT_EQ(record.Group, 2);
        EXPECT_FALSE(record.IsPlayer);
        // Unlike a hero, a soldier keeps the entry's hero record itself. What is written to it
        // through one soldier reaches the entry and the rest of the group.
        EXPECT_EQ(record.HeroProperty, entry->HeroProperty);
        const SoliderProperty& copy = *record.SoliderProperty;
        EXPECT_NE(record.SoliderProperty, entry->SoliderProperty);
        EXPECT_EQ(copy.ID, from.ID);
        EXPECT_EQ(copy.ModelID, from.ModelID);
        EXPECT_EQ(copy.SoliderNum, from.SoliderNum);
        EXPECT_EQ(copy.SoldierType, from.SoldierType);
        EXPECT_EQ(copy.AttackType, from.AttackType);
        EXPECT_EQ(copy.AttackDist, from.AttackDist);
        EXPECT_EQ(copy.Attack, from.Attack);
        EXPECT_EQ(copy.Def, from.Def);
        EXPECT_EQ(copy.Hp, from.Hp);
        EXPECT_EQ(copy.MaxHP, from.MaxHP);
        EXPECT_EQ(copy.AttackSpeed, from.AttackSpeed);
        EXPECT_EQ(copy.MoveSpeed, from.MoveSpeed);
        EXPECT_EQ(copy.IdleTime, from.IdleTime);
        EXPECT_EQ(copy.WaitAtkTime, from.WaitAtkTime);
        EXPECT_EQ(copy.EnterSound, from.EnterSound);
        EXPECT_EQ(copy.WeaponAtk, from.WeaponAtk);
        EXPECT_EQ(copy.WeaponHit, from.WeaponHit);
        EXPECT_EQ(copy.AtkSound, from.AtkSound);
        EXPECT_EQ(copy.TrueShotAtkFate, from.TrueShotAtkFate);
        // Checked against true and not against the source: the copy has to have it set whatever
        // the group's record says.
        EXPECT_TRUE(copy.Release);
        EXPECT_EQ(copy.Name, from.Name);
        // Not carried over from the group's record; the copy stays at 0.
        EXPECT_EQ(copy.Capacity, 0);
        // The two lists are separate objects with equal contents, so a soldier can change its own
        // without touching the group's.
        EXPECT_NE(copy.TrueShotTypeList, from.TrueShotTypeList);
        EXPECT_EQ(*copy.TrueShotTypeList, *from.TrueShotTypeList);
        EXPECT_NE(copy.AttackPriorityType, from.AttackPriorityType);
        EXPECT_EQ(*copy.AttackPriorityType, *from.AttackPriorityType);
        // The passive map is the exception among the containers: the copy, the unit's record and
        // the group's record all point to the same object.
        EXPECT_EQ(copy.PassiveSkillDictionary, from.PassiveSkillDictionary);
        EXPECT_EQ(record.PassiveSkillDictionary, from.PassiveSkillDictionary);

        EXPECT_EQ(a->atkDist, 2.5f);
        EXPECT_EQ(a->atkSpeed, 0.9f);
        EXPECT_EQ(a->moveSpeed, 0.6f);
        EXPECT_EQ(a->waitAtkTime, 1.4f);

        // Each soldier has its own HP; the group's records stay as they were.
        a->HeroInfo->SetHp(5);
        // The first soldier is down to 5 while the second and the group's record still hold 300.
        // One shared record would make a hit on one soldier hurt them all.
        EXPECT_EQ(b->HeroInfo->Hp(), 300);
        EXPECT_EQ(from.Hp, 300);
        EXPECT_EQ(a->HeroInfo->PassiveSkillDictionary, b->HeroInfo->PassiveSkillDictionary);
    }
}

TEST_F(UnitRecords, EntriesWithoutTheirRecordAreLoggedAndLeaveTheUnitWithoutOne) {
    // The entry has a group but neither a hero nor a soldier record. Both kinds must give up
    // without a half-filled HeroInfo, and a null entry must end the same way, so code that uses a
    // unit has to reckon with an empty HeroInfo.
    auto entry = std::make_shared<ActorProperty>();
    entry->Group = 6;
    Handle<BuBingHeroControl> hero = Unit<BuBingHeroControl>("Hero");
    Handle<BuBingSoliderControl> soldier = Unit<BuBingSoliderControl>("Soldier");
    hero->InitData(entry);
    soldier->InitData(entry);
    hero->InitData(nullptr);
    EXPECT_FALSE(hero->HeroInfo);
    EXPECT_FALSE(soldier->HeroInfo);
}

TEST_F(UnitRecords, ATowerKeepsItsOwnRecordOnTheEnemySide) {
    auto td = std::make_shared<TDData>();
    td->Pos = 4;
    td->AttackDist = 3;
    td->AttackSpeed = 0.5f;
    td->WaitAtkTime = 2;
    td->Hp = 800;
    Handle<DefenseControl> tower = Unit<DefenseControl>("Tower", {1, 2, 0.2f});
    // InitTD takes no side, and the record comes out as the enemy's. InitBuilding, by contrast, is
    // told the side by its caller.
    tower->InitTD(td);
    const PersonProperty& record = *tower->HeroInfo;
    EXPECT_EQ(record.AcotrType, ActorType::TD);
    EXPECT_FALSE(record.IsPlayer);
    // The tower's place, Pos, becomes the record's index.
    EXPECT_EQ(record.Index, 4);
    // The spawner's object is held as it is, without a copy, so the tower and whoever passed it in
    // work on the same data.
    EXPECT_EQ(record.TDProperty, td);
    EXPECT_EQ(record.Hp(), 800);
    EXPECT_EQ(tower->atkDist, 3);
    EXPECT_EQ(tower->atkSpeed, 0.5f);
    EXPECT_EQ(tower->waitAtkTime, 2);
    EXPECT_FALSE(tower->buffSkillMgr);

    Handle<DefenseControl> empty = Unit<DefenseControl>("Empty");
    // A null record leaves the tower without HeroInfo, as a null entry does for heroes and
    // soldiers.
    empty->InitTD(nullptr);
    EXPECT_FALSE(empty->HeroInfo);
}

TEST_F(UnitRecords, KindsOnACentrePointMakeOneWhenTheTemplateHasNone) {
    Handle<SceneObject> withCentre = SceneObject::Create("Soldier");
    // The child is in place before the component is added, because the control looks for its
    // centre point at that moment. One created later would not be found, and the unit would have
    // made its own.
    Handle<SceneObject> centre = SceneObject::Create("centerPoint", &withCentre->transform());
    centre->transform().SetLocalPosition({0.3f, 0.4f, 0});
    Handle<BuBingSoliderControl> kept = withCentre->AddComponent<BuBingSoliderControl>();
    EXPECT_EQ(kept->centerObject.Raw(), &centre->transform());
    // The template's own offset survives; the default height is for a centre point that the unit
    // makes itself.
    EXPECT_EQ(kept->centerObject->localPosition(), Vector3(0.3f, 0.4f, 0));

    // Bare objects this time: a hero, a medic soldier and a tower. Each has to create the child,
    // raise it by 0.15 and have its state machine ready as soon as it is added.
    for (AddControlFn add : {&AddControl<BuBingHeroControl>, &AddControl<YiLiaoSoliderControl>,
                             &AddControl<DefenseControl>}) {
        Handle<SceneObject> object = SceneObject::Create("Unit");
        RoleHandle unit = add(*object);
        ASSERT_TRUE(unit->centerObject);
        EXPECT_EQ(unit->centerObject->parent(), &object->transform());
        EXPECT_EQ(unit->centerObject->sceneObject().name, "centerPoint");
        EXPECT_EQ(unit->centerObject->localPosition(), Vector3(0, 0.15f, 0));
        EXPECT_EQ(unit->cacheTransform.Raw(), &object->transform());
        EXPECT_TRUE(unit->stateMachine);
    }
}

TEST_F(UnitRecords, ABuildingTakesItsSlotsFromPossAndDropsIt) {
    Handle<SceneObject> object = SceneObject::Create("Barracks");
    // The building stands away from the origin so that local and world positions of its slots
    // differ.
    object->transform().SetPosition({5, 1, 0});
    Handle<SceneObject> centre = SceneObject::Create("Centre", &object->transform());
    Handle<SceneObject> poss = SceneObject::Create("Poss", &object->transform());
    for (Vector3 local : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{-1, 0, 0}}) {
        Handle<SceneObject> slot = SceneObject::Create("slot", &poss->transform());
        slot->transform().SetLocalPosition(local);
    }
    // Added after its children, since the centre is looked up when the component is added.
    // Buildings go by the name "Centre", where the other kinds use "centerPoint".
    Handle<BuildingControl> building = object->AddComponent<BuildingControl>();
    EXPECT_EQ(building->centerObject.Raw(), &centre->transform());

    auto data = std::make_shared<BuildingData>();
    data->MaxHP = data->Hp = 500;
    building->InitBuilding(data, false);
    EXPECT_EQ(building->HeroInfo->AcotrType, ActorType::Building);
    EXPECT_FALSE(building->HeroInfo->IsPlayer);
    EXPECT_EQ(building->HeroInfo->buildingProperty, data);
    ASSERT_TRUE(building->atkPosArr);
    // World positions in child order: the building at (5, 1) plus (1, 0), (0, 1) and (-1, 0) gives
    // (6, 1), (5, 2) and (4, 1). They are stored as plain points, so they do not move with the
    // building afterwards.
    EXPECT_EQ(*building->atkPosArr, (std::vector<Vector3>{{6, 1, 0}, {5, 2, 0}, {4, 1, 0}}));
    // "Poss" is gone after a frame. The slots had to be read before that, as they are its children
    // and go with it.
    Frames(1);
    EXPECT_FALSE(poss);
    EXPECT_FALSE(object->transform().Find("Poss"));

    Handle<BuildingControl> none = Unit<BuildingControl>("Camp");
    none->InitBuilding(nullptr, true);
    EXPECT_FALSE(none->HeroInfo);
    EXPECT_FALSE(none->centerObject); // no substitute centre for buildings
}

} // namespace
} // namespace garrison::testing
