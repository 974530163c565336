// Errors across the boundary both ways, symbols, and the refusals of bytes that must not load.

#include "domain_fixture.h"

#include "engine/handle.h"
#include "engine/value.h"

#include <random>

namespace garrison {
namespace {

using namespace domain_test;

// Native failures the game's internal call raises, by number.
enum class Raised {
    // Numbered from 0 up to 11 for General. The test casts an enumerator to int, the managed
    // CatchNative passes it on, and RaiseCall casts it back, so the names matter only in this
    // file.
    Handle,
    KeyNotFound,
    InvalidCast,
    Reflection,
    OutOfRange,
    InvalidArgument,
    Runtime,
    NotStd,
    Format,
    NotImplemented,
    Argument,
    General
};

// Called by managed code, so the parameters must match the C# declaration: an int by value and a
// string as MonoString*. The throwing happens inside Guarded, because a C++ exception must not
// unwind through managed frames.
void RaiseCall(int kind, MonoString* message) {
    Guarded<void>([&] {
        std::string text = TextOf(reinterpret_cast<MonoObject*>(message));
        // No case has a break: each one leaves by an exception, those that call Fail included. A
        // new case must do the same or it runs into the next. A number outside the enum matches
        // nothing, and the call returns normally.
        switch (static_cast<Raised>(kind)) {
        case Raised::Handle:
            throw HandleError(text);
        case Raised::KeyNotFound:
            Fail(FailureKind::KeyNotFound, text);
        case Raised::InvalidCast:
            Fail(FailureKind::InvalidCast, text);
        case Raised::Reflection:
            throw ReflectionError(text);
        case Raised::OutOfRange:
            throw std::out_of_range(text);
        case Raised::InvalidArgument:
            throw std::invalid_argument(text);
        case Raised::Runtime:
            throw std::runtime_error(text);
        case Raised::NotStd:
            // An int has no what(), so no message can be taken from it. The managed side sees a
            // fixed text instead of the one passed in.
            throw 42;
        case Raised::Format:
            Fail(FailureKind::Format, text);
        case Raised::NotImplemented:
            Fail(FailureKind::NotImplemented, text);
        case Raised::Argument:
            Fail(FailureKind::Argument, text);
        case Raised::General:
            Fail(FailureKind::General, text);
        }
    });
}

// Calls back into the game, whose method throws; the error passes through this call unchanged.
void CallInnerCall() {
    Guarded<void>([] {
        // The call gets no domain as an argument and one registration serves all domains, so it
        // asks for the domain whose call is running.
        ScriptDomain* domain = ScriptDomain::Calling();
        // Invoke reports the managed exception as a C++ ManagedError, which leaves the lambda and
        // is turned back into a managed exception by Guarded.
        domain->Invoke(MethodOf(*domain, "DomainFixture.Errors", "Inner", 0), nullptr, nullptr);
    });
}

// Made before main, ahead of any domain a test creates. The name is that of the managed class and
// its extern method. The cast drops the function's type, so the compiler cannot check it against
// the C# signature.
const ScriptRuntime::InternalCall kRaise{"DomainFixture.Native::Raise", reinterpret_cast<const void*>(&RaiseCall)};
const ScriptRuntime::InternalCall kInner{"DomainFixture.Native::CallInner",
                                         reinterpret_cast<const void*>(&CallInnerCall)};

// Returns a copy, which outlives the handler. If the game's method returns normally, the throw at
// the end fails the test, so callers always hold a real error.
ManagedError ThrowOf(ScriptDomain& domain) {
    try {
        domain.Invoke(MethodOf(domain, "DomainFixture.Errors", "Throw", 0), nullptr, nullptr);
    } catch (const ManagedError& error) {
        return error;
    }
    throw std::runtime_error("the game's Throw did not throw");
}

std::string ThrowLine() {
    return "Plain.cs:" + std::to_string(SourceLine("Plain.cs", "// line: Throw"));
}

TEST(ManagedErrors, ReachNativeCodeWithTypeMessageFileAndLine) {
    auto domain = PlainDomain();
    ManagedError error = ThrowOf(*domain);
    EXPECT_EQ(error.TypeName(), "System.InvalidOperationException");
    EXPECT_EQ(error.Message(), "thrown by the game");
    EXPECT_NE(error.Trace().find("DomainFixture.Errors.Throw"), std::string::npos) << error.Trace();
    // File and line come from the symbols PlainDomain loads by default. The Symbols test shows the
    // same trace without them.
    EXPECT_NE(error.Trace().find(ThrowLine()), std::string::npos) << error.Trace();
    EXPECT_NE(error.Describe().find(ThrowLine()), std::string::npos) << error.Describe();
    EXPECT_NE(std::string(error.what()).find("thrown by the game"), std::string::npos);
    EXPECT_EQ(error.Exception().Target() != nullptr, true);
}

TEST(ManagedErrors, NativeFailuresReachManagedCatchAsTheMappedType) {
    struct Row {
        Raised raised;
        const char* seen;
    };
    // Two pairs share a managed type: InvalidCast with Reflection, and InvalidArgument with
    // Argument. A handler in the game can therefore not tell the members of a pair apart by type.
    const Row rows[] = {
        {Raised::Handle, "System.NullReferenceException: raised natively"},
        {Raised::KeyNotFound, "System.Collections.Generic.KeyNotFoundException: raised natively"},
        {Raised::InvalidCast, "System.InvalidCastException: raised natively"},
        {Raised::Reflection, "System.InvalidCastException: raised natively"},
        {Raised::OutOfRange, "System.ArgumentOutOfRangeException: raised natively"},
        {Raised::InvalidArgument, "System.ArgumentException: raised natively"},
        {Raised::Runtime, "System.InvalidOperationException: raised natively"},
        {Raised::NotStd, "System.Exception: a native call failed"},
        {Raised::Format, "System.FormatException: raised natively"},
        {Raised::NotImplemented, "System.NotImplementedException: raised natively"},
        {Raised::Argument, "System.ArgumentException: raised natively"},
        {Raised::General, "System.Exception: raised natively"},
    };
    auto domain = PlainDomain();
    MonoMethod* catchNative = MethodOf(*domain, "DomainFixture.Errors", "CatchNative", 1);
    // One domain and one looked-up method serve all rows, so each row also shows that the failure
    // before it left the domain able to run calls.
    for (const Row& row : rows) {
        int kind = static_cast<int>(row.raised);
        void* args[] = {&kind};
        EXPECT_EQ(TextOf(domain->Invoke(catchNative, nullptr, args)), row.seen) << "kind " << kind;
    }
}

// Outer calls the native CallInner, which invokes Inner, which throws. The error goes from managed
// to native and back before Outer catches it and returns it as text. Throwing an exception object
// again normally starts its trace afresh, so Inner's frame and line would be lost unless they are
// carried over.
TEST(ManagedErrors, PassingBackThroughAnInternalCallKeepsTheInnerFrames) {
    auto domain = PlainDomain();
    std::string seen = TextOf(domain->Invoke(MethodOf(*domain, "DomainFixture.Errors", "Outer", 0), nullptr, nullptr));
    std::string innerLine = "Plain.cs:" + std::to_string(SourceLine("Plain.cs", "// line: Inner"));
    EXPECT_NE(seen.find("System.ArgumentException: inner failure"), std::string::npos) << seen;
    EXPECT_NE(seen.find("DomainFixture.Errors.Inner"), std::string::npos) << seen;
    EXPECT_NE(seen.find(innerLine), std::string::npos) << seen;
    EXPECT_NE(seen.find("DomainFixture.Errors.Outer"), std::string::npos) << seen;
}

TEST(Symbols, WithoutOrUnreadableTheLoadGoesOnWithoutFileAndLine) {
    struct Row {
        const char* what;
        std::vector<uint8_t> symbols;
        const char* warning; // a line the log must show, or null
    };
    std::vector<uint8_t> garbage(4096);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (uint8_t& byte : garbage)
        byte = static_cast<uint8_t>(random());
    std::vector<Row> rows;
    rows.push_back({"none", {}, nullptr});
    rows.push_back({"garbage", garbage, "symbols for DomainPlain ignored: not in the runtime's symbol format"});
    // A program database of another format starts with its own signature.
    std::vector<uint8_t> otherFormat = {'B', 'S', 'J', 'B', 1, 0, 1, 0};
    // Fills up with zeros to 512 bytes, so that the signature decides and not a file of just eight
    // bytes.
    otherFormat.resize(512);
    rows.push_back(
        {"another format", otherFormat, "symbols for DomainPlain ignored: not in the runtime's symbol format"});
    // The runtime's format, but written for another build.
    rows.push_back({"another build's", Fixture("ContractUser.dll.mdb"),
                    "symbols for DomainPlain ignored: they belong to another build of it"});
    for (Row& row : rows) {
        // A new capture for each row, so a warning from an earlier row cannot satisfy this one. It
        // stands before the domain so that it covers the whole load.
        LogCapture log;
        auto domain = ScriptDomain::Create();
        domain->LoadGame(Fixture("DomainPlain.dll"), row.symbols);
        ASSERT_TRUE(domain->HasGame()) << row.what;
        // Bad symbols must not cost the game its code. The domain is new, so Touch counts from 1
        // in each row.
        EXPECT_EQ(IntOf(domain->Invoke(MethodOf(*domain, "DomainFixture.Counter", "Touch", 0), nullptr, nullptr)), 1);
        ManagedError error = ThrowOf(*domain);
        EXPECT_EQ(error.TypeName(), "System.InvalidOperationException") << row.what;
        // This matters most for another build's symbols: they are well formed, and using them
        // would put wrong lines in the trace rather than none.
        EXPECT_EQ(error.Trace().find(".cs:"), std::string::npos) << row.what << ": " << error.Trace();
        if (row.warning) EXPECT_TRUE(log.Contains(row.warning)) << row.what;
    }
}

TEST(Refusals, BytesThatAreNoAssemblyAreRefusedByName) {
    std::vector<uint8_t> random(2048);
    std::mt19937 generator(11);
    for (uint8_t& byte : random)
        byte = static_cast<uint8_t>(generator());
    // The same noise behind the two letters that open a Windows executable. It gets past a check
    // of the first bytes, so the refusal has to come from reading further.
    std::vector<uint8_t> header = random;
    header[0] = 'M';
    header[1] = 'Z';
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, random, header}) {
        auto domain = ScriptDomain::Create();
        try {
            domain->LoadGame(bytes, {});
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const AssemblyRefused& refused) {
            // Only the start is compared, since the reason in the brackets may differ between the
            // three inputs. The file name is a fixed one, as such bytes hold no assembly name to
            // report.
            EXPECT_EQ(std::string(refused.what()).rfind("DLL/HotFix_Project.dll is not an assembly (", 0), 0u)
                << refused.what();
        }
        EXPECT_FALSE(domain->HasGame());
        // The domain stays usable: a real assembly loads into it afterwards.
        domain->LoadGame(Fixture("DomainPlain.dll"), {});
        EXPECT_TRUE(domain->HasGame());
    }
}

// Joins the four parts with dots, the form the refusal messages use, as in 1.1.1.1. The stamp is
// optional, and an empty one throws here rather than being read.
std::string OwnStamp() {
    auto stamp = ScriptRuntime::ContractStamp();
    if (!stamp) throw std::runtime_error("this build has no contract stamp");
    return std::to_string((*stamp)[0]) + "." + std::to_string((*stamp)[1]) + "." + std::to_string((*stamp)[2]) + "." +
           std::to_string((*stamp)[3]);
}

TEST(Refusals, AStaleContractIsRefusedWithBothVersions) {
    // Sets the contract for the whole process, not for one domain: Create takes no path and uses
    // whatever was set last.
    ScriptRuntime::UseContractFile(FixturePath("stale/Garrison.Contract.dll"));
    try {
        ScriptDomain::Create();
        ADD_FAILURE() << "a stale contract was accepted";
    } catch (const AssemblyRefused& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "Garrison.Contract.dll is stale: built for 1.1.1.1, this client has " + OwnStamp() + "; rebuild");
    }
    // Put back before the next Create, here and in the tests that follow, which would otherwise be
    // refused as well.
    ScriptRuntime::UseContractFile(ScriptRuntime::DefaultContractPath());
    // A refused Create must leave no half-made domain behind as the current one.
    EXPECT_EQ(ScriptDomain::Current(), nullptr);
    EXPECT_NE(ScriptDomain::Create(), nullptr);
}

TEST(Refusals, AGameBuiltForAnotherContractIsRefused) {
    auto domain = ScriptDomain::Create();
    try {
        domain->LoadGame(Fixture("OtherContractGame.dll"), {});
        ADD_FAILURE() << "a game of another contract was accepted";
    } catch (const AssemblyRefused& refused) {
        // Unlike the unreadable bytes above, this is a valid assembly, so the message can give its
        // own name and the contract version it was built for.
        EXPECT_EQ(std::string(refused.what()),
                  "OtherContractGame was built for contract 1.1.1.1; this client's contract is " + OwnStamp());
    }
    EXPECT_FALSE(domain->HasGame());
    // Built against this client's contract, or against none: accepted.
    domain->LoadGame(Fixture("ContractUser.dll"), Fixture("ContractUser.dll.mdb"));
    EXPECT_NE(domain->FindType("Mover"), nullptr);
    // Needs no expectation: a refusal would be thrown out of LoadGame and fail the test.
    PlainDomain();
}

TEST(Refusals, TheBuiltContractCarriesThisProgramsStamp) {
    // The tool and this program link the same reflection, so the contract the build wrote loads here.
    auto domain = ScriptDomain::Create();
    EXPECT_NE(domain->ContractImage(), nullptr);
    EXPECT_NE(domain->FindType("Transform"), nullptr);
}

} // namespace
} // namespace garrison
