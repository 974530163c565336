#pragma once
// ArmyGroupCopyMapItem: one city or march line of the army-group copy map. It names its object after its record,
// exports its layout on the template into a record, and names the sprites of its march line segment by segment.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ordered_map.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

struct CityAndMarchData;

class ArmyGroupCopyMapItem : public Behaviour {
public:
    enum class ImageDir { UP = 0, UP_LEFT = 1, LEFT = 2, DOWN_LEFT = 3, DOWN = 4 };

    std::shared_ptr<CityAndMarchData> m_data;
    OrderedMap<ImageDir, std::string> SpriteDic;

    // Takes the record; its city name becomes the object's name.
    void InitUI(std::shared_ptr<CityAndMarchData> itemInfor);
    // The record with the item's layout as placed: positions, and the icons under "IconsFather" when present.
    std::shared_ptr<CityAndMarchData> LoadData(bool isCity);
    // One sprite-name text per segment of the path on the child "MoveObj", start first; empty without the
    // path. isEditor changes nothing: both start from the path object's world position.
    std::vector<std::string> GetMarchLineSpriteNameList(bool isEditor);
    // "first|flip|second" for the segment from `from` to `target`; SpriteDic must be filled.
    std::string GetSpriteBetweenTwoPoint(Vector3 from, Vector3 target);
    // Clears and fills SpriteDic with the five direction sprites.
    void InitSpriteDic();

private:
    std::string Sprite(ImageDir dir) const;
};

} // namespace garrison
