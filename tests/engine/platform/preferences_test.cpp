/*
 * Exercises PlayerPrefs, a static key-value store, by setting values, saving them and pointing the
 * store at the same file again so that they are read back from disk. The store is shared by the
 * whole process, so the fixture gives each test a file of its own and turns the store away from it
 * before the folder is deleted. The tests also cover damaged files, files that cannot be written,
 * file permissions and the save at process exit.
 */
#include "engine/platform/preferences.h"

#include "engine/platform/application.h"

#include "platform_fixture.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace garrison {
namespace {

class PreferencesTest : public testing::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // The "data" folder does not exist yet, so the first Save has to create it.
        file = root / "data" / "prefs.json";
        PlayerPrefs::SetFile(file.string());
    }
    void TearDown() override {
        PlayerPrefs::SetFile((root / "unused.json").string()); // nothing left to save at exit
        ContentTest::TearDown();
    }
    // Forgets the store in memory, so the next use reads the file again.
    void Reopen() { PlayerPrefs::SetFile(file.string()); }
    std::filesystem::path file;
};

TEST_F(PreferencesTest, ValuesSurviveARestartExactly) {
    // 0.1f has no exact binary form, so the exact comparison after Reopen shows that the file
    // keeps enough digits to restore the same float.
    PlayerPrefs::SetFloat("BJSoundVolume", 0.1f);
    // JSON has no number for infinity, so this value needs a form of its own in the file.
    PlayerPrefs::SetFloat("EffectVolume", INFINITY);
    PlayerPrefs::SetInt("count", -7);
    PlayerPrefs::SetString("appversion", "1.2.3 \"quoted\" 中文");
    PlayerPrefs::SetString("empty", "");
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetFloat("BJSoundVolume", 1.0f), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("EffectVolume"), INFINITY);
    EXPECT_EQ(PlayerPrefs::GetInt("count"), -7);
    EXPECT_EQ(PlayerPrefs::GetString("appversion"), "1.2.3 \"quoted\" 中文");
    // An empty string is a stored value like any other: the key exists and the fallback is not
    // used.
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "fallback"), "");
}

TEST_F(PreferencesTest, AKeyHoldsOneKindAndOtherKindsAnswerTheirDefault) {
    PlayerPrefs::SetFloat("v", 0.5f);
    // A read of another kind does not convert: 0.5 is not rounded to 0, the caller's default 3
    // comes back.
    EXPECT_EQ(PlayerPrefs::GetInt("v", 3), 3);
    EXPECT_EQ(PlayerPrefs::GetString("v", "x"), "x");
    EXPECT_EQ(PlayerPrefs::GetFloat("absent", 1.0f), 1.0f);
    PlayerPrefs::SetInt("v", 2); // replaces the float
    EXPECT_EQ(PlayerPrefs::GetFloat("v", 9.0f), 9.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("v"), 2);
    PlayerPrefs::DeleteKey("v");
    EXPECT_FALSE(PlayerPrefs::HasKey("v"));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

TEST_F(PreferencesTest, AStoredFormIsWhatTheFileGetsWhileTheRunReadsTheValue) {
    // The run reads the second argument, and the file receives the third.
    PlayerPrefs::SetStringStoredAs("login", "u1,secret,x", "u1,,x");
    PlayerPrefs::SetStringStoredAs("dropped", "a,secret", "a,");
    PlayerPrefs::SetStringStoredAs("replaced", "b,secret", "b,");
    EXPECT_EQ(PlayerPrefs::GetString("login"), "u1,secret,x");
    // Deleting the key has to discard its stored form too, or "a," would come back after Reopen.
    PlayerPrefs::DeleteKey("dropped");
    // A store that skipped this call because the value is unchanged would still write "b," to the
    // file.
    PlayerPrefs::SetString("replaced", "b,secret"); // the same value, now to be stored whole
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetString("login"), "u1,secret,x") << "a save changes nothing in the run";
    // The raw text is searched rather than asking the store, which would answer from memory with
    // the full value.
    std::ifstream in(file);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text.find("u1,secret"), std::string::npos) << text;
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("login"), "u1,,x");
    EXPECT_FALSE(PlayerPrefs::HasKey("dropped"));
    EXPECT_EQ(PlayerPrefs::GetString("replaced"), "b,secret");

    // Once the stored form has been dropped by a later value, that value is what the next run reads.
    PlayerPrefs::SetStringStoredAs("login", "u2,secret,x", "u2,,x");
    PlayerPrefs::SetString("login", "u3");
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("login"), "u3");
}

TEST_F(PreferencesTest, FileIsReplacedWholeAndReadableByItsOwnerOnly) {
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions; 0600 is read and write for the
    // owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    // A stale temporary file with loose rights does not pass them on.
    Write("data/prefs.json.tmp", "junk");
    std::filesystem::permissions(file.string() + ".tmp", std::filesystem::perms::all);
    PlayerPrefs::SetInt("a", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
}

TEST_F(PreferencesTest, MalformedFileStartsEmptyAndStaysUntilTheNextSave) {
    // Three kinds of damage: a text cut off in the middle, valid JSON that is not an object, and
    // an entry whose value does not fit its kind.
    const std::string damaged = "{\"a\": {\"int\": 1}, \"b\": ";
    for (const std::string& text : {damaged, std::string("[1, 2]"), std::string(R"({"a": {"int": "one"}})")}) {
        SCOPED_TRACE(text);
        Write("data/prefs.json", text);
        Reopen();
        // Cleared after Reopen, so the single line counted below comes from the first use of the
        // store, which is when the file is read.
        errors().clear();
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_NE(errors()[0].find(file.string()), std::string::npos) << errors()[0];
        EXPECT_TRUE(PlayerPrefs::Save()) << "nothing changed, nothing to write";
        EXPECT_EQ(ReadFile(file), text);
    }
    PlayerPrefs::SetInt("b", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 5);
}

TEST_F(PreferencesTest, SaveThatCannotWriteSaysSo) {
    Write("blocker", "a file where the folder should be");
    PlayerPrefs::SetFile((root / "blocker" / "prefs.json").string());
    PlayerPrefs::SetInt("a", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1) << "the value stays in memory";
}

TEST_F(PreferencesTest, TheStoreLivesInTheDataFolderByDefault) {
    Application::SetPersistentDataPath((root / "user").string());
    // An empty name selects the default, prefs.json inside the persistent data path set just
    // before.
    PlayerPrefs::SetFile("");
    EXPECT_EQ(PlayerPrefs::File(), (root / "user" / "prefs.json").string());
    PlayerPrefs::SetString("k", "v");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(std::filesystem::exists(root / "user" / "prefs.json"));

    Application::SetPersistentDataPath("");
    PlayerPrefs::SetFile("");
    PlayerPrefs::SetString("k", "v");
    EXPECT_FALSE(PlayerPrefs::Save()) << "without a data folder there is nowhere to keep settings";
    Application::Reset();
}

TEST_F(PreferencesTest, UnsavedChangesAreWrittenWhenTheRunEnds) {
    PlayerPrefs::GetInt("warm-up"); // the store exists before the run forks
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlayerPrefs::SetInt("late", 42);
        // std::exit runs static destructors and exit handlers, which gives the store its chance to
        // write; _exit would skip them and lose the value.
        std::exit(0); // a normal end of the run, without Save
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // The child changed its own copy of the memory, so the parent sees 42 only by reading the file
    // again.
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("late"), 42);
}

} // namespace
} // namespace garrison
