/*
 * Exercises the Resources cache and its loaders with a small asset type, Probe, and a second type,
 * ProbePart, that is made from a Probe by a converter. Both are registered once during static
 * initialization, and each test then writes files under "Resources/" in its own content folder and
 * loads them by path without extension. The tests check which file a wanted type selects, how long
 * the cache holds an asset, what a failure returns and logs, and when asynchronous loads finish.
 */
#include "engine/platform/resources.h"

#include "platform_fixture.h"

namespace garrison {

// A small asset kind of the tests: "PROBE <number>"; anything else fails to decode.
struct Probe {
    int number = 0;
    std::string origin;
};
// A part of a probe, reached only through the converter (as a component is reached through its template).
struct ProbePart {
    int twice = 0;
};

GARRISON_REFLECT(Probe) {
    r.Field("number", &Probe::number);
}
GARRISON_REFLECT(ProbePart) {
    r.Field("twice", &ProbePart::twice);
}

namespace {

// The bool exists for its initializer, which registers the loader and the converter before the
// tests run. Nothing reads it, hence maybe_unused.
[[maybe_unused]] const bool kProbeLoader = [] {
    Resources::RegisterLoader(ClassType<Probe>(), {".probe.json"},
                              [](std::span<const uint8_t> bytes, const std::string& path) {
                                  std::string text(bytes.begin(), bytes.end());
                                  // The exception is how this loader reports bad content; callers
                                  // of Load see a null result and an error line instead.
                                  if (!text.starts_with("PROBE ")) throw std::runtime_error("not a probe");
                                  auto p = std::make_shared<Probe>();
                                  p->number = std::stoi(text.substr(6));
                                  p->origin = path;
                                  return ToValue(p);
                              });
    Resources::RegisterConverter(
        ClassType<Probe>(),
        [](const Value& asset, const TypeInfo& wanted) -> Value {
            // A void Value answers that this converter cannot produce the wanted type.
            if (&wanted != &ClassType<ProbePart>()) return Value();
            auto part = std::make_shared<ProbePart>();
            // The number is doubled so that a converted result can be told from the source: "PROBE
            // 21" gives 42.
            part->twice = FromValue<std::shared_ptr<Probe>>(asset)->number * 2;
            return ToValue(part);
        },
        &ClassType<ProbePart>());
    return true;
}();

class ResourcesTest : public testing::ContentTest {};

TEST_F(ResourcesTest, TextAssetsKeepTheirBytesAndAreCachedUntilUnused) {
    // The text starts with bytes outside ASCII and holds more of them later, which shows that
    // loading neither strips nor rewrites anything.
    std::string csv = "\xEF\xBB\xBFKey,China\ntxtOK,\xE7\xA1\xAE\xE5\xAE\x9A\n";
    Write("Resources/Fix/FixLocalization.txt", csv);
    auto text = Resources::Load<TextAsset>("Fix/FixLocalization");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, csv);
    EXPECT_EQ(std::string(text->bytes.begin(), text->bytes.end()), csv);
    EXPECT_EQ(text->name, "FixLocalization");
    EXPECT_EQ(Resources::Load<TextAsset>("/Fix/FixLocalization"), text) << "a leading '/' names the same asset";

    // A weak pointer watches the asset without holding it, so its expiry below proves that the
    // cache has let go.
    std::weak_ptr<TextAsset> weak = text;
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 0u) << "a held asset stays";
    text.reset();
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
    EXPECT_TRUE(weak.expired());

    // A converted asset is cached apart from its source.
    Write("Resources/Units/Hero.probe.json", "PROBE 1");
    // Loading the part also loads the probe it is made from, and both enter the cache. The test
    // holds the part alone, so the next unload removes one asset.
    auto part = Resources::Load<ProbePart>("Units/Hero");
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u) << "the probe itself is held by nobody";
    // The same pointer comes back although its source has left the cache, so the part was not
    // converted again.
    EXPECT_EQ(Resources::Load<ProbePart>("Units/Hero"), part);
    part.reset();
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 0u);
}

TEST_F(ResourcesTest, TheWantedTypePicksAmongFilesOfOnePath) {
    Write("Resources/Units/Hero.probe.json", "PROBE 21");
    Write("Resources/Units/Hero.txt", "a text");
    Write("Resources/Units/Solo.probe.json", "PROBE 4");

    auto probe = Resources::Load<Probe>("Units/Hero");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->number, 21);
    EXPECT_EQ(probe->origin, "Units/Hero") << "the loader is told the asset's path";
    EXPECT_EQ(Resources::Load<TextAsset>("Units/Hero")->text, "a text");
    // Untyped: the first file by name ("Hero.probe.json" before "Hero.txt").
    EXPECT_EQ(Resources::Load("Units/Hero").Type(), &ClassType<Probe>());
    // A multi-dot extension is not read as a shorter one: "Solo.probe.json" is no text "Solo.probe".
    EXPECT_FALSE(Resources::Load<TextAsset>("Units/Solo"));
    // Here the path itself ends in ".probe", so what remains of the file name is the shorter
    // extension ".json", which counts as text.
    EXPECT_TRUE(Resources::Load<TextAsset>("Units/Solo.probe"));
    // Only through the converter; converted once, like any other asset.
    auto part = Resources::Load<ProbePart>("Units/Hero");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->twice, 42);
    EXPECT_EQ(Resources::Load<ProbePart>("Units/Hero"), part);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ResourcesTest, MissingOrBrokenAssetsGiveNullAndOneErrorNamingTheFile) {
    Write("Resources/Bad.probe.json", "garbage");
    EXPECT_FALSE(Resources::Load<Probe>("Bad"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Bad.probe.json"), std::string::npos) << errors()[0];

    errors().clear();
    EXPECT_FALSE(Resources::Load<Probe>("Nothing/Here"));
    // With no type asked for, a missing asset is a void Value; with a type given, it is a null of
    // that type, as the next check shows.
    EXPECT_TRUE(Resources::Load("Nothing/Here").IsVoid());
    EXPECT_TRUE(Resources::Load("Nothing/Here", ClassType<Probe>()).IsNull());
    EXPECT_TRUE(errors().empty()) << "a missing asset is an ordinary answer";

    // The file lies in the content folder, one level above "Resources". Both paths below climb
    // there, the second by going down one folder and up two. Unlike a missing asset, each is
    // reported, so two errors are expected.
    Write("secret.txt", "outside");
    EXPECT_FALSE(Resources::Load<TextAsset>("../secret"));
    EXPECT_FALSE(Resources::Load<TextAsset>("Fix/../../secret"));
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(ResourcesTest, LoadAllWalksSubFoldersInPathOrder) {
    Write("Resources/Icons/b.probe.json", "PROBE 2");
    Write("Resources/Icons/a.probe.json", "PROBE 1");
    Write("Resources/Icons/Deep/c.probe.json", "PROBE 3");
    Write("Resources/Icons/readme.txt", "not a probe");
    Write("Resources/Icons/broken.probe.json", "nope");
    Write("Resources/Other/d.probe.json", "PROBE 9");

    std::vector<int> numbers;
    for (const auto& p : Resources::LoadAll<Probe>("Icons"))
        numbers.push_back(p->number);
    // Paths are compared by character, and the capital in "Deep" sorts before the small "a" and
    // "b".
    EXPECT_EQ(numbers, (std::vector<int>{3, 1, 2})) << "Deep/c, a, b; the broken one left out";
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(Resources::LoadAll<TextAsset>("Icons").size(), 1u);
    EXPECT_EQ(errors().size(), 1u) << "probes are not decoded for a load of texts";
    // The four are a, b, Deep/c and the readme; the broken probe drops out again.
    EXPECT_EQ(Resources::LoadAll("Icons").size(), 4u) << "untyped: every asset that decodes";
    EXPECT_EQ(Resources::LoadAll<ProbePart>("Icons").size(), 3u);
    EXPECT_TRUE(Resources::LoadAll<Probe>("Missing").empty());
}

TEST_F(ResourcesTest, AsynchronousLoadsFinishInLaterFramesInOrder) {
    Write("Resources/One.probe.json", "PROBE 1");
    Write("Resources/Two.probe.json", "PROBE 2");
    auto one = Resources::LoadAsync("One", &ClassType<Probe>());
    auto two = Resources::LoadAsync("Two");
    // No file has this name, yet the request is accepted and counted as pending; it ends with a
    // null asset.
    auto none = Resources::LoadAsync("Three", &ClassType<Probe>());
    EXPECT_EQ(Resources::PendingCount(), 3u);
    EXPECT_FALSE(one->isDone());

    int resumedAt = -1;
    // The lambda captures nothing because a coroutine may outlive the lambda object, while its
    // parameters live in the coroutine itself. The integer is passed by reference and must last
    // until the routine ends.
    auto routine = [](std::shared_ptr<ResourceRequest> r, int& at) -> Routine {
        co_await r;
        at = Time::frameCount();
    };
    Routines::Start(routine(two, resumedAt));
    Frames(1);
    ASSERT_TRUE(one->isDone() && two->isDone() && none->isDone());
    EXPECT_EQ(FromValue<std::shared_ptr<Probe>>(one->asset())->number, 1);
    EXPECT_EQ(FromValue<std::shared_ptr<Probe>>(two->asset())->number, 2);
    EXPECT_TRUE(none->asset().IsNull());
    EXPECT_EQ(resumedAt, Time::frameCount()) << "the waiting routine goes on in the frame the load finished";
    EXPECT_EQ(Resources::PendingCount(), 0u);
}

TEST_F(ResourcesTest, DecodingBytesFromElsewhereUsesTheSameLoaders) {
    std::string bytes = "PROBE 5";
    std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The extension is matched whatever its case, and a null type leaves the loader's own type,
    // Probe.
    EXPECT_EQ(FromValue<std::shared_ptr<Probe>>(Resources::Decode(span, "x/Y.PROBE.JSON", nullptr))->number, 5);
    EXPECT_EQ(
        FromValue<std::shared_ptr<ProbePart>>(Resources::Decode(span, "y.probe.json", &ClassType<ProbePart>()))->twice,
        10);
    // An extension without a loader gives void. The next line has a loader, but no way from a
    // Probe to a TextAsset, so it gives a null.
    EXPECT_TRUE(Resources::Decode(span, "y.unknown", nullptr).IsVoid());
    EXPECT_TRUE(Resources::Decode(span, "y.probe.json", &ClassType<TextAsset>()).IsNull());
    // The whole registered extension goes, not just ".json". In the line after it the dot belongs
    // to a folder name, so nothing is removed.
    EXPECT_EQ(Resources::StripExtension("UI/login_prefab.probe.json"), "UI/login_prefab");
    EXPECT_EQ(Resources::StripExtension("a.b/c"), "a.b/c");
}

} // namespace
} // namespace garrison
