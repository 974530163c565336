/*
 * Checks the stored settings and the language table, which are kept in static members of Config,
 * ConfigData and LanguageMgr. The Settings fixture gives each test an empty preferences file in a
 * temporary folder, resets the volumes and the language state and captures error messages.
 * Language tests either pass a table straight to LoadConfig or install a HotAssetSource that Get
 * asks while no table is loaded. Some tests reach the same members by name, to show that both ways
 * meet in one state.
 */
#include "common/config.h"
#include "common/config_data.h"
#include "common/hot_asset_source.h"
#include "common/language_mgr.h"

#include "engine/log.h"
#include "engine/platform/preferences.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <optional>
#include <vector>

namespace garrison {
namespace {

bool Logged(const std::string& text) {
    return testing::LogCapture::Holds(text);
}

// Copies the text without a terminating zero, in the form in which LoadConfig takes a table.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The state under test is static and survives from one test to the next, so SetUp puts it into a
// known condition and TearDown takes away whatever refers to this object.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps test processes that run side by side from sharing a preferences
        // file.
        folder = std::filesystem::temp_directory_path() / ("settings_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        PlayerPrefs::SetFile((folder / "prefs.json").string());
        // These are the last volumes Config knows of. Without the reset, a test that sets the
        // volume an earlier test ended on could count as no change.
        Config::preBJSoundVolume = Config::preEffectSoundVolume = 1.0f;
        notified = 0;
        Config::SetMusicVolumeListener([this] { ++notified; });
        LanguageMgr::language = "China";
        LanguageMgr::isLoad = false;
        LanguageMgr::dicLanguage.clear();
        HotAssetSource::Install({});
        // Comes last, so that the capture covers the test body and not the preparation.
        log_.emplace(Log::Level::Error);
    }
    void TearDown() override {
        log_.reset();
        // The listener captures this and would otherwise be left pointing at a destroyed fixture.
        // A listener that a test installed in its place is dropped here as well.
        Config::SetMusicVolumeListener({});
        HotAssetSource::Install({});
        PlayerPrefs::SetFile((folder / "unused.json").string());
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    int notified = 0;
    std::optional<testing::LogCapture> log_;
};

TEST_F(Settings, MusicVolumeIsStoredAndAnnouncedOncePerChange) {
    EXPECT_FLOAT_EQ(Config::BJSoundVolume(), 1.0f);
    Config::SetBJSoundVolume(0.5f);
    // The repeated value is not a change, so the listener hears of it once in all.
    Config::SetBJSoundVolume(0.5f);
    EXPECT_FLOAT_EQ(Config::BJSoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("BJSoundVolume"), 0.5f);
    EXPECT_FLOAT_EQ(Config::preBJSoundVolume, 0.5f);
    EXPECT_EQ(notified, 1);
}

TEST_F(Settings, FirstChangeOfARunBackToFullVolumeIsKept) {
    // A quieter volume stored by an earlier run.
    PlayerPrefs::SetFloat("BJSoundVolume", 0.3f);
    // The store now holds quieter values while SetUp left the remembered volumes at 1. Comparing
    // the new volume with the remembered one alone would find no difference and lose the change.
    PlayerPrefs::SetFloat("EffectVolume", 0.2f);
    Config::SetBJSoundVolume(1.0f);
    Config::SetEffectSoundVolume(1.0f);
    EXPECT_FLOAT_EQ(Config::BJSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(Config::EffectSoundVolume(), 1.0f);
    EXPECT_EQ(notified, 1);
}

TEST_F(Settings, EffectVolumeDoesNotTouchTheMusicListener) {
    Config::SetEffectSoundVolume(0.25f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("EffectVolume"), 0.25f);
    EXPECT_FLOAT_EQ(Config::preEffectSoundVolume, 0.25f);
    EXPECT_EQ(notified, 0);
}

TEST_F(Settings, VolumesAndTheMusicListenerAreReachableByName) {
    const TypeInfo& config = ClassType<Config>();
    int toldByName = 0;
    Value listener[] = {ToValue(std::function<void()>([&] { ++toldByName; }))};
    // This replaces the fixture's listener, so notified stays 0 and only toldByName counts.
    // Setting BJSoundVolume by name has to run the real setter, or nobody would be told.
    config.FindMethod("SetMusicVolumeListener", 1)->Invoke(Value(), listener);
    config.FindField("BJSoundVolume")->Set(Value(), Value(0.75f));
    EXPECT_FLOAT_EQ(config.FindField("BJSoundVolume")->Get(Value()).AsFloat(), 0.75f);
    EXPECT_EQ(toldByName, 1);
    EXPECT_EQ(notified, 0);
}

TEST_F(Settings, GameServerAddressComesFromTheStoredSettings) {
    struct Case {
        const char* stored; // null: no setting
        const char* expected;
    };
    for (const Case& c : {Case{nullptr, "192.168.1.100"}, Case{"10.0.0.7", "10.0.0.7"}}) {
        // Removes what the previous case stored, so that the null case really has no setting.
        PlayerPrefs::DeleteKey("IP_Extranet_Login");
        if (c.stored) PlayerPrefs::SetString("IP_Extranet_Login", c.stored);
        // A marker value: it shows that LoadSettings writes the field even when nothing is stored.
        ConfigData::IP_Extranet_Login = "left from before";
        ClassType<ConfigData>().FindMethod("LoadSettings", 0)->Invoke(Value(), {});
        EXPECT_EQ(ConfigData::IP_Extranet_Login, c.expected);
    }
    // SetUp does not reset this field, so the test puts the default back itself.
    ConfigData::IP_Extranet_Login = ConfigData::kDevelopmentServer;
}

TEST_F(Settings, TableLooksUpTheCurrentLanguageColumn) {
    struct Case {
        const char* file;
        const char* key;
        const char* expected;
    };
    // The language is China, so the column with that heading is read. In the third case it is
    // field 2, but the row has only fields 0 and 1, so no text exists and Get hands back the key.
    // A backslash followed by n in a text becomes a line break.
    const Case cases[] = {
        {"Key,China,English\ntxtOK,确定,OK\n", "txtOK", "确定"},
        {"\xEF\xBB\xBFKey,China,English\r\ntxtOK,确定,OK\r\n", "txtOK", "确定"}, // mark and CRLF
        {"Key,English,China\ntxtA,A\n", "txtA", "txtA"},                         // no field in the column
        {"Key,China\ntxtA,a\n\ntxtB,b\n", "txtB", "txtB"},                       // the empty line ends the table
        {"Key,China\ntxtA,one\\ntwo\n", "txtA", "one\ntwo"},
        {"Key,China\ntxtA,a\n", "missing", "missing"},
        {"Key,China\n txtA,a\n", "txtA", "txtA"}, // keys are not trimmed
    };
    for (const Case& c : cases) {
        // Each load replaces the whole table. Otherwise the last case would still find the txtA
        // that the case before it loaded.
        LanguageMgr::LoadConfig(Bytes(c.file));
        EXPECT_EQ(LanguageMgr::Get(c.key), c.expected) << c.file;
    }
}

// The game code reads the table by name; it must see the texts themselves, in the file's order.
TEST_F(Settings, TableIsALiveMapByName) {
    // txtB comes first in the file, so a map sorted by key would give the wrong order here.
    LanguageMgr::LoadConfig(Bytes("Key,China\ntxtB,乙\ntxtA,甲\n"));
    Value table = ClassType<LanguageMgr>().FindField("dicLanguage")->Get(Value());
    ASSERT_EQ(table.GetKind(), Kind::Map);
    const MapOps& ops = *table.Type()->map;
    EXPECT_EQ(ops.get(table.Ptr(), Value::Text("txtA"), table).AsString(), "甲");
    std::vector<Value> keys = ops.keys(table.Ptr());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].AsString(), "txtB");
    // A write through the map operations must show up in Get, which it would not if the field had
    // handed out a copy.
    ops.set(table.Ptr(), Value::Text("txtC"), Value::Text("丙"));
    EXPECT_EQ(LanguageMgr::Get("txtC"), "丙");
}

TEST_F(Settings, DuplicateKeysKeepTheFirstTextAndAreReportedOnce) {
    LanguageMgr::LoadConfig(Bytes("Key,China\ntxtA,first\ntxtA,second\ntxtA,third\ntxtB,b\n"));
    EXPECT_EQ(LanguageMgr::Get("txtA"), "first");
    // The second and the third text both clash with the first, yet the capture must hold exactly
    // one message.
    EXPECT_EQ(testing::LogCapture::Captured(), std::vector<std::string>{"Localization txtA 重复!!!"});
}

TEST_F(Settings, MissingLanguageColumnLeavesAnEmptyTable) {
    LanguageMgr::language = "English";
    // The heading ends in a comma, which makes a third column without a name. It must not be taken
    // for the missing English one.
    LanguageMgr::LoadConfig(Bytes("Key,China,\ntxtA,a,b\n"));
    EXPECT_FALSE(LanguageMgr::ContainsKey("txtA"));
    // The table still counts as loaded, so later look-ups return the key and do not ask for the
    // table again.
    EXPECT_TRUE(LanguageMgr::isLoad);
    EXPECT_TRUE(Logged("选择语言中 本地化文件没有配置(English)"));
    EXPECT_EQ(LanguageMgr::Get("txtA"), "txtA");
}

TEST_F(Settings, EmptyTextIsReportedAndReturnedEmpty) {
    LanguageMgr::LoadConfig(Bytes("Key,China\ntxtA,\n"));
    // An empty text is not a missing one: Get returns it as it is and does not fall back to the
    // key.
    EXPECT_EQ(LanguageMgr::Get("txtA"), "");
    EXPECT_TRUE(Logged("Localization txtA值为空"));
}

TEST_F(Settings, DownloadedTableIsTriedOnEveryLookUpUntilItArrives) {
    int loads = 0;
    std::shared_ptr<TextAsset> table;
    // Holds table by reference, so the test can let the asset arrive between two look-ups. Until
    // then the source answers with a null of the TextAsset type.
    HotAssetSource::Install([&](const std::string& path) {
        ++loads;
        EXPECT_EQ(path, "Localization");
        return table ? ToValue(table) : Value::Null(ClassType<TextAsset>());
    });
    // An entry left in the map must not be used while no table has been loaded.
    LanguageMgr::dicLanguage["txtOK"] = "stale";
    EXPECT_EQ(LanguageMgr::Get("txtOK"), "txtOK");
    EXPECT_FALSE(LanguageMgr::isLoad);

    table = std::make_shared<TextAsset>();
    EXPECT_EQ(LanguageMgr::Get("txtOK"), "txtOK"); // no bytes yet
    table->bytes = Bytes("Key,China\ntxtOK,确定\n");
    EXPECT_EQ(LanguageMgr::Get("txtOK"), "确定");
    EXPECT_TRUE(LanguageMgr::isLoad);
    EXPECT_EQ(LanguageMgr::Get("txtOK"), "确定");
    // No asset, an asset without bytes and the filled one make three loads. The fourth look-up is
    // answered from the table.
    EXPECT_EQ(loads, 3);
}

TEST_F(Settings, NonTextAssetCountsAsMissing) {
    // A value of another type is treated like no asset: the key comes back and isLoad stays false,
    // so the next look-up tries again.
    HotAssetSource::Install([](const std::string&) { return Value(42); });
    EXPECT_EQ(LanguageMgr::Get("txtOK"), "txtOK");
    EXPECT_FALSE(LanguageMgr::isLoad);
}

} // namespace
} // namespace garrison
