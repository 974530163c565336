#pragma once
// ScriptHostManager: the single, static entry to the downloaded game assembly.
//
// It owns the current script domain and loads the game assembly into it, runs by-name chains of InvokeStack
// steps on hot classes, hot objects and native objects, and caches the four entry objects of the game assembly
// (game manager, network manager, user record, application facade) from which most chains start. Everything
// here runs on the main thread.
//
//     auto steps = std::array{InvokeStack{.Name = "SendNotification",
//                                         .param = Params({Value::Text("UPDATE_TOP_UI")}),
//                                         .paramFullName = TypeNames({"System.String"})}};
//     ScriptHostManager::Invoke(ScriptHostManager::AppFacadeObj(), steps);
//
// A chain's member look-ups are cached per domain, keyed by (class, member kind, name, parameter type names)
// without building a text; string arguments reuse the domain's managed texts. Both caches die with the domain
// and change nothing a caller can see.

#include "engine/value.h"
#include "scripthost/mono_types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

class ScriptDomain;
class HotType;

enum class InvokeType : int32_t { Field = 0, Property = 1, Method = 2 };

// One step of a by-name chain.
struct InvokeStack {
    std::string Name;
    InvokeType invokeType = InvokeType::Method;
    // Method: the arguments (null: none). Property and field: null reads, otherwise the first element is
    // written. A method step with parameter type names pads the caller's own list with nulls to their count.
    std::shared_ptr<std::vector<Value>> param;
    // Method only: the parameters' full type names ("System.String"), choosing the overload; null: by name.
    std::shared_ptr<std::vector<std::string>> paramFullName;
};

// Shorthands for building steps.
std::shared_ptr<std::vector<Value>> Params(std::initializer_list<Value> values);
std::shared_ptr<std::vector<std::string>> TypeNames(std::initializer_list<const char*> names);

class ScriptHostManager {
public:
    static constexpr const char* dllPath = "DLL/HotFix_Project.dll";
    static constexpr const char* pdbPath = "DLL/HotFix_Project.pdb";

    // The current domain. Reading creates an empty one when there is none and, while no assembly is loaded,
    // loads <streaming assets>/HotUpdate/DLL/HotFix_Project.dll (with its symbols when present) and runs the
    // start-up registrations on it.
    static ScriptDomain* appdomain();
    // Setting null drops the current domain and clears isLoading.
    static void set_appdomain(std::nullptr_t);
    static bool isLoading();

    // Creates the domain from downloaded bytes; nothing when a domain exists. Empty dll bytes leave an empty
    // domain with no registrations. Empty pdb bytes load without symbols. Refused bytes throw and leave the
    // new, empty domain in place with isLoading false.
    static void InstanceAppDomain(std::span<const uint8_t> dll, std::span<const uint8_t> pdb);

    // The start-up registrations of a newly loaded domain (the bindings set them); they run once per domain,
    // after its assembly has been loaded.
    static void SetStartupRegistrations(std::function<void(ScriptDomain&)> registrations);

    // A chain on the loaded class of that full name: the first step reaches its statics. Void when the domain
    // does not list the class (no step runs). Errors of look-up and of the called code reach the caller.
    static Value Invoke(std::string_view className, std::span<InvokeStack> invokeStacks);
    // A chain on an object (a hot object, a behaviour adapter or a native object). A null instance, and any
    // step after a null result, raise a null-reference failure.
    static Value Invoke(const Value& instance, std::span<InvokeStack> invokeStacks);

    // Member look-up up the base chain of a hot or wrapped native type; null when the chain ends. By name alone
    // (parameterTypes empty) a wrapped native type with several overloads of that name is ambiguous (throws).
    static MonoMethod* GetMethod(const HotType& type, std::string_view name, std::span<HotType* const> parameterTypes);
    static MonoProperty* GetProperty(const HotType& type, std::string_view name);
    static MonoClassField* GetField(const HotType& type, std::string_view name);

    // The cached entry objects of the game assembly (void when there is none). The last three are fetched
    // again whenever the game manager object has changed.
    static Value GameManagerObj();
    // Whether a game assembly is loaded and has its game manager. Unlike GameManagerObj, it never loads the
    // shipped assembly when none is loaded yet.
    static bool HasGameManager();
    static Value NetworkManagerObj();
    static Value UserInfoObj();
    static Value AppFacadeObj();

    static void ReloadGame();         // "reloadGame" on the game manager
    static void ReLoadingComponent(); // a new "GameManager" scene object with the hot behaviour of that name
    static void InitGameData();       // "InitGameData" on the game manager
    // DataManager.Instance.GetLoginNotice_Enumer(): the enumerator as a hot object, void when it is none.
    static Value GetLoginNotice();
    static void ShowServerSelect(); // static ChangeAreaPageControl.ShowSerSelectUI()
    // After the music volume changed: the game manager's AudioManager.ChangeBGVolume(), which reads the volume
    // back from Config. Nothing while no game assembly is loaded or it has no game manager. The client installs
    // it as Config's music volume listener.
    static void ChangeBGVolume();

    // Forgets the domain, the entry caches and the member caches (for tests that start from nothing).
    static void Reset();
};

} // namespace garrison
