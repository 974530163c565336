// PlunderMapItem: the plunder map's items, depth and parent flag by type, and their layout export.

#include "battle/modes/plunder_map_item.h"

#include "battle/core/game_data.h"
#include "common/transform_helper.h"
#include "engine/reflect.h"
#include "engine/render/sprite.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/image.h"

namespace garrison {

namespace {

constexpr Vector3 kDistanceOrigin{-100, 178, 0};

// Creates the position only when the record has none; an existing one is changed in place, so
// others holding it see the new values.
void Set(std::shared_ptr<PlunderPos>& pos, Vector3 p) {
    if (!pos) pos = std::make_shared<PlunderPos>();
    pos->x = p.x;
    pos->y = p.y;
    pos->z = p.z;
}

// An empty string stands for both a missing image and an image without a sprite.
std::string SpriteName(const Handle<Image>& image) {
    return image && image->sprite ? image->sprite->name : std::string();
}

} // namespace

void PlunderMapItem::Awake() {
    cacheTran = Handle<Transform>(&transform());
}

// Keeps the caller's record and writes into it, so the caller sees the depth too. A null record
// clears the item's data.
void PlunderMapItem::Init(std::shared_ptr<PBPlunderSceneInfoProperty> data) {
    datas = std::move(data);
    if (!datas) return;
    // Types 1 to 4 use their own number as depth. Types 6 and 8 share depth 7, and type 7 gets
    // background depth 8 and depth 9, above them. Other types, 5 among them, keep the depth they
    // came with.
    switch (datas->type) {
    case 1:
    case 2:
    case 3:
    case 4:
        datas->depth = datas->type;
        break;
    case 6:
    case 8:
        datas->depth = 7;
        break;
    case 7:
        datas->depth = 9;
        datas->depthbg = 8;
        break;
    default:
        break;
    }
}

void PlunderMapItem::Init_Ui(std::shared_ptr<PBPlunderSceneInfoProperty> data) {
    datas = std::move(data);
    if (!datas) return;
    // Type 7 and numbers outside 1 to 8 match neither test and keep the parent flag they had.
    if (datas->type >= 1 && datas->type <= 5)
        datas->father = 0;
    else if (datas->type == 6 || datas->type == 8)
        datas->father = 1;
}

std::shared_ptr<PBPlunderSceneInfoProperty> PlunderMapItem::LoadData() {
    // An item placed on a template and exported before any record was given starts from an empty one.
    if (!datas) datas = std::make_shared<PBPlunderSceneInfoProperty>();
    Set(datas->LocalPos, transform().localPosition());
    Set(datas->Pos, transform().position());
    // Uses the local position, so the distance does not change when the whole map is moved.
    datas->distance = math::Distance(kDistanceOrigin, transform().localPosition());
    const std::string& name = sceneObject().name;
    // The name tests are case-sensitive and "City" is asked first: an object named "CityNPC" is
    // exported as type 6.
    if (name.find("City") != std::string::npos) {
        datas->father = 1;
        datas->type = 6;
        datas->icon = SpriteName(TransformHelper::FindChild<Image>(Handle<Transform>(&transform()), "CityIcon"));
    } else if (name.find("NPC") != std::string::npos) {
        // This branch sets no icon, so the record keeps the one it had.
        datas->type = 8;
        datas->father = 1;
    } else {
        datas->type = 1;
        datas->icon = SpriteName(sceneObject().GetComponent<Image>());
        datas->father = 0;
    }
    return datas;
}

GARRISON_REFLECT(PlunderMapItem) {
    using Self = PlunderMapItem;
    r.Base<Behaviour>();
    r.Field("datas", &Self::datas).NotStored();
    r.Field("cacheTran", &Self::cacheTran).NotStored();
    r.Method("Init", &Self::Init);
    r.Method("Init_Ui", &Self::Init_Ui);
    r.Method("LoadData", &Self::LoadData);
    r.Method("LoadCloundData", &Self::LoadCloundData);
}

} // namespace garrison
