// A plunder-map item on the sample's template: depth and parent flag by type, and the layout export by name.

#include "battle/core/game_data.h"
#include "battle/modes/plunder_map_item.h"
#include "campaign_map_fixture.h"
#include "engine/transform.h"

#include <cmath>
#include <string>

namespace garrison {
namespace {

// Checks how a map item fills in its record, on an item instantiated anew from the template for
// each test. Init takes a record and sets its depths by type, Init_Ui sets the parent flag,
// LoadData writes the object's name and placement back into the record, and LoadCloundData hands
// back the record held.
class PlunderItemTest : public testing::CampaignMapTest {
protected:
    void SetUp() override {
        CampaignMapTest::SetUp();
        object = Make("PlunderMapItem");
        item = object->GetComponent<PlunderMapItem>();
        ASSERT_TRUE(item);
    }
    Handle<SceneObject> object;
    Handle<PlunderMapItem> item;
};

TEST_F(PlunderItemTest, TheTypeSetsTheDepthOnInitAndTheParentFlagOnInitUi) {
    EXPECT_EQ(item->cacheTran.Get(), &object->transform());
    struct Row {
        int type, depth, depthbg, father;
    };
    // -1 stands for "unchanged": the record comes in with depth 55, depthbg 66 and father 77.
    const Row rows[] = {{1, 1, -1, 0}, {2, 2, -1, 0}, {3, 3, -1, 0}, {4, 4, -1, 0},   {5, -1, -1, 0},
                        {6, 7, -1, 1}, {7, 9, 8, -1}, {8, 7, -1, 1}, {0, -1, -1, -1}, {9, -1, -1, -1}};
    // The item is reused from row to row while the record is new, so values left by an earlier
    // type cannot satisfy a later row. Type 6, for example, turns depth 55 into 7, keeps depthbg
    // at 66, and gets father 1 only from Init_Ui; type 7 changes both depths and keeps father at
    // 77.
    for (const Row& row : rows) {
        auto data = std::make_shared<PBPlunderSceneInfoProperty>();
        data->type = row.type;
        data->depth = 55;
        data->depthbg = 66;
        data->father = 77;
        item->Init(data);
        EXPECT_EQ(item->datas, data);
        EXPECT_EQ(data->depth, row.depth < 0 ? 55 : row.depth) << row.type;
        EXPECT_EQ(data->depthbg, row.depthbg < 0 ? 66 : row.depthbg) << row.type;
        // Read between the two calls, to show that Init leaves the flag alone.
        EXPECT_EQ(data->father, 77) << row.type;
        item->Init_Ui(data);
        EXPECT_EQ(data->father, row.father < 0 ? 77 : row.father) << row.type;
        EXPECT_EQ(item->LoadCloundData(), data);
    }
    // A null record is accepted and replaces the one held, so the item then returns null instead
    // of the last row's record.
    item->Init(nullptr);
    item->Init_Ui(nullptr);
    EXPECT_FALSE(item->LoadCloundData());
}

TEST_F(PlunderItemTest, TheExportTakesPositionsDistanceAndTheTypeIconAndFlagByName) {
    struct Row {
        const char* name;
        int type, father;
        const char* icon;
    };
    const Row rows[] = {
        {"City_03", 6, 1, "tower_blue"},  // the child CityIcon's sprite
        {"NPC_Camp", 8, 1, "before"},     // icon left as it was
        {"NPC_City", 6, 1, "tower_blue"}, // both words: a city
        {"Mine_2", 1, 0, "tower_red"},    // the item's own sprite
    };
    Handle<SceneObject> map = SceneObject::Create("Map");
    // The offset makes local and world positions differ, so an export that mixed up LocalPos and
    // Pos would fail.
    map->transform().SetPosition({10, 20, 0});
    object->transform().SetParent(&map->transform(), false);
    for (const Row& row : rows) {
        object->name = row.name;
        auto data = std::make_shared<PBPlunderSceneInfoProperty>();
        // A marker that shows whether the export touched the icon; the NPC_Camp row expects it to
        // survive.
        data->icon = "before";
        item->Init(data);
        ASSERT_EQ(item->LoadData(), data);
        EXPECT_EQ(data->type, row.type) << row.name;
        EXPECT_EQ(data->father, row.father) << row.name;
        EXPECT_EQ(data->icon, row.icon) << row.name;
        Vector3 local = object->transform().localPosition(), world = object->transform().position();
        ASSERT_TRUE(data->LocalPos && data->Pos);
        EXPECT_EQ(Vector3(data->LocalPos->x, data->LocalPos->y, data->LocalPos->z), local);
        EXPECT_EQ(Vector3(data->Pos->x, data->Pos->y, data->Pos->z), world);
        EXPECT_FLOAT_EQ(data->distance, math::Distance(Vector3(-100, 178, 0), local));
    }
    // The reference point is (-100, 178, 0), so only y differs: 182 - 178 = 4.
    EXPECT_FLOAT_EQ(item->datas->distance, 4); // placed at (-100, 182) on the template

    // Positions already there are updated in place.
    auto pos = item->datas->Pos;
    object->transform().SetLocalPosition({1, 2, 3});
    item->LoadData();
    // Compares pointers: the record must still hold the same position object, now with world x 1 +
    // 10 = 11.
    EXPECT_EQ(item->datas->Pos, pos);
    EXPECT_EQ(pos->x, 11);
}

// No Init comes first here. LoadData has to make the record itself and keep it, which the last
// check proves by getting the same pointer back.
TEST_F(PlunderItemTest, AnItemExportedBeforeAnyRecordStartsFromAnEmptyOne) {
    object->name = "City_Fresh";
    std::shared_ptr<PBPlunderSceneInfoProperty> data = item->LoadData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->type, 6);
    EXPECT_EQ(data->icon, "tower_blue");
    EXPECT_EQ(item->LoadCloundData(), data);
}

} // namespace
} // namespace garrison
