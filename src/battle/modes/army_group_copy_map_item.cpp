// ArmyGroupCopyMapItem: layout export and march-line sprite naming of one army-group copy map item.

#include "battle/modes/army_group_copy_map_item.h"

#include "battle/core/game_data.h"
#include "common/transform_helper.h"
#include "engine/reflect.h"
#include "engine/render/sprite.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/tween/tween_path.h"
#include "engine/ui/image.h"

#include <fmt/format.h>

namespace garrison {

namespace {

std::shared_ptr<AGCopyPos> Pos(Vector3 p) {
    auto pos = std::make_shared<AGCopyPos>();
    pos->x = p.x;
    pos->y = p.y;
    pos->z = p.z;
    return pos;
}

// The images on active objects of the subtree, the root first, then its descendants in hierarchy order.
void CollectImages(const Transform& node, std::vector<Handle<Image>>& images) {
    // An inactive object ends the walk for its whole subtree, as nothing below it can be active in
    // the hierarchy.
    if (!node.sceneObject().activeInHierarchy()) return;
    for (const Handle<Image>& image : node.sceneObject().GetComponents<Image>())
        images.push_back(image);
    for (int i = 0; i < node.childCount(); ++i)
        CollectImages(*node.GetChild(i), images);
}

} // namespace

// The record names the object here; LoadData goes the other way when it has no record. A null
// record leaves the object's name alone but drops the old data, so the next LoadData starts
// afresh.
void ArmyGroupCopyMapItem::InitUI(std::shared_ptr<CityAndMarchData> itemInfor) {
    m_data = std::move(itemInfor);
    if (m_data) sceneObject().name = m_data->cityname;
}

// Writes the item's present layout into its record. isCity matters only when the record is created
// here; an existing one keeps its names and type and gets new positions. The shared record itself
// is returned, so a later call also changes what an earlier caller holds.
std::shared_ptr<CityAndMarchData> ArmyGroupCopyMapItem::LoadData(bool isCity) {
    if (!m_data) {
        m_data = std::make_shared<CityAndMarchData>();
        m_data->cityname = sceneObject().name;
        m_data->linename = sceneObject().name;
        m_data->mapitemtype = isCity ? 0 : 1;
    }
    m_data->localpos = Pos(transform().localPosition());
    m_data->worldpos = Pos(transform().position());
    // Without "IconsFather" the icon lists keep what they held before.
    if (Handle<SceneObject> icons = TransformHelper::FindChild(Handle<Transform>(&transform()), "IconsFather")) {
        m_data->iconslist.clear();
        m_data->iconlocalposlist.clear();
        // The first position is that of "IconsFather" itself, so the icon at index i has its
        // position at i + 1: two images give two names and three positions.
        m_data->iconlocalposlist.push_back(Pos(icons->transform().localPosition()));
        std::vector<Handle<Image>> images;
        CollectImages(icons->transform(), images);
        for (const Handle<Image>& image : images) {
            // An image without a sprite still adds an empty name, which keeps names and positions
            // in step.
            m_data->iconslist.push_back(image->sprite ? image->sprite->name : std::string());
            m_data->iconlocalposlist.push_back(Pos(image->transform().localPosition()));
        }
    }
    return m_data;
}

std::vector<std::string> ArmyGroupCopyMapItem::GetMarchLineSpriteNameList(bool /*isEditor*/) {
    if (SpriteDic.empty()) InitSpriteDic();
    std::vector<std::string> names;
    Handle<SceneObject> moveObj = TransformHelper::FindChild(Handle<Transform>(&transform()), "MoveObj");
    Handle<TweenPath> path = moveObj ? moveObj->GetComponent<TweenPath>() : Handle<TweenPath>();
    if (!path) return names;
    // The first segment runs from "MoveObj" to the first waypoint, so there is one name per
    // waypoint, in path order: three waypoints give three entries.
    Vector3 from = moveObj->transform().position();
    for (const Vector3& waypoint : path->waypoints) {
        names.push_back(GetSpriteBetweenTwoPoint(from, waypoint));
        from = waypoint;
    }
    return names;
}

std::string ArmyGroupCopyMapItem::Sprite(ImageDir dir) const {
    auto it = SpriteDic.find(dir);
    return it == SpriteDic.end() ? std::string() : it->second;
}

// Chooses the sprites for one segment by its angle to the x axis. That angle runs from 0 to 180
// and does not tell up from down, so the sign of d.y settles it. A direct caller must have run
// InitSpriteDic, or the names come out empty. A step of (3, 3, 0) has angle 45 and gives
// "run45-up|-1|run45-down"; (-3, 3, 0) has 135 and gives "run45-up|1|run45-down".
std::string ArmyGroupCopyMapItem::GetSpriteBetweenTwoPoint(Vector3 from, Vector3 target) {
    Vector3 d = target - from;
    float angle = math::Angle(d, Vector3(1, 0, 0));
    // The table holds sideways sprites for the left only, so a segment towards positive x is
    // marked -1.
    int flip = d.x > 0 ? -1 : 1;
    std::string first, second;
    if (angle < 5 || angle > 175) {
        first = Sprite(ImageDir::LEFT);
    } else if (angle < 85) {
        if (d.y > 0) {
            first = Sprite(ImageDir::UP_LEFT);
            second = Sprite(ImageDir::DOWN_LEFT);
        } else if (d.y < 0) {
            first = Sprite(ImageDir::DOWN_LEFT);
            second = Sprite(ImageDir::UP_LEFT);
        } else {
            // Reached only when the slant comes from z: (1, 0, 1) has angle 45 with no rise and
            // gives "runup|1|rundown".
            first = Sprite(ImageDir::UP);
            second = Sprite(ImageDir::DOWN);
            flip = 1;
        }
    } else if (angle < 95) {
        // Near the vertical the sideways drift is ignored: (0.1, 4, 0), at about 88.6 degrees,
        // gives "runup|1|rundown" although x grows.
        flip = 1;
        if (d.y < 0) {
            first = Sprite(ImageDir::DOWN);
            second = Sprite(ImageDir::UP);
        } else {
            first = Sprite(ImageDir::UP);
            second = Sprite(ImageDir::DOWN);
        }
    } else {
        if (d.y > 0) {
            first = Sprite(ImageDir::UP_LEFT);
            second = Sprite(ImageDir::DOWN_LEFT);
        } else if (d.y < 0) {
            first = Sprite(ImageDir::DOWN_LEFT);
            second = Sprite(ImageDir::UP_LEFT);
        }
    }
    // Both bars are written even when a name is empty, so a level step of (4, 0, 0) gives
    // "run180|-1|".
    return fmt::format("{}|{}|{}", first, flip, second);
}

void ArmyGroupCopyMapItem::InitSpriteDic() {
    // emplace leaves an existing key untouched, so the table is cleared for a repeated call to
    // restore these names.
    SpriteDic.clear();
    SpriteDic.emplace(ImageDir::UP, "runup");
    SpriteDic.emplace(ImageDir::UP_LEFT, "run45-up");
    SpriteDic.emplace(ImageDir::LEFT, "run180");
    SpriteDic.emplace(ImageDir::DOWN_LEFT, "run45-down");
    SpriteDic.emplace(ImageDir::DOWN, "rundown");
}

GARRISON_ENUM_NAMED(ArmyGroupCopyMapItem::ImageDir, "ArmyGroupCopyMapItem.ImageDir", UP, UP_LEFT, LEFT, DOWN_LEFT, DOWN)

GARRISON_REFLECT(ArmyGroupCopyMapItem) {
    using Self = ArmyGroupCopyMapItem;
    r.Base<Behaviour>();
    r.Field("m_data", &Self::m_data).NotStored();
    r.Field("SpriteDic", &Self::SpriteDic).NotStored();
    r.Method("InitUI", &Self::InitUI);
    r.Method("LoadData", &Self::LoadData);
    r.Method("GetMarchLineSpriteNameList", &Self::GetMarchLineSpriteNameList);
    r.Method("GetSpriteBetweenTwoPoint", &Self::GetSpriteBetweenTwoPoint);
    r.Method("InitSpriteDic", &Self::InitSpriteDic);
}

} // namespace garrison
