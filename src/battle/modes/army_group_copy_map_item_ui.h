#pragma once
// ArmyGroupCopyMapItemUI: the button of one city on the army-group copy map: its name, its alliance's name and
// flag, the in-battle flag, and the click that hands the city to the game code as a TransVo.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/value.h"

#include <functional>
#include <string>

namespace garrison {

class Button;
class Image;
class SceneObject;
class Text;

class ArmyGroupCopyMapItemUI : public Behaviour {
public:
    // The game's click handler: (this item's object, the TransVo, nothing).
    using ClickAction = std::function<void(Handle<SceneObject>, Value, std::function<void()>)>;

    Handle<Button> btnSelf;         // "IconsFather/CityIcon"
    Handle<Image> unionIcon;        // "UI/BG/UnionIcon"
    Handle<Text> unionIconName;     // not assigned
    Handle<Text> unionName;         // "UI/BG/UnionName"
    Handle<Text> cityNametext;      // "UI/BG/CityName"
    Handle<SceneObject> battleFlag; // "BattleFlag"
    int Uid = 0;                    // kept for the game code
    int m_cityID = 0;

    // Replaces every click listener of btnSelf with one that hands the city to `action`.
    void InitBtnCallBack(ClickAction action);
    void InitUI(int cityID, std::string cityName, std::string influName, std::string influFlag, bool isInBattle);
    void SwitchBattleFlag(bool isInBattle);

protected:
    void Awake() override { InitUIRefrence(); }

private:
    void InitUIRefrence();
};

} // namespace garrison
