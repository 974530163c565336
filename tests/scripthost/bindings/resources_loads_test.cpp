// Typed resource loads from C#: a hot behaviour class answers the hot object of its adapter on the template,
// bound on demand once and the same object afterwards; native types load as the engine loads them.

#include "bindings_fixture.h"

#include "engine/content.h"
#include "engine/log.h"
#include "engine/platform/resources.h"

#include <filesystem>

#include <unistd.h>

namespace garrison::testing {
namespace {

// Tests typed loads of templates and text files from C#, using a content tree written to a
// temporary folder for each test. This template has two B1 and one B2, so a test can tell a first
// match from all matches. The fixture points the content root at the folder and clears the
// resource cache, then undoes both afterwards. Tests pass resource paths to C# checks and compare
// the text answers, running frames before reading what callbacks received. Refused operations are
// also checked through the error lines they log.
constexpr const char* kPair = R"({"name": "Pair", "components": [
    {"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "B1"},
    {"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "B1"},
    {"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "B2"}]})";

class ResourceRedirections : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        previous = Content::Root();
        // The process id keeps test processes running at the same time out of each other's
        // folders; the removal below clears whatever an earlier run left under the same name.
        root = std::filesystem::temp_directory_path() / ("garrison_resources_redirect_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        Write("Resources/Units/Pair.template.json", kPair);
        Write("Resources/Units/Solo.template.json",
              R"({"name": "Solo", "components": [{"type": "HotBehaviourAdapter", "dllBehaviourTypeName": "B1"}]})");
        // Same content under a second path. LoadAll on Units still expects three B1, two from Pair
        // and one from Solo, so this copy must not be counted there.
        Write("Resources/HotUpdate/Units/Pair.template.json", kPair);
        Write("Resources/Notes/Hello.txt", "hi");
        Content::SetRoot(root);
        // Cleared after the root changes, so nothing loaded under the previous root can answer a
        // test.
        Resources::Clear();
    }
    void TearDown() override {
        // Loaded resources are dropped first, then the root is restored, and only then is the
        // folder deleted, so the content root never names a deleted folder.
        Resources::Clear();
        Content::SetRoot(previous);
        std::filesystem::remove_all(root);
        BindingsTest::TearDown();
    }
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::path file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load can read it.
        std::ofstream(file, std::ios::binary) << text;
    }
    std::filesystem::path root, previous;
};

TEST_F(ResourceRedirections, HotClassesLoadTheirAdaptersObjectOnceAndAgain) {
    struct Row {
        const char* check;
        const char* path;
        const char* expected;
    };
    const Row rows[] = {
        {"Load", "Units/Solo", "B1:True:9"},        // the same object twice, its field kept
        {"LoadBase", "Units/Pair", "null"},         // exact class name only: no base classes
        {"LoadAll", "Units", "B1,B1,B1"},           // both of Pair, one of Solo, in the engine's order
        {"NativeLoad", "Notes/Hello", "TextAsset"}, // a native type is the engine's answer
        {"HotLoad", "Units/Pair", "B1:True:1"},     // HotResources: the first match, once
        {"MissingHotLoad", "Units/None", "NullReferenceException"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Check(row.check, {row.path}), row.expected) << row.check;
}

// The empty answer before any frame shows that the callback does not run inside the load call. A
// missing path still gets its callback, with null, and the answers keep the order of the requests.
TEST_F(ResourceRedirections, AsynchronousHotLoadsAnswerTheCallbackOnceWithTheHotObject) {
    Check("LoadLater", {"Units/Pair"});
    Check("LoadLater", {"Units/None"});
    EXPECT_EQ(Check("Arrived"), "") << "answered in a later frame";
    Frames(5);
    EXPECT_EQ(Check("Arrived"), "B1;null;");
}

TEST_F(ResourceRedirections, AsynchronousEngineLoadsOfHotClassesAreRefused) {
    std::string answer;
    std::vector<std::string> errors;
    {
        ErrorLines capture;
        answer = Check("LoadAsync", {"Units/Pair"});
        errors = ErrorLines::Lines();
    }
    EXPECT_EQ(answer, "null");
    ASSERT_EQ(errors.size(), 1u);
    // The searched text says that asynchronous loading of dll hot-update types is not supported.
    // Only this part has to occur, so the line may carry more around it.
    EXPECT_NE(errors[0].find("不支持 dll热更类型的异步加载"), std::string::npos);
}

TEST_F(ResourceRedirections, ALoadedTemplateIsDestroyedOnlyWhenAssetsMayBe) {
    std::string answer;
    std::vector<std::string> errors;
    {
        ErrorLines capture;
        answer = Check("DestroyAsset", {"Units/Solo"});
        errors = ErrorLines::Lines();
    }
    EXPECT_EQ(answer, "True:True|True") << "spared by four destroys, then gone";
    EXPECT_EQ(errors.size(), 4u);
    // No clear comes before this load, so it asks about the asset as the destroy left it, although
    // the file on disk still lists B1.
    EXPECT_EQ(Check("Load", {"Units/Solo"}), "null") << "removed from the asset, as it was asked";
}

TEST_F(ResourceRedirections, EveryFormWithANativeTypeIsTheLoadersOwnAnswer) {
    Write("Resources/HotUpdate/Notes/Hello.txt", "hot hi");
    // The file above is new since SetUp, so the cache is cleared again before the loads look for
    // it.
    Resources::Clear();
    EXPECT_EQ(Look("NativeLoads", {"Notes/Hello", "Notes"}),
              "TextAsset,TextAsset,1,1,True,True|TextAsset,TextAsset,1,1");
    Frames(5);
    EXPECT_EQ(Look("Answered"), "TextAsset;TextAsset;");
}

TEST_F(ResourceRedirections, TheTypeObjectFormsOfAHotClassLoadLikeTheGenericOnes) {
    std::string answer;
    size_t errors = 0;
    {
        ErrorLines capture;
        answer = Look("HotLoadsByType", {"Units/Pair", "Units"});
        errors = ErrorLines::Lines().size();
    }
    // The null is the refused asynchronous load, which also accounts for the single error line
    // expected below.
    EXPECT_EQ(answer, "B1@Pair,B1@Pair,B1@Pair,B1@Solo,null|B1@Pair,B1@Pair");
    EXPECT_EQ(errors, 1u) << "the engine's asynchronous load of a hot class is refused with its line";
    Frames(5);
    EXPECT_EQ(Look("Answered"), "B1@Pair;");
}

TEST_F(ResourceRedirections, TheEnginesLoadBindsEveryMatchHotResourcesOnlyTheFirst) {
    // Two separate template files with equal content, so what one loader binds cannot affect the
    // result of the other.
    EXPECT_EQ(Look("PairBinding", {"Units/Pair", "HotUpdate/Units/Pair"}), "True,True,0,0|True,1,True,True");
}

TEST_F(ResourceRedirections, TheHotObjectsOfADroppedTemplateGoWithIt) {
    EXPECT_EQ(Look("Keep", {"Units/Solo"}), "B1@Solo");
    EXPECT_EQ(Look("Kept"), "False,True");
    // Clearing alone is not what the test relies on: the load of a different template and one
    // frame follow before both answers of Kept are expected to have flipped.
    Resources::Clear();
    EXPECT_EQ(Look("LoadOther", {"Units/Pair"}), "B1@Pair"); // a later load lets go of what no asset holds
    Frames(1);
    EXPECT_EQ(Look("Kept"), "True,False");
}

TEST_F(ResourceRedirections, MisuseFailsInTheCallersCode) {
    EXPECT_EQ(Look("LoadMisuse", {"Notes/Hello"}),
              "NullReferenceException,KeyNotFoundException,NullReferenceException,NullReferenceException");
}

} // namespace
} // namespace garrison::testing
