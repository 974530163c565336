/*
 * Turns the command line into a ParsedOptions. The arguments are first cut at the lone "--": the
 * front part is parsed by CLI11, the rest is copied unread into gameArguments. Options whose type
 * fits are bound straight to fields of ClientOptions, while paths, overrides and the seed pass
 * through locals that are converted after a successful parse. Help or a bad option returns early
 * with exitNow set, and the folders are then still empty, so a caller has to look at exitNow
 * first.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace garrison {

namespace {

// The kernel's link names the running binary whatever argv0 or the working folder say. If it can't
// be read, argv0 is resolved against the working folder instead.
std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) self = std::filesystem::absolute(argv0, error);
    return self.parent_path();
}

// "Class.field=value" with the class possibly namespaced; the field is after the last dot before '='.
std::optional<FieldOverride> SplitOverride(const std::string& text) {
    // The first '=' ends the name, so the value may hold further '=' and dots: "A.B.x=1.5=2" gives
    // class "A.B", field "x" and value "1.5=2".
    size_t equals = text.find('=');
    if (equals == std::string::npos) return std::nullopt;
    size_t dot = text.rfind('.', equals);
    // An empty class (".x=1") or an empty field ("A.=1") is refused; an empty value ("A.x=") is
    // accepted.
    if (dot == std::string::npos || dot == 0 || dot + 1 == equals) return std::nullopt;
    return FieldOverride{text.substr(0, dot), text.substr(dot + 1, equals - dot - 1), text.substr(equals + 1)};
}

} // namespace

std::filesystem::path DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty variable is not an absolute path either, so it also falls through to HOME.
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "garrison";
    const char* home = std::getenv("HOME");
    // Without HOME the result is relative to the working folder; ParseOptions makes it absolute.
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / "garrison";
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    ParsedOptions parsed;
    ClientOptions& o = parsed.options;

    // Everything after the first lone "--" belongs to the game.
    std::vector<std::string> own;
    int i = 1;
    // The string_view makes this a comparison of text; comparing the char pointers would never
    // find the "--".
    for (; i < argc && std::string_view(argv[i]) != "--"; ++i)
        own.emplace_back(argv[i]);
    // The first ++i steps over the "--" itself. Without one, i has already reached argc and
    // nothing is copied.
    for (++i; i < argc; ++i)
        o.gameArguments.emplace_back(argv[i]);

    CLI::App app{"Garrison: the native client core of a real-time strategy game.", "garrison"};
    app.footer("Options after a lone -- are passed to the game.");
    std::string content, data, screenshot, stats;
    std::vector<std::string> sets;
    std::optional<int32_t> seed;
    app.add_option("--content", content, "The shipped folder: scenes, built-in resources, streaming assets")
        ->type_name("DIR");
    app.add_option("--data", data, "The writable folder (default: " + DefaultDataFolder().string() + ")")
        ->type_name("DIR");
    app.add_option("--master", o.master, "The master server's base address")->type_name("URL");
    app.add_option("--set", sets, "Overrides a stored field of the first scene's components of a class")
        ->type_name("Class.field=value")
        ->check(
            [](const std::string& text) {
                // CLI11 takes an empty string as success and other text as the error message.
                return SplitOverride(text) ? std::string() : "expected Class.field=value, got '" + text + "'";
            },
            "Class.field=value");
    app.add_option("--scene", o.scene, "Starts in this scene instead of the content's first")->type_name("NAME");
    app.add_flag("--headless", o.headless, "No window or sound; the log also goes to standard error");
    app.add_flag("--fast", o.fast, "Frames of exactly 1/45 s on simulated clocks, without waiting");
    app.add_option("--seed", seed, "Seeds the game rules' random generator")->type_name("N");
    app.add_option("--frames", o.frames, "Stops after N frames")->type_name("N")->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", screenshot, "Writes the last frame as PNG, also when headless")->type_name("FILE");
    app.add_option("--stats", stats, "Writes the run's statistics as JSON at exit")->type_name("FILE");
    app.add_option("--platform", o.platform,
                   "The platform kind the game sees (default LinuxPlayer); with Android or IPhonePlayer a desktop "
                   "native side answers the channels' SDK calls")
        ->type_name("NAME");
    app.add_option("--editor", o.editor, "Whether the game sees itself run in an editor (default false)")
        ->type_name("BOOL");
    app.add_option("--reachability", o.reachability,
                   "The network reachability the game sees (default ReachableViaLocalAreaNetwork)")
        ->type_name("NAME");

    try {
        std::reverse(own.begin(), own.end()); // CLI11 takes a vector of arguments last first
        app.parse(own);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so its handler has to come first, or --help would
        // end as a bad option. app.exit prints the help and returns 0.
        parsed.exitNow = app.exit(e);
        return parsed;
    } catch (const CLI::ParseError& e) {
        // app.exit is called for its printed message; the status it returns is CLI11's own and is
        // replaced by the client's.
        app.exit(e);
        parsed.exitNow = kExitBadOptions;
        return parsed;
    }

    // For a program at /opt/g/bin/client this gives /opt/g/bin/../sample/app, which the next step
    // folds to /opt/g/sample/app.
    o.content = content.empty() ? ProgramFolder(argc > 0 ? argv[0] : "garrison") / ".." / "sample" / "app"
                                : std::filesystem::path(content);
    o.content = o.content.lexically_normal();
    // The data folder is also reached through file addresses, which know no working folder: it is kept absolute.
    o.data = data.empty() ? DefaultDataFolder() : std::filesystem::path(data);
    o.data = std::filesystem::absolute(o.data).lexically_normal();
    o.screenshot = screenshot;
    o.stats = stats;
    o.seed = seed;
    // Each text passed the check on --set, which ran the same SplitOverride, so the optional holds
    // a value here.
    for (const std::string& text : sets)
        o.overrides.push_back(*SplitOverride(text));
    return parsed;
}

} // namespace garrison
