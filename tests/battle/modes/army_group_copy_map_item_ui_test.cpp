// A city button on the sample's city template: the references its creation step takes, the texts, flag and
// icon it shows, and the click that hands the city to the game's handler.

#include "battle/core/battle_system_data.h"
#include "battle/modes/army_group_copy_map_item_ui.h"
#include "campaign_map_fixture.h"
#include "engine/render/sprite.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "log_capture.h"

#include <string>
#include <vector>

namespace garrison {
namespace {

// Builds a fresh city button from the sample template before each test and keeps handles to its
// object and its UI component. The tests look first at the references taken on creation, then at
// what InitUI writes through them, and last at a click, where the handler registered through
// InitBtnCallBack receives the item together with a TransVo filled from the item's current state.
class MapItemUITest : public testing::CampaignMapTest {
protected:
    void SetUp() override {
        CampaignMapTest::SetUp();
        city = Make("AGCopyCity");
        ui = city->GetComponent<ArmyGroupCopyMapItemUI>();
        ASSERT_TRUE(ui);
    }
    Handle<SceneObject> city;
    Handle<ArmyGroupCopyMapItemUI> ui;
};

TEST_F(MapItemUITest, CreationFindsTheButtonTextsIconAndFlagOnTheTemplate) {
    ASSERT_TRUE(ui->btnSelf && ui->unionIcon && ui->unionName && ui->cityNametext && ui->battleFlag);
    EXPECT_EQ(ui->btnSelf->sceneObject().name, "CityIcon");
    EXPECT_EQ(ui->unionIcon->sceneObject().name, "UnionIcon");
    EXPECT_EQ(ui->unionName->sceneObject().name, "UnionName");
    EXPECT_EQ(ui->cityNametext->sceneObject().name, "CityName");
    EXPECT_EQ(ui->battleFlag->name, "BattleFlag");
    EXPECT_FALSE(ui->unionIconName);
}

TEST_F(MapItemUITest, InitUIShowsTheCityAndItsAllianceAndTheBattleFlagFollowsTheSwitch) {
    // The capture has to exist before InitUI runs, because the warning about the unknown icon name
    // is logged inside that call.
    testing::LogCapture log(Log::Level::Warning);
    ui->InitUI(12, "洛阳", "青龙盟", "NoSuchFlag", true);
    EXPECT_EQ(ui->m_cityID, 12);
    EXPECT_EQ(ui->cityNametext->text, "洛阳");
    EXPECT_EQ(ui->unionName->text, "青龙盟");
    EXPECT_FALSE(ui->unionIcon->sprite); // no icon of that name: none, with a warning
    EXPECT_TRUE(log.Contains("NoSuchFlag"));
    EXPECT_TRUE(ui->battleFlag->activeSelf());
    ui->SwitchBattleFlag(false);
    EXPECT_FALSE(ui->battleFlag->activeSelf());
    // Empty texts and an empty icon name are accepted, and the second call replaces the city id,
    // 12 becoming 13.
    ui->InitUI(13, "", "", "", false);
    EXPECT_FALSE(ui->battleFlag->activeSelf());
    EXPECT_EQ(ui->m_cityID, 13);
}

TEST_F(MapItemUITest, AClickHandsTheItemAndItsCityToTheLastHandlerOnly) {
    struct Call {
        Handle<SceneObject> item;
        std::shared_ptr<TransVo> vo;
        bool hasAction;
    };
    std::vector<Call> first, second;
    int kept = 0;
    ui->btnSelf->onClick.AddListener([&] { ++kept; }); // an earlier listener: removed
    ui->InitUI(7, "Ye", "Wei", "", false);
    ui->InitBtnCallBack([&](Handle<SceneObject> item, Value vo, std::function<void()> action) {
        first.push_back({item, FromValue<std::shared_ptr<TransVo>>(vo), static_cast<bool>(action)});
    });
    ui->InitBtnCallBack([&](Handle<SceneObject> item, Value vo, std::function<void()> action) {
        second.push_back({item, FromValue<std::shared_ptr<TransVo>>(vo), static_cast<bool>(action)});
    });
    // Three listeners have been added by now, the plain one and two handlers, so a count of 1
    // means the last registration cleared the others.
    EXPECT_EQ(ui->btnSelf->onClick.GetListenerCount(), 1);
    // The id was 7 when the handlers were registered. The TransVo below must carry 8, so it cannot
    // be filled at registration.
    ui->m_cityID = 8; // read at the click
    ui->btnSelf->onClick.Invoke();

    EXPECT_EQ(kept, 0);
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].item, city);
    ASSERT_TRUE(second[0].vo);
    EXPECT_EQ(second[0].vo->spriteName, "tower_blue");
    EXPECT_EQ(second[0].vo->cityid, 8);
    // The third argument arrives as an empty std::function, so a handler has to test it before
    // calling it.
    EXPECT_FALSE(second[0].hasAction);
}

} // namespace
} // namespace garrison
