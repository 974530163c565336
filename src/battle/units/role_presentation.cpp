// The unit's presentation: its HP bar and HP display, its sounds and its death presentation. None of it changes
// a battle rule.

#include "battle/core/battle_clock.h"
#include "battle/core/battle_audio_cache.h"
#include "battle/core/battle_system_manager.h"
#include "battle/core/cache_pool_helper.h"
#include "battle/core/cache_object_manager.h"
#include "battle/core/hp_font_effect.h"
#include "battle/core/hud.h"
#include "battle/core/simple_tween.h"
#include "battle/skills/hero_energy_skill_item.h"
#include "battle/units/role_control.h"
#include "battle/units/steering.h"
#include "common/enum_coroutine.h"
#include "common/object_pool.h"
#include "common/transform_helper.h"
#include "engine/content/template.h"
#include "engine/numbers.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

#include <cmath>
#include <string>

namespace garrison {

namespace {

// Names are appended directly, so the trailing slash is needed: "BuildingHP" loads
// "NewPrefabs/BattleSystem/UI/BuildingHP". HpFontEffect uses the same prefix for its popup
// templates.
const std::string kBarFolder = "NewPrefabs/BattleSystem/UI/";
constexpr float kSoundSeconds = 2;
constexpr float kFadeSeconds = 3;
constexpr float kKnockBackDistance = 1.5f;
constexpr float kKnockBackDrag = 5;
constexpr float kDeadDepth = 1; // local z of a dead unit, behind the living
constexpr float kProjectileSpeed = 8;
constexpr float kNoShotWithin = 0.1f; // a target this close gets no projectile
constexpr float kHitEffectSeconds = 0.5f;
constexpr int kHpFontLimit = 50;        // popups of one template
constexpr float kHpFontReuseSeconds = 0.5f;

// A new HP bar from the bar template `name`; null when the template is missing.
Handle<SceneObject> NewBar(const std::string& name) {
    Handle<SceneObject> prototype = CachePoolHelper::LoadSceneTemplate(kBarFolder + name);
    return prototype ? Instantiate(*prototype) : Handle<SceneObject>();
}

// The knock-back angle of a facing, in degrees counter-clockwise on screen.
float KnockBackAngle(ActorDirectionID facing) {
    // DiePopup turns the angle into (sin, -cos), so 0 points straight down the screen, 90 along +x
    // and -90 along -x. A facing without a case falls to 0.
    switch (facing) {
    case ActorDirectionID::UpLeft: return -10;
    case ActorDirectionID::UpRight: return 10;
    case ActorDirectionID::DownLeft: return -170;
    case ActorDirectionID::DownRight: return 170;
    case ActorDirectionID::Left: return -90;
    case ActorDirectionID::LeftUp: return -45;
    case ActorDirectionID::LeftDown: return -135;
    case ActorDirectionID::Right: return 90;
    case ActorDirectionID::RightUp: return 45;
    case ActorDirectionID::RightDown: return 135;
    default: return 0;
    }
}

} // namespace

// Picks a bar template by actor type and side, stores its HUD component in `hud` and leaves the
// first fill to UpdataHp. It is meant to run once per unit: a second call makes another bar and
// `hud` then points at the new one. Without a record, or when the template is missing, it returns
// without a new bar.
void RoleControl::InitHUD() {
    if (!HeroInfo) return;
    const bool player = HeroInfo->IsPlayer;
    Handle<SceneObject> bar;
    switch (HeroInfo->AcotrType) {
    case ActorType::Hero:
        bar = NewBar(player ? "PlayerHeroHUD" : "EnemyHeroHUD");
        if (!bar) return;
        hud = bar->GetComponent<HUD>();
        // In a hero bar the slider sits on a named child; in the other templates it is on the
        // bar's root object, hence the plain GetComponent in the cases below.
        if (hud) hud->slider = TransformHelper::FindChild<Slider>(bar, "Slider_HP");
        // The bar's energy part: the hero's energy skill on its side's scheduler (not in team battles).
        HeroEnergySkillItem::BindHeroBar(*bar, RoleHandle(this));
        break;
    case ActorType::Wall:
    case ActorType::Building:
        bar = NewBar("BuildingHP");
        if (!bar) return;
        hud = bar->GetComponent<HUD>();
        if (hud) hud->slider = bar->GetComponent<Slider>();
        break;
    default:
        bar = NewBar(player ? "PlayerSoliderHP" : "EnemySoliderHP");
        if (!bar) return;
        hud = bar->GetComponent<HUD>();
        if (hud) hud->slider = bar->GetComponent<Slider>();
        // TD units share the soldier templates and differ only in these two parts, which are
        // switched on by name. A part the template lacks is skipped.
        if (HeroInfo->AcotrType == ActorType::TD) {
            for (const char* part : {"Background", "Fill"})
                if (Handle<SceneObject> child = TransformHelper::FindChild(Handle<Transform>(&bar->transform()), part)) child->SetActive(true);
        }
        break;
    }
    if (!hud) {
        // A bar template without its bar component is no bar.
        Destroy(bar.Get());
        return;
    }
    // Without a HUDFix child the bar keeps whatever target its template gave it.
    if (Handle<SceneObject> fix = TransformHelper::FindChild(Handle<Transform>(&transform()), "HUDFix"))
        hud->target = Handle<Transform>(&fix->transform());
    if (Handle<HUDSort> layer = HUDSort::Instance()) layer->Add(hud);
    // Going through UpdataHp means the HP passives get their turn here too, and a unit that starts
    // at 0 HP loses its bar at once.
    UpdataHp(HeroInfo->Hp());
}

// The passives run first, then isDied is read afresh, and only then is the bar touched. Changing
// that order would draw the bar from a state the passives have already replaced.
void RoleControl::UpdataHp(float remaingHp) {
    if (!isDied && HeroInfo) {
        // A passive may heal the unit here (a lethal hit among them): then the amount passed in is stale and
        // would take the bar, and the buff engine on it, from a living unit.
        const float before = HeroInfo->Hp();
        HpPassives();
        if (HeroInfo && HeroInfo->Hp() != before) remaingHp = HeroInfo->Hp();
    }
    if (isDied) {
        if (hud) Destroy(&hud->sceneObject());
        return;
    }
    if (!hud || !HeroInfo) return;
    if (HeroInfo->AcotrType == ActorType::Hero)
        if (Handle<HeroEnergySkillItem> energy = hud->GetComponent<HeroEnergySkillItem>())
            if (Text* text = energy->text_Hp.Alive()) text->text = FormatNumber(remaingHp);
    // The buff's bonus counts towards the maximum: 200 from the record plus 50 from the buff with
    // 125 HP left gives 125 / 250 = 0.5.
    const float maxHp = HeroInfo->MaxHP() + static_cast<float>(HeroInfo->BuffProperty ? HeroInfo->BuffProperty->MaxHP : 0);
    // A record without a maximum shows a full bar while it lives rather than a fill of infinity or NaN.
    const float ratio = maxHp > 0 ? remaingHp / maxHp : (remaingHp > 0 ? 1.0f : 0.0f);
    hud->Setvalue(ratio);
    // A lethal amount removes the bar right here, without waiting for isDied to be set.
    if (ratio <= 0) Destroy(&hud->sceneObject());
}

// Sound and energy points come before the position checks, so an attack too close for a projectile
// still gets both. After them the order is: take a projectile from the cache, fly it to the aim
// point, give it back and show the hit effect.
void RoleControl::AttackEffect(RoleHandle emenyer, Vector3 atkPos, float delayTime, std::string weaponAtk,
                               std::string weaponHit) {
    if (!emenyer.Raw() || !HeroInfo) return;
    AttackSound();
    if (HeroInfo->AcotrType == ActorType::Hero) CalEneryAtkPoint();
    if (weaponAtk.empty()) weaponAtk = HeroInfo->WeaponAtk();
    if (weaponHit.empty()) weaponHit = HeroInfo->WeaponHit();
    if (!centerObject.Raw()) return;
    const Vector3 centre = centerObject->position();
    const Vector3 from{centre.x, centre.y, 0};
    const Vector3 to{atkPos.x, atkPos.y, 0};
    // This returns before `arrive` exists, so within 0.1 there is neither a projectile nor a hit
    // effect. Both points have z set to 0, so depth does not add to the distance.
    if (SteeringForSeek::Distance(from, to, BattleSystemManager::YRate()) < kNoShotWithin) return;

    BattleSystemManager* manager = BattleSystemManager::Current();
    Handle<CacheObjectManager> cache = manager ? manager->CacheManager() : Handle<CacheObjectManager>();
    if (!cache) return;
    Handle<Transform> projectile = cache->PlayWeapon(weaponAtk);
    // Runs when the flight ends, long after this call has returned, so it captures handles and
    // values by copy and tests the handles again. `to` is fixed at launch: the effect appears at
    // the aim point even if the target has moved on.
    std::function<void()> arrive = [cache, projectile, weaponHit, to] {
        if (!cache) return;
        if (projectile) cache->Stop(projectile);
        cache->PlaySkillEffect(weaponHit, kHitEffectSeconds, to);
    };
    // With no projectile to fly, the hit effect shows immediately and delayTime is not waited for.
    if (!projectile) {
        arrive();
        return;
    }
    Handle<SceneObject> shot = projectile->sceneObjectHandle();
    // Hidden until the flight's onStart, so the projectile does not hang at the attacker during
    // delayTime.
    shot->SetActive(false);
    // A target that is already dead gets no flight and no hit effect; the projectile goes straight
    // back to the cache.
    if (emenyer->isDied) {
        cache->Stop(projectile);
        return;
    }
    if (Handle<TweenParabolic> flight = TWeen::Play_2DParabolic(shot, from, to, kProjectileSpeed, arrive, delayTime))
        flight->onStart = [shot] {
            if (shot) shot->SetActive(true);
        };
}

void RoleControl::AttackEffect(RoleHandle emenyer, Vector3 atkPos, float delayTime) {
    AttackEffect(std::move(emenyer), atkPos, delayTime, "", "");
}

// Shows an HP change as a popup on the bar, with the template chosen by sign and side: +30 on an
// enemy unit uses "EnemyGreen" and reads "+30", -30 on a player unit uses "PlayerRed" and reads
// "-30". Without a bar there is no popup.
void RoleControl::HpFontEffect(float addHp) {
    const int amount = SaturatingCast<int>(addHp); // NaN shows nothing
    if (amount == 0 || !hud || !HeroInfo) return;
    const bool player = HeroInfo->IsPlayer;
    const std::string name = addHp > 0 ? (player ? "PlayerGreen" : "EnemyGreen") : (player ? "PlayerRed" : "EnemyRed");
    ObjectPool& pool = ObjectPool::Instance();
    // Each template is registered with the pool the first time any unit needs it; later calls find
    // it by name.
    if (!pool.ExsitPrefab(name)) pool.AddPrefab(name, CachePoolHelper::LoadSceneTemplate(kBarFolder + name), kHpFontLimit);

    const float now = BattleClock::Now();
    Handle<garrison::HpFontEffect> popup;
    auto stamp = dicHpFontCreateTime.find(name);
    auto last = dicHpFontGo.find(name);
    // Reuse only a popup that is still out: one back in the pool may already serve another unit.
    if (stamp != dicHpFontCreateTime.end() && now - stamp->second <= kHpFontReuseSeconds && last != dicHpFontGo.end() &&
        last->second && CachePoolHelper::IsOut(last->second->sceneObjectHandle())) {
        popup = last->second;
        // Renewing the stamp lets quick changes keep one popup going: at 0, 0.4 and 0.8 s the same
        // one is replayed while it is still out, but a change at 1.4 s, 0.6 s after the last,
        // takes a new one. The label shows the latest amount, not a sum.
        stamp.value() = now;
    } else {
        Handle<SceneObject> object = pool.CreateGameObject(name, true);
        if (!object) return;
        popup = object->GetComponent<garrison::HpFontEffect>();
        if (!popup) {
            // Handed back at once, otherwise the object would stay out of the pool with nothing to
            // return it.
            pool.DestoryObj(object, true);
            return;
        }
        popup->destroyAction = hpFontEffectDestroyAction;
        dicHpFontCreateTime[name] = now;
        dicHpFontGo[name] = popup;
    }
    Handle<SceneObject> object = popup->sceneObjectHandle();
    object->name = hpFontEffectName;
    if (Handle<Text> label = popup->text()) label->text = amount > 0 ? "+" + std::to_string(amount) : std::to_string(amount);
    object->transform().SetParent(&hud->transform(), false);
    // A pooled object can still carry the scale of its last use, so it is reset after parenting.
    object->transform().SetLocalScale({1, 1, 1});
    // Returning the object here is what makes the IsOut test above fail for a popup that has
    // finished.
    popup->onComplete = [object] {
        if (object) ObjectPool::Instance().DestoryObj(object, true);
    };
    popup->Play();
}

void RoleControl::AttackSound() {
    if (!HeroInfo) return;
    if (Handle<garrison::BattleAudioCache> audio = BattleSystemManager::Instance().BattleAudioCache())
        audio->PlayAtkSound(HeroInfo->AtkSound(), kSoundSeconds);
}

void RoleControl::DieSound() {
    if (!HeroInfo) return;
    if (Handle<garrison::BattleAudioCache> audio = BattleSystemManager::Instance().BattleAudioCache())
        audio->PlayAtkSound(HeroInfo->DeadSound(), kSoundSeconds);
}

// DiePopup goes first because it reads the world position the unit died at. Then the colliders go
// off, the unit moves to the top of its hierarchy, and it fades for three seconds before it is
// destroyed.
void RoleControl::DieEffect() {
    DiePopup();
    // Both kinds are switched off because the unit code queries 2D and 3D physics alike.
    if (Handle<Collider2D> collider = GetComponent<Collider2D>()) collider->SetEnabled(false);
    if (Handle<Collider> collider = GetComponent<Collider>()) collider->SetEnabled(false);
    Transform& self = transform();
    if (Transform* root = self.root(); root != &self) self.SetParent(root, true); // a unit at the top stays there
    // Read after the reparenting, since local coordinates, and so kDeadDepth, are relative to the
    // new parent.
    Vector3 local = self.localPosition();
    self.SetLocalPosition({local.x, local.y, kDeadDepth});

    Handle<SceneObject> object = sceneObjectHandle();
    Handle<SpriteRenderer> renderer = sprite;
    if (!renderer) {
        // Nothing can fade without a sprite, so the object is just destroyed after the same time.
        Destroy(object.Get(), kFadeSeconds);
        return;
    }
    Color begin = renderer->color;
    // The fade starts opaque whatever the sprite's alpha was, and keeps its tint.
    begin.a = 1;
    Color end = begin;
    end.a = 0;
    // The callbacks hold handles rather than `this`, because the unit may be gone before the fade
    // ends.
    EnumCoroutine::Instance().ToColor(
        begin, end, kFadeSeconds, 0,
        [renderer](Color c) {
            if (renderer) renderer->color = c;
        },
        [object] {
            if (object) Destroy(object.Get());
        });
}

// Pushes the unit directly away from its killer, or by its facing when no killer is recorded.
void RoleControl::DiePopup() {
    const Vector3 from = transform().position();
    Vector3 direction;
    if (RoleControl* killer = killRole.Raw()) {
        direction = math::Normalized(from - killer->transform().position());
    } else {
        // Right gives 90 degrees and (1, 0, 0); UpRight gives 10 degrees and about (0.17, -0.98,
        // 0), mostly down the screen.
        const float a = KnockBackAngle(actorDirectionId) * math::kDeg2Rad;
        direction = {std::sin(a), -std::cos(a), 0};
    }
    // With the killer at (0, 0) and the unit at (3, 4) the direction is (0.6, 0.8), so the move
    // ends at (3.9, 5.2).
    TWeen::PlayLerpMove(sceneObjectHandle(), from, from + direction * kKnockBackDistance, kKnockBackDrag);
}

} // namespace garrison
