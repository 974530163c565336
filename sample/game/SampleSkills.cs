// The sample's skills in battle: who carries which skill of the skill table (PBData/PBSkill.pbd, made from
// sample/tables/PBSkill.json), the heroes' energy bars, the dungeon's first-skill plot and the summoned soldiers.
//
// Both sides carry the same skills, so the balance stays even:
// - the side's job skills, on the skill buttons for the player: a stunning barrage, a bombing dragged onto the
//   field, three riflemen for an own hero, and a sweep that opens at level 5;
// - its mount skills: the first (tank traps) joins the job skills, the two reinforcements watch the battle;
// - its carry skills at the opening: the player lays charges that the enemy's sappers answer, the enemy lays
//   mines that the player's sweep answers;
// - every hero an energy skill by its arm (the table's heroes' skills) and four passives: on attack, at low HP,
//   when a soldier falls and when hit. A battle of eight groups a side (--groups 8) sees every energy skill.
// The energy bar of a hero's HP bar follows the hero's energy: the battle tells of each gain
// ("UPDATE_ENERGY_SKILL_UI") and of each new bar ("ADD_HERO_ENERGY_SKILL"); a full bar releases the skill.
using System;
using System.Collections.Generic;
using System.IO;
using BattleSystemMachine;
using GameData;

public static class SampleSkills {
    // The energy a hero's bar holds.
    public const float EnergyPoints = 100;

    static readonly int[] JobSkills = { 150001, 150002, 150003, 150004 };
    static readonly int[] MountSkills = { 147118, 147115, 147119 };
    static readonly int[] PlayerCarry = { 147112, 147114 };
    static readonly int[] EnemyCarry = { 147113, 147111 };
    // The energy skill of each arm, by arm type 1 to 8.
    static readonly int[] EnergySkillOfArm = { 141015, 151002, 147101, 151004, 151005, 147121, 151007, 141001 };
    static readonly int[] Passives = { 141002, 147120, 147116, 147117 };

    static Dictionary<long, PBSkillProperty> table;
    static readonly List<HeroEnergySkillItem> bars = new List<HeroEnergySkillItem>();

    // Whether the player's skills go off by themselves: on with --battle (nobody is there to press), otherwise
    // the battle's Auto button switches it.
    public static bool Auto = GameOptions.FightsBattle;

    static Dictionary<long, PBSkillProperty> Table {
        get {
            if (table != null) return table;
            table = new Dictionary<long, PBSkillProperty>();
            string file = HotDataContext.FileReadPath + "PBData/PBSkill.pbd";
            try {
                using (Stream stream = File.OpenRead(file)) {
                    PBSkill skills = MessageSerializer.Deserialize<PBSkill>(stream);
                    foreach (PBSkillProperty skill in skills.PBSkillList)
                        if (!table.ContainsKey(Key(skill.Id, skill.Lv))) table[Key(skill.Id, skill.Lv)] = skill;
                }
            } catch (Exception e) {
                Debug.LogError("sample: the skill table " + file + " cannot be read: " + e.Message);
            }
            return table;
        }
    }

    static long Key(int id, int level) { return (long)id * 100 + level; }

    static PBSkillProperty Skill(int id) {
        PBSkillProperty skill;
        if (Table.TryGetValue(Key(id, 1), out skill)) return skill;
        Debug.LogWarning("sample: the skill table has no skill " + id + " at level 1");
        return null;
    }

    static void AddAll(Garrison.LiveList<PBSkillProperty> list, int[] ids) {
        foreach (int id in ids) {
            PBSkillProperty skill = Skill(id);
            if (skill != null) list.Add(skill);
        }
    }

    // The side skills of both sides.
    public static void GiveSides(BattleSystemData data) {
        foreach (ActorSkillData side in new[] { data.PlayerSkillData, data.EnemySkillData }) {
            AddAll(side.JobSkillList, JobSkills);
            AddAll(side.MountSkillList, MountSkills);
        }
        AddAll(data.PlayerSkillData.CarrySkillList, PlayerCarry);
        AddAll(data.EnemySkillData.CarrySkillList, EnemyCarry);
    }

    // A hero's energy skill by its arm, and the passives every hero has.
    public static void GiveHero(HeroProperty hero, int armType) {
        hero.DefaultSkillPointCount = EnergyPoints;
        hero.SkillPointCount = 0;
        PBSkillProperty energy = Skill(EnergySkillOfArm[(armType - 1) % EnergySkillOfArm.Length]);
        if (energy != null) hero.HeroPassiveDamageSkillList.Add(energy);
        foreach (int id in Passives) {
            PBSkillProperty passive = Skill(id);
            if (passive == null) continue;
            Garrison.LiveList<PBSkillProperty> list;
            if (!hero.PassiveSkillDictionary.TryGetValue(passive.Type, out list)) {
                list = new Garrison.LiveList<PBSkillProperty>();
                hero.PassiveSkillDictionary.Add(passive.Type, list);
            }
            list.Add(passive);
        }
    }

    // The battle's notifications that concern the skills.
    public static void OnNotification(string name, object body) {
        if (name == "ADD_HERO_ENERGY_SKILL") {
            HeroEnergySkillItem bar = body as HeroEnergySkillItem;
            if (bar != null) bars.Add(bar);
        } else if (name == "UPDATE_ENERGY_SKILL_UI") {
            EnergySkillEvenVo gain = body as EnergySkillEvenVo;
            if (gain != null) ShowEnergy(gain.heroAICtl);
        } else if (name == "OPEN_BATTLE_TIME_UI") {
            WireAutoButton();
        }
    }

    static void ShowEnergy(RoleControl hero) {
        if (hero == null) return;
        HeroProperty record = hero.HeroInfo == null ? null : hero.HeroInfo.HeroProperty;
        if (record == null || record.DefaultSkillPointCount <= 0) return;
        bars.RemoveAll(b => b == null);
        foreach (HeroEnergySkillItem bar in bars)
            if (bar.heroRole == hero) bar.UpdateEnergySkillBar(record.SkillPointCount / record.DefaultSkillPointCount);
    }

    // The battle interface's Auto button: switches the automatic release of the player's skills.
    static void WireAutoButton() {
        SceneObject canvas = SceneObject.Find("Canvas");
        Transform button = canvas == null ? null : canvas.transform.Find("BattleUI/Auto");
        if (button == null) return;
        Text label = button.Find("Text") == null ? null : button.Find("Text").GetComponent<Text>();
        Action show = () => {
            if (label != null) label.text = Auto ? "Auto: on" : "Auto: off";
        };
        show();
        button.GetComponent<Button>().onClick.AddListener(() => {
            Auto = !Auto;
            show();
        });
    }

    // A summon's soldiers: `count` of the arm that the soldier id names (id - 100000), in the caster's group.
    public static ActorProperty Summoned(bool isPlayer, int group, int soldierId, int count) {
        int arm = soldierId - 100000;
        return SampleArmy.Soldiers(isPlayer, group, arm, count);
    }
}

// The dungeon's first ready player skill opens a plot: the sample has no story to tell, so the skill goes off.
public partial class PlotMediator {
    public static void FBSkillPlot(object skillData, object skillControl) {
        SkillData data = skillData as SkillData;
        SkillControl control = skillControl as SkillControl;
        if (data == null || control == null) return;
        Debug.Log("sample: the skill plot releases " + data.skillProperty.Name);
        control.ReleaseSkill(data);
    }
}

// The records of summoned soldiers, asked for by the summon skills and the reinforcements.
public class BattleSystemHelper {
    static readonly BattleSystemHelper instance = new BattleSystemHelper();
    public static BattleSystemHelper Instance { get { return instance; } }

    public ActorProperty InitHelpSoliderData(bool isPlayer, int group, int soldierId, int count) {
        return SampleSkills.Summoned(isPlayer, group, soldierId, count);
    }
}
