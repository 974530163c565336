// What the benchmarks ask of a battle beyond playing it. With --ticking-buffs N, every unit of both sides takes
// N buffs that act once a second (attack growth, defence growth, HP per second, in that order) when the battle
// starts to play, through its buff engine, and for the rest of the battle.
using System;
using BattleSystemMachine;
using GameData;

public static class SampleBench {
    // The buff types that act once a second.
    public static readonly int[] TickingTypes = { 3, 4, 5 };

    // The skill the buffs come from: none of the skill table's, lasting longer than any battle. Attack and
    // defence grow by one a second, and HP by 30 (from 30 up, the value is an amount, not a share).
    const int BuffSkillId = 990001;
    const float BuffSeconds = 3600;

    // "OPEN_BATTLE_TIME_UI": the battle plays from now on.
    public static void BattlePlays() {
        int count = GameOptions.TickingBuffs;
        IBattleScene scene = BattleSystemManager.Instance.battleScene;
        if (count <= 0 || scene == null) return;
        PBSkillProperty skill = new PBSkillProperty();
        skill.Id = BuffSkillId;
        skill.BuffDuration = BuffSeconds;
        skill.AtkBufValue = 1;
        skill.DefBufValue = 1;
        skill.HpBufValue = 30;
        int units = Buff(scene.playerRoles, true, skill, count) + Buff(scene.enemyRoles, false, skill, count);
        Console.WriteLine("sample: " + count + " ticking buffs on each of " + units + " units");
    }

    // The units of one side that have a buff engine, each given the first `count` ticking types; how many.
    static int Buff(Garrison.LiveList<RoleControl> roles, bool isPlayer, PBSkillProperty skill, int count) {
        if (roles == null) return 0;
        int units = 0;
        foreach (RoleControl role in roles) {
            if (role == null || role.buffSkillMgr == null) continue;
            for (int t = 0; t < count; t++) role.SkillBuff(skill, role, TickingTypes[t], "", "", isPlayer);
            units++;
        }
        return units;
    }
}
