// One army-group copy map item on the sample's city and march-line templates: the sprite names of a segment by
// its angle band, the march line's names, and the layout export of a city and of a line.

#include "battle/core/game_data.h"
#include "battle/modes/army_group_copy_map_item.h"
#include "campaign_map_fixture.h"
#include "engine/transform.h"
#include "engine/tween/tween_path.h"

#include <cmath>
#include <string>
#include <vector>

namespace garrison {
namespace {

class MapItemTest : public testing::CampaignMapTest {};

Handle<TweenPath> PathOf(const Handle<SceneObject>& line) {
    Transform* moveObj = line->transform().Find("MoveObj");
    return moveObj ? moveObj->sceneObject().GetComponent<TweenPath>() : Handle<TweenPath>();
}

// A direction whose angle with the x axis, as the engine measures it, is exactly `degrees`, on the side of y
// given by `ySign` and of x by the angle.
Vector3 Dir(double degrees, float ySign) {
    const double rad = degrees * 3.14159265358979 / 180.0;
    return Vector3(static_cast<float>(std::cos(rad)), static_cast<float>(ySign * std::sin(rad)), 0);
}

Vector3 AtExactly(float degrees, float ySign) {
    const double rad = degrees * 3.14159265358979 / 180.0;
    for (int scale = 1; scale <= 64; ++scale) {
        Vector3 base(static_cast<float>(scale * std::cos(rad)), static_cast<float>(ySign * scale * std::sin(rad)), 0);
        Vector3 d = base;
        for (int ulps = 0; ulps < 64; ++ulps) {
            for (float towards : {1e9f, -1e9f}) {
                d.y = base.y;
                for (int i = 0; i < ulps; ++i)
                    d.y = std::nextafter(d.y, towards);
                if (math::Angle(d, Vector3(1, 0, 0)) == degrees) return d;
            }
        }
    }
    ADD_FAILURE() << "no direction at exactly " << degrees << " degrees";
    return Vector3(0);
}

TEST_F(MapItemTest, ASegmentIsNamedByItsAngleBandItsVerticalSideAndItsHorizontalDirection) {
    Handle<SceneObject> line = Make("AGCopyMarchLine");
    auto item = line->GetComponent<ArmyGroupCopyMapItem>();
    item->InitSpriteDic();
    struct Row {
        Vector3 d;
        const char* expected;
    };
    const Row rows[] = {
        {{1, 1, 0}, "run45-up|-1|run45-down"},  // up and right at 45 degrees
        {{-1, 1, 0}, "run45-up|1|run45-down"},  // up and left
        {{1, -1, 0}, "run45-down|-1|run45-up"}, // down and right
        {{-1, -2, 0}, "run45-down|1|run45-up"}, // down and left, steeper
        {{-3, 0, 0}, "run180|1|"},              // straight left
        {{3, 0, 0}, "run180|-1|"},              // straight right
        {{3, 0.1f, 0}, "run180|-1|"},           // below 5 degrees
        {{0, -2, 0}, "rundown|1|runup"},        // straight down
        {{0, 2, 0}, "runup|1|rundown"},         // straight up
        {{0.05f, 2, 0}, "runup|1|rundown"},     // near vertical, right: the flip is still 1
        {{1, 0, 1}, "runup|1|rundown"},         // 45 degrees through z, no y: the upright names, flip 1
        {{-1, 0, 1}, "|1|"},                    // 135 degrees through z, no y: no names
        // Float angles near 5 and 175 degrees cannot land on the bound itself: the nearest directions on either
        // side of it.
        {Dir(4.999, 1), "run180|-1|"},
        {Dir(5.001, 1), "run45-up|-1|run45-down"},
        {Dir(174.999, 1), "run45-up|1|run45-down"},
        {Dir(175.001, -1), "run180|1|"},
        {AtExactly(85, 1), "runup|1|rundown"},
        {AtExactly(85, -1), "rundown|1|runup"},
        {AtExactly(95, 1), "run45-up|1|run45-down"},
        {AtExactly(95, -1), "run45-down|1|run45-up"},
    };
    const Vector3 from(0); // a difference taken from another point would round the exact directions
    for (const Row& row : rows)
        EXPECT_EQ(item->GetSpriteBetweenTwoPoint(from, from + row.d), row.expected)
            << row.d.x << "," << row.d.y << "," << row.d.z;
}

TEST_F(MapItemTest, TheMarchLineNamesEverySegmentFromThePathObjectThroughItsWaypoints) {
    Handle<SceneObject> line = Make("AGCopyMarchLine");
    auto item = line->GetComponent<ArmyGroupCopyMapItem>();
    EXPECT_TRUE(item->SpriteDic.empty()); // filled on first use
    const std::vector<std::string> expected{"run45-up|-1|run45-down", "run180|1|", "rundown|1|runup", "run180|-1|",
                                            "run45-up|1|run45-down"};
    EXPECT_EQ(item->GetMarchLineSpriteNameList(true), expected);
    EXPECT_EQ(item->SpriteDic.size(), 5u);
    EXPECT_EQ(item->GetMarchLineSpriteNameList(false), expected);

    auto path = PathOf(line);
    ASSERT_TRUE(path);
    path->waypoints = {{3, 9, 0}}; // one waypoint: one name, from the path object at (3, 2) straight up
    EXPECT_EQ(item->GetMarchLineSpriteNameList(false), (std::vector<std::string>{"runup|1|rundown"}));
    path->waypoints.clear();
    EXPECT_TRUE(item->GetMarchLineSpriteNameList(false).empty());

    // A city has no path: no names.
    Handle<SceneObject> city = Make("AGCopyCity");
    EXPECT_TRUE(city->GetComponent<ArmyGroupCopyMapItem>()->GetMarchLineSpriteNameList(false).empty());
}

TEST_F(MapItemTest, ACityExportsItsPositionsAndTheActiveIconsUnderIconsFather) {
    Handle<SceneObject> parent = SceneObject::Create("Map");
    parent->transform().SetPosition({100, 50, 0});
    Handle<SceneObject> city = Instantiate(*Template::Load(std::string(kFolder) + "AGCopyCity"), &parent->transform());
    auto item = city->GetComponent<ArmyGroupCopyMapItem>();

    std::shared_ptr<CityAndMarchData> data = item->LoadData(true);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->cityname, city->name);
    EXPECT_EQ(data->linename, city->name);
    EXPECT_EQ(data->mapitemtype, 0);
    EXPECT_EQ(Vector3(data->localpos->x, data->localpos->y, data->localpos->z), city->transform().localPosition());
    EXPECT_EQ(Vector3(data->worldpos->x, data->worldpos->y, data->worldpos->z), city->transform().position());
    EXPECT_NE(data->worldpos->x, data->localpos->x);
    // CityIcon and its banner; the inactive siege icon is left out. The first position is IconsFather's own.
    EXPECT_EQ(data->iconslist, (std::vector<std::string>{"tower_blue", "banner"}));
    ASSERT_EQ(data->iconlocalposlist.size(), 3u);
    EXPECT_EQ(data->iconlocalposlist[0]->y, 10);
    EXPECT_EQ(data->iconlocalposlist[1]->y, 4);
    EXPECT_EQ(data->iconlocalposlist[2]->y, 46);

    // A second export replaces the icon lists instead of adding to them, and keeps the record's names.
    data->cityname = "Luoyang";
    data->mapitemtype = 5;
    EXPECT_EQ(item->LoadData(false), data);
    EXPECT_EQ(data->cityname, "Luoyang");
    EXPECT_EQ(data->mapitemtype, 5);
    EXPECT_EQ(data->iconslist.size(), 2u);
    EXPECT_EQ(data->iconlocalposlist.size(), 3u);
}

TEST_F(MapItemTest, ALineWithoutIconsFatherKeepsItsIconListsAndInitUINamesTheObject) {
    Handle<SceneObject> line = Make("AGCopyMarchLine");
    auto item = line->GetComponent<ArmyGroupCopyMapItem>();
    auto record = std::make_shared<CityAndMarchData>();
    record->cityname = "Road7";
    record->iconslist = {"kept"};
    record->iconlocalposlist = {std::make_shared<AGCopyPos>()};
    item->InitUI(record);
    EXPECT_EQ(line->name, "Road7");

    std::shared_ptr<CityAndMarchData> data = item->LoadData(false);
    EXPECT_EQ(data, record);
    EXPECT_EQ(data->iconslist, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(data->iconlocalposlist.size(), 1u);
    EXPECT_EQ(data->localpos->x, 2);

    // A fresh line record is a march line (type 1) named after the object.
    Handle<SceneObject> other = Make("AGCopyMarchLine");
    std::shared_ptr<CityAndMarchData> fresh = other->GetComponent<ArmyGroupCopyMapItem>()->LoadData(false);
    EXPECT_EQ(fresh->mapitemtype, 1);
    EXPECT_EQ(fresh->linename, other->name);
    EXPECT_EQ(fresh->cityname, other->name);
    EXPECT_TRUE(fresh->iconslist.empty());
    EXPECT_TRUE(fresh->iconlocalposlist.empty());
}

} // namespace
} // namespace garrison
