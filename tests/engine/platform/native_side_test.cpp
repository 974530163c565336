/*
 * Checks both directions of NativeBridge. Messages from the native side name a scene object and a
 * method; they are queued by SendMessage and delivered by the next frame to a NativeListener,
 * found through its reflected method names. Calls to the native side go through the bridge to the
 * installed RecordingSide, which writes down each call as text and gives a prepared answer, but
 * only while the platform is Android. The bridge, the platform, the log sink and the list of
 * warnings are shared static state, so the fixture resets them around every test.
 */
#include "engine/platform/native_side.h"

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"

#include "world_fixture.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace garrison {

// A receiver of the native side's messages, as the SDK receivers are.
class NativeListener : public Behaviour {
public:
    // One entry for each OnLogin or OnQuit handled, in order of delivery; Fails leaves none.
    std::vector<std::string> got;
    // The thread each OnLogin ran on, so a test can prove that delivery stays on the main thread.
    std::vector<std::thread::id> threads;
    // Optional hook run inside OnLogin, after the payload is recorded, which lets a test act in
    // the middle of delivery.
    std::function<void(const std::string&)> onLogin;

    void OnLogin(std::string payload) {
        got.push_back("OnLogin:" + payload);
        threads.push_back(std::this_thread::get_id());
        if (onLogin) onLogin(payload);
    }
    // Takes no payload, unlike the other handlers, so a message must also be deliverable to a
    // method without parameters.
    void OnQuit() { got.push_back("OnQuit"); }
    void Fails(std::string) { throw std::runtime_error("the handler failed"); }
};

// SendMessage names its handler by a string, so each method has to be registered here under that
// name to be reached.
GARRISON_REFLECT(NativeListener) {
    r.Base<Behaviour>();
    r.Method("OnLogin", &NativeListener::OnLogin);
    r.Method("OnQuit", &NativeListener::OnQuit);
    r.Method("Fails", &NativeListener::Fails);
}

namespace {

// The list is a static inside a function, so the log sink can reach it without capturing anything
// and it exists from its first use on.
std::vector<std::string>& Warnings() {
    static std::vector<std::string> lines;
    return lines;
}

// Plays the native side: records what it was asked and answers from a table.
class RecordingSide : public NativeSide {
public:
    std::vector<std::string> calls;
    // Returned by each CallStatic until a test sets another one.
    NativeValue answer;
    // Makes both kinds of call throw, though only after the call has been recorded.
    bool raise = false;

    void CallActivity(std::string_view method, std::span<const std::string> arguments) override {
        // Each argument is closed by a semicolon, so an empty one stays visible: "item", "",
        // "extra" gives "activity.Pay(item;;extra;)".
        std::string call = "activity." + std::string(method) + "(";
        for (const std::string& a : arguments)
            call += a + ";";
        calls.push_back(call + ")");
        if (raise) throw std::runtime_error("the activity failed");
    }
    NativeValue CallStatic(std::string_view className, std::string_view method,
                           std::span<const NativeValue> arguments) override {
        std::string call = std::string(className) + "." + std::string(method) + "(";
        for (const NativeValue& a : arguments)
            call += Describe(a) + ";";
        calls.push_back(call + ")");
        if (raise) throw std::runtime_error("the class failed");
        return answer;
    }

    // Strings are quoted, so the text 'true' cannot be mistaken for the boolean true. An empty
    // value falls through to "none".
    static std::string Describe(const NativeValue& v) {
        if (std::holds_alternative<HostActivity>(v)) return "activity";
        if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
        if (const int64_t* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
        if (const std::string* s = std::get_if<std::string>(&v)) return "'" + *s + "'";
        return "none";
    }
};

class NativeSideTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        NativeBridge::Reset();
        Application::Reset();
        Warnings().clear();
        // Only warnings are kept, so tests can count them without other log lines getting in the
        // way.
        Log::SetSink([](Log::Level level, std::string_view line) {
            if (level == Log::Level::Warning) Warnings().emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink goes first, so nothing logged while the rest is taken down lands in the list.
        Log::SetSink(nullptr);
        NativeBridge::Reset();
        Application::Reset();
        WorldTest::TearDown();
    }

    // The object's name is the address that SendMessage looks up; the component on it receives the
    // message.
    static Handle<NativeListener> Listener(const std::string& name) {
        return SceneObject::Create(name)->AddComponent<NativeListener>();
    }
    // The bridge and the test share the returned object, so a test can change answer or raise
    // after installing it.
    static std::shared_ptr<RecordingSide> InstallOnAndroid() {
        Application::SetPlatform(RuntimePlatform::Android);
        auto side = std::make_shared<RecordingSide>();
        NativeBridge::Install(side);
        return side;
    }
};

TEST_F(NativeSideTest, MessagesArriveAtTheNextFrameInTheOrderTheyWereSent) {
    Handle<NativeListener> sdk = Listener("PlatformSDK");
    Handle<NativeListener> photo = Listener("PhotoPlatformAgency");
    NativeBridge::SendMessage("PlatformSDK", "OnLogin", "first");
    NativeBridge::SendMessage("PhotoPlatformAgency", "OnLogin", "second");
    NativeBridge::SendMessage("PlatformSDK", "OnQuit", "");
    NativeBridge::SendMessage("PlatformSDK", "OnLogin", "third");
    EXPECT_TRUE(sdk->got.empty()) << "nothing is delivered inside the sender's call";
    EXPECT_EQ(NativeBridge::PendingMessages(), 4u);

    Frames(1);
    // OnQuit stays between the two logins, so messages with and without a payload go through one
    // queue in the order sent.
    EXPECT_EQ(sdk->got, (std::vector<std::string>{"OnLogin:first", "OnQuit", "OnLogin:third"}));
    EXPECT_EQ(photo->got, (std::vector<std::string>{"OnLogin:second"}));
    EXPECT_EQ(NativeBridge::PendingMessages(), 0u);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(NativeSideTest, AMessageSentWhileDeliveringWaitsForTheNextFrame) {
    Handle<NativeListener> sdk = Listener("PlatformSDK");
    // A handler that calls the native side, which answers at once with another message.
    sdk->onLogin = [](const std::string& payload) {
        // Only "ask" is answered. Without that check the answer would trigger another message, and
        // so on every frame.
        if (payload == "ask") NativeBridge::SendMessage("PlatformSDK", "OnLogin", "answer");
    };
    NativeBridge::SendMessage("PlatformSDK", "OnLogin", "ask");
    // This frame delivers only what was queued when delivery began; the answer sent meanwhile is
    // left for the next one.
    Frames(1);
    EXPECT_EQ(sdk->got, (std::vector<std::string>{"OnLogin:ask"}));
    Frames(1);
    EXPECT_EQ(sdk->got, (std::vector<std::string>{"OnLogin:ask", "OnLogin:answer"}));
}

TEST_F(NativeSideTest, MessagesFromAnotherThreadAreDeliveredOnTheMainThreadInOrder) {
    Handle<NativeListener> sdk = Listener("PlatformSDK");
    constexpr int kCount = 200;
    std::thread sender([] {
        for (int i = 0; i < kCount; ++i)
            NativeBridge::SendMessage("PlatformSDK", "OnLogin", std::to_string(i));
    });
    // Frames run while the sender is still sending.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline keeps a lost message from hanging the test: the loop ends after ten seconds and
    // the size check below fails instead. Reading got here without a lock relies on handlers
    // running on this thread.
    while (static_cast<int>(sdk->got.size()) < kCount && std::chrono::steady_clock::now() < deadline)
        Frames(1);
    // Joined before the first ASSERT, because ASSERT returns early on failure and destroying a
    // thread that is still joinable ends the program.
    sender.join();

    ASSERT_EQ(sdk->got.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(sdk->got[i], "OnLogin:" + std::to_string(i));
    for (std::thread::id id : sdk->threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(NativeSideTest, AnUnknownObjectOrMethodIsLoggedWithoutThePayloadAndTheRestIsDelivered) {
    Handle<NativeListener> sdk = Listener("PlatformSDK");
    Handle<SceneObject> hidden = SceneObject::Create("Hidden");
    hidden->AddComponent<NativeListener>();
    hidden->SetActive(false);
    // The payloads share the word "token", so one search through the warnings shows whether any
    // payload reached the log.
    NativeBridge::SendMessage("Nobody", "OnLogin", "token-1");
    NativeBridge::SendMessage("PlatformSDK", "NoSuchHandler", "token-2");
    NativeBridge::SendMessage("Hidden", "OnLogin", "token-3");
    NativeBridge::SendMessage("PlatformSDK", "OnLogin", "after");
    Frames(1);

    EXPECT_EQ(sdk->got, (std::vector<std::string>{"OnLogin:after"}));
    ASSERT_EQ(Warnings().size(), 3u);
    EXPECT_NE(Warnings()[0].find("Nobody"), std::string::npos);
    EXPECT_NE(Warnings()[1].find("NoSuchHandler"), std::string::npos);
    EXPECT_NE(Warnings()[2].find("Hidden"), std::string::npos) << "inactive objects are not found";
    for (const std::string& line : Warnings())
        EXPECT_EQ(line.find("token"), std::string::npos) << line;
}

TEST_F(NativeSideTest, AFailingHandlerEndsOnlyItself) {
    Handle<NativeListener> sdk = Listener("PlatformSDK");
    // Compared with the count before the messages, so the check does not depend on the counter
    // starting at zero.
    int errorsBefore = World::Get().ErrorCount();
    NativeBridge::SendMessage("PlatformSDK", "Fails", "x");
    NativeBridge::SendMessage("PlatformSDK", "OnLogin", "next");
    Frames(1);
    EXPECT_EQ(sdk->got, (std::vector<std::string>{"OnLogin:next"}));
    EXPECT_EQ(World::Get().ErrorCount(), errorsBefore + 1);
}

TEST_F(NativeSideTest, CallsReachTheInstalledSideOnlyOnAndroid) {
    auto side = std::make_shared<RecordingSide>();
    // The side would answer true, so a false from CallStaticBool shows that it was never asked.
    side->answer = true;
    NativeBridge::Install(side);
    for (RuntimePlatform platform :
         {RuntimePlatform::LinuxPlayer, RuntimePlatform::IPhonePlayer, RuntimePlatform::WindowsEditor}) {
        Application::SetPlatform(platform);
        NativeBridge::CallActivity("Init", {"true"});
        EXPECT_FALSE(NativeBridge::CallStaticBool("aggregator.Pay", "isPaid", {std::string("order")}));
    }
    EXPECT_TRUE(side->calls.empty());
    EXPECT_TRUE(Warnings().empty()) << "skipping on another platform is no warning";

    // The same installed side starts to receive calls as soon as the platform changes, without
    // being installed again.
    Application::SetPlatform(RuntimePlatform::Android);
    NativeBridge::CallActivity("Init", {"true"});
    NativeBridge::CallActivity("Pay", {"item", "", "extra"});
    NativeBridge::CallActivity("Login");
    EXPECT_TRUE(NativeBridge::CallStaticBool("aggregator.Pay", "isPaid", {std::string("order")}));
    // Activity arguments are plain strings and appear unquoted. Static calls are given the
    // activity as an extra first argument, which the caller does not pass.
    EXPECT_EQ(side->calls, (std::vector<std::string>{"activity.Init(true;)", "activity.Pay(item;;extra;)",
                                                     "activity.Login()", "aggregator.Pay.isPaid(activity;'order';)"}));
}

TEST_F(NativeSideTest, StaticCallsPutTheActivityFirstAndAnswerTheirKind) {
    auto side = InstallOnAndroid();
    side->answer = std::monostate{};
    NativeBridge::CallStatic("aggregator.Pay", "onInit");
    NativeBridge::CallStatic("aggregator.Pay", "setPaid", {std::string("order"), true});
    side->answer = std::string("paying");
    EXPECT_EQ(NativeBridge::CallStaticText("aggregator.Pay", "getPayingResult", {std::string("order")}), "paying");
    // This is 2^53 + 1, which a double cannot hold; a detour through floating point would return
    // 9007199254740992 and fail the test.
    side->answer = int64_t{9007199254740993};
    EXPECT_EQ(NativeBridge::CallStaticLong("aggregator.Pay", "getUserId"), 9007199254740993);
    EXPECT_EQ(side->calls, (std::vector<std::string>{"aggregator.Pay.onInit(activity;)",
                                                     "aggregator.Pay.setPaid(activity;'order';true;)",
                                                     "aggregator.Pay.getPayingResult(activity;'order';)",
                                                     "aggregator.Pay.getUserId(activity;)"}));
}

TEST_F(NativeSideTest, AnAnswerOfTheWrongKindOrAnErrorOfTheSideReachesTheCaller) {
    auto side = InstallOnAndroid();
    // Text is not converted to a boolean: the kind of the answer must match the kind asked for, or
    // the call throws.
    side->answer = std::string("yes");
    EXPECT_THROW(NativeBridge::CallStaticBool("aggregator.Pay", "isPaid", {std::string("order")}), NativeCallError);
    side->answer = std::monostate{};
    EXPECT_THROW(NativeBridge::CallStaticLong("aggregator.Pay", "getUserId"), NativeCallError)
        << "an installed side that answers nothing is no user id 0";
    // The bridge lets exceptions thrown by the side pass through to its caller.
    side->raise = true;
    EXPECT_THROW(NativeBridge::CallActivity("Quit"), std::runtime_error);
    EXPECT_THROW(NativeBridge::CallStaticText("aggregator.Pay", "getPayingResult", {std::string("o")}),
                 std::runtime_error);
}

TEST_F(NativeSideTest, WithNothingInstalledCallsAreLoggedAsUnansweredWithoutTheirArguments) {
    // The fixture's reset leaves no side installed, so on Android each call falls back to the
    // empty value of its kind: false, "" or 0.
    Application::SetPlatform(RuntimePlatform::Android);
    NativeBridge::CallActivity("Pay", {"secret-item", "a", "b"});
    EXPECT_FALSE(NativeBridge::CallStaticBool("aggregator.Pay", "isPaid", {std::string("secret-order")}));
    EXPECT_EQ(NativeBridge::CallStaticText("aggregator.Pay", "getPayingResult", {std::string("o")}), "");
    EXPECT_EQ(NativeBridge::CallStaticLong("aggregator.Pay", "getUserId"), 0);
    // One warning for each of the four calls, in call order. This differs from an installed side
    // that answers nothing, where CallStaticLong throws.
    ASSERT_EQ(Warnings().size(), 4u);
    EXPECT_NE(Warnings()[0].find("Pay"), std::string::npos);
    EXPECT_NE(Warnings()[3].find("getUserId"), std::string::npos);
    // The arguments contain "secret", so finding that word in a warning would mean they had been
    // logged.
    for (const std::string& line : Warnings())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

} // namespace
} // namespace garrison
