// The sample's troops: one row an arm, the same numbers for both sides, and the enemy's towers. Group g of a
// side is a hero and ten soldiers of arm g (mod 8), standing at the side's group anchor g. The unit templates
// are the battle content's: hero 1AS, soldier 2AS and tower 30S, for arm type A and side S (0 player, 1 enemy).
// SampleSkills gives both sides and every hero their skills.
using System;
using System.Collections.Generic;
using BattleSystemMachine;

public static class SampleArmy {
    public const string Background = "10001";
    public const int SoldiersAGroup = 10;

    class Arm {
        public int type;
        public string name;
        public float hp, attack, def, range, attackSpeed, moveSpeed;
        public string shot, hit, sound;

        public Arm(int type, string name, float hp, float attack, float def, float range, float attackSpeed,
                   float moveSpeed, string shot, string hit, string sound) {
            this.type = type;
            this.name = name;
            this.hp = hp;
            this.attack = attack;
            this.def = def;
            this.range = range;
            this.attackSpeed = attackSpeed;
            this.moveSpeed = moveSpeed;
            this.shot = shot;
            this.hit = hit;
            this.sound = sound;
        }
    }

    // A soldier's numbers; its hero has HeroFactor times the hit points and attack.
    static readonly Arm[] Arms = {
        //      type name         hp   atk  def range speed move  shot              hit          sound
        new Arm(1, "BuBing",     420,  38,  12, 1.2f, 1.0f, 1.1f, "Shot_Bullet",    "Hit_Spark", "atk_bubing"),
        new Arm(2, "TanKe",      680,  52,  22, 1.6f, 0.8f, 0.9f, "Shot_Shell",     "Hit_Blast", "atk_tanke"),
        new Arm(3, "FeiJi",      360,  48,   8, 2.0f, 1.0f, 1.5f, "Shot_Missile",   "Hit_Blast", "atk_feiji"),
        new Arm(4, "ZhuangJia",  600,  44,  20, 1.4f, 0.9f, 1.0f, "Shot_Bullet",    "Hit_Spark", "atk_zhuangjia"),
        new Arm(5, "DiPao",      380,  60,  10, 3.0f, 0.6f, 0.8f, "Shot_Artillery", "Hit_Blast", "atk_dipao"),
        new Arm(6, "GaoShe",     400,  46,  12, 2.4f, 0.9f, 0.9f, "Shot_Flak",      "Hit_Spark", "atk_gaoshe"),
        new Arm(7, "YunShu",     520,  30,  16, 1.2f, 1.0f, 1.3f, "Shot_Bullet",    "Hit_Spark", "atk_yunshu"),
        new Arm(8, "YiLiao",     340,  24,   8, 1.6f, 1.0f, 1.0f, "Shot_Heal",      "Hit_Heal",  "yiliao_atk"),
    };
    const float HeroFactor = 6;
    const string DeathSound = "die_hero";

    // The enemy's towers on the background's tower points, in the order they are taken: the first two by default.
    static readonly int[] TowerSlots = { 1, 3, 0, 2, 4 };
    const float TowerHp = 4000, TowerAttack = 70, TowerDef = 25, TowerRange = 3.2f;

    // The battle input of one battle: `groups` groups a side, the enemy in one wave, `towers` towers.
    public static BattleSystemData Build(BattleType type, int groups, int towers) {
        BattleSystemData data = new BattleSystemData();
        data.battleType = type;
        data.BackGroundImg = Background;
        data.UserLV = 1;
        for (int g = 0; g < groups; g++) data.PlayerActorProperty.Add(Entry(true, g));
        var wave = new Garrison.LiveList<ActorProperty>();
        for (int g = 0; g < groups; g++) wave.Add(Entry(false, g));
        data.EnemyActorProperty.Add(0, wave);
        for (int i = 0; i < towers && i < TowerSlots.Length; i++) data.TDData.Add(Tower(i, TowerSlots[i]));
        SampleSkills.GiveSides(data);
        return data;
    }

    // `count` soldiers of arm type `armType` (1 to 8) for `group` of a side, joining the battle late.
    public static ActorProperty Soldiers(bool isPlayer, int group, int armType, int count) {
        ActorProperty entry = Entry(isPlayer, group, Arms[(Math.Max(armType, 1) - 1) % Arms.Length]);
        entry.SoliderProperty.SoliderNum = count;
        return entry;
    }

    static int Side(bool isPlayer) { return isPlayer ? 0 : 1; }

    static ActorProperty Entry(bool isPlayer, int group) {
        return Entry(isPlayer, group, Arms[group % Arms.Length]);
    }

    static ActorProperty Entry(bool isPlayer, int group, Arm arm) {
        int side = Side(isPlayer);
        ActorProperty entry = new ActorProperty();
        entry.Group = group;
        entry.IsPlayer = isPlayer;
        entry.BattleCount = 1;

        HeroProperty hero = new HeroProperty();
        hero.ID = (isPlayer ? 1000 : 2000) + group + 1;
        hero.ModelID = 100 + arm.type * 10 + side;
        hero.Name = arm.name + " " + (group + 1);
        hero.HeroType = arm.type;
        hero.Type = arm.type;
        hero.MaxHP = arm.hp * HeroFactor;
        hero.Hp = hero.MaxHP;
        hero.Attack = arm.attack * HeroFactor;
        hero.Def = arm.def * 2;
        hero.AttackDist = arm.range;
        hero.AttackSpeed = arm.attackSpeed;
        hero.MoveSpeed = arm.moveSpeed;
        hero.WaitAtkTime = 1;
        hero.IdleTime = 0.5f;
        hero.WeaponAtk = arm.shot;
        hero.WeaponHit = arm.hit;
        hero.AtkSound = arm.sound;
        hero.DeadSound = DeathSound;
        SampleSkills.GiveHero(hero, arm.type);
        entry.HeroProperty = hero;

        SoliderProperty soldiers = new SoliderProperty();
        soldiers.ID = (isPlayer ? 3000 : 4000) + group + 1;
        soldiers.ModelID = 200 + arm.type * 10 + side;
        soldiers.Name = arm.name;
        soldiers.SoliderNum = SoldiersAGroup;
        soldiers.SoldierType = arm.type;
        soldiers.AttackType = arm.type;
        soldiers.MaxHP = arm.hp;
        soldiers.Hp = arm.hp;
        soldiers.Attack = arm.attack;
        soldiers.Def = arm.def;
        soldiers.AttackDist = arm.range;
        soldiers.AttackSpeed = arm.attackSpeed;
        soldiers.MoveSpeed = arm.moveSpeed;
        soldiers.WaitAtkTime = 1;
        soldiers.IdleTime = 0.5f;
        soldiers.WeaponAtk = arm.shot;
        soldiers.WeaponHit = arm.hit;
        soldiers.AtkSound = arm.sound;
        entry.SoliderProperty = soldiers;
        return entry;
    }

    static TDData Tower(int n, int slot) {
        TDData tower = new TDData();
        tower.ID = 5000 + n + 1;
        tower.ModelID = 300 + Side(false);
        tower.Name = "Tower " + (n + 1);
        tower.Pos = slot;
        tower.stage = 1;
        tower.SoldierType = 5;
        tower.AttackType = 5;
        tower.MaxHP = TowerHp;
        tower.Hp = TowerHp;
        tower.Attack = TowerAttack;
        tower.Def = TowerDef;
        tower.AttackDist = TowerRange;
        tower.AttackSpeed = 0.8f;
        tower.WaitAtkTime = 1.2f;
        tower.MaxAttkOffset = 0.3f;
        tower.WeaponAtk = "Shot_Shell";
        tower.WeaponHit = "Hit_Blast";
        tower.AtkSound = "atk_tower";
        return tower;
    }
}
