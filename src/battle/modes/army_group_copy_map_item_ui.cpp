// ArmyGroupCopyMapItemUI: one city button of the army-group copy map.

#include "battle/modes/army_group_copy_map_item_ui.h"

#include "battle/core/battle_system_data.h"
#include "common/resources/resources_manager.h"
#include "common/transform_helper.h"
#include "engine/reflect.h"
#include "engine/render/sprite.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace garrison {

// Fills the handles by fixed child paths, once, from Awake. The other methods test each handle
// before using it, so a child that was not found costs only its own part of the item.
void ArmyGroupCopyMapItemUI::InitUIRefrence() {
    Handle<Transform> self(&transform());
    btnSelf = TransformHelper::FindChild<Button>(self, "IconsFather/CityIcon");
    unionIcon = TransformHelper::FindChild<Image>(self, "UI/BG/UnionIcon");
    unionName = TransformHelper::FindChild<Text>(self, "UI/BG/UnionName");
    cityNametext = TransformHelper::FindChild<Text>(self, "UI/BG/CityName");
    battleFlag = TransformHelper::FindChild(self, "BattleFlag");
}

void ArmyGroupCopyMapItemUI::InitBtnCallBack(ClickAction action) {
    if (!btnSelf) return;
    // Clearing first keeps a single listener however often this method is called; otherwise one
    // click would also run the actions of earlier calls.
    btnSelf->onClick.RemoveAllListeners();
    // The listener captures a handle rather than a bare `this`, so a click can test whether the
    // item still exists.
    Handle<ArmyGroupCopyMapItemUI> item(this);
    btnSelf->onClick.AddListener([item, action = std::move(action)] {
        if (!item || !action) return;
        auto vo = std::make_shared<TransVo>();
        // Image and city are read at the click, not when the listener is added, so after a later
        // InitUI the new m_cityID is reported. Without an image or sprite the name is empty.
        Handle<Image> image = item->btnSelf ? item->btnSelf->sceneObject().GetComponent<Image>() : Handle<Image>();
        vo->spriteName = image && image->sprite ? image->sprite->name : std::string();
        vo->cityid = item->m_cityID;
        action(Handle<SceneObject>(&item->sceneObject()), ToValue(vo), nullptr);
    });
}

void ArmyGroupCopyMapItemUI::InitUI(int cityID, std::string cityName, std::string influName, std::string influFlag,
                                    bool isInBattle) {
    m_cityID = cityID;
    if (cityNametext) cityNametext->text = std::move(cityName);
    if (unionName) unionName->text = std::move(influName);
    if (unionIcon) unionIcon->sprite = ResourcesManager::LoadSprite(influFlag);
    SwitchBattleFlag(isInBattle);
}

// InitUI sets the first state through here too, so a later change takes the same path.
void ArmyGroupCopyMapItemUI::SwitchBattleFlag(bool isInBattle) {
    if (battleFlag) battleFlag->SetActive(isInBattle);
}

// InitUIRefrence is not registered, as it runs from Awake.
GARRISON_REFLECT(ArmyGroupCopyMapItemUI) {
    using Self = ArmyGroupCopyMapItemUI;
    r.Base<Behaviour>();
    r.Field("btnSelf", &Self::btnSelf);
    r.Field("unionIcon", &Self::unionIcon);
    r.Field("unionIconName", &Self::unionIconName);
    r.Field("unionName", &Self::unionName);
    r.Field("cityNametext", &Self::cityNametext);
    r.Field("battleFlag", &Self::battleFlag);
    r.Field("Uid", &Self::Uid);
    r.Field("m_cityID", &Self::m_cityID);
    r.Method("InitBtnCallBack", &Self::InitBtnCallBack);
    r.Method("InitUI", &Self::InitUI);
    r.Method("SwitchBattleFlag", &Self::SwitchBattleFlag);
}

} // namespace garrison
