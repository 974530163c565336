// garrison-battle-art TABLE SKILLS OUT: the sample's battle content, made from its tables.
//
// TABLE is sample/battle/units.json (sides, arms, unit models, backgrounds), SKILLS the sample's skill table
// (its effect and sound numbers). OUT receives a content tree laid over sample/demo before packing:
//   Scenes/Battle.scene.json                                   the battle scene
//   Resources/HotUpdate/NewPrefabs/BattleSystem/Actor/Actor{id}  one unit template a model, with its clips
//   Resources/HotUpdate/BattleArt/...                          the frames and pictures (SVG)
//   Resources/HotUpdate/Texture/BattleScreen/{id}/{id}_{n}     the four terrain tiles of each background
//   Resources/HotUpdate/NewPrefabs/BattleSystem/{UI,Weapon}    HP bars, floating numbers, shots
//   Resources/HotUpdate/SkillPrefabs, NewEffect/Battle         hit and skill effects, dust
//   Resources/HotUpdate/AudioPrefabs/..., BattleSound/*.wav    sound templates and their generated sounds
// Everything is a pure function of the tables: the same tables give the same bytes, a file whose bytes are
// unchanged is not written again, and files of the generator's own folders that it no longer makes are removed.

#include "art.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace art {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr double kPi = 3.14159265358979323846;
constexpr float kUnitPixels = 100; // pixels a world unit: the sprites' own size is their size in the battle

fs::path gOut;
int gWritten = 0;
std::set<fs::path> gMade; // every file of this run, written or unchanged

void WriteIfChanged(const fs::path& relative, const std::string& bytes) {
    fs::path file = gOut / relative;
    gMade.insert(file.lexically_normal());
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return;
        }
    }
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(file.string() + ": cannot write");
    ++gWritten;
}

void WriteJson(const fs::path& relative, const Json& document) {
    WriteIfChanged(relative, document.dump(1) + "\n");
}

std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::abs(v) < 0.0005 ? 0.0 : v);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

double Round3(double v) {
    return std::round(v * 1000) / 1000;
}

// A small deterministic generator for the scattered terrain details and the noise of the sounds.
struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed * 2654435761u + 1) {}
    uint32_t Next() { return state = state * 1664525u + 1013904223u; }
    double Unit() { return (Next() >> 8) / 16777216.0; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
};

// ---------------------------------------------------------------------------------------------------------
// Unit art. Units are drawn from above, facing the +x axis in a frame of 2 units across, then turned to the
// clip's facing; the side's disc and the hero's ring stay level.

struct Palette {
    std::string main, dark, light;
};

enum class Pose { Base, Run, Aim, Flash, Recoil, Die0, Die1, Die2 };

const char* PoseName(Pose p) {
    switch (p) {
    case Pose::Base:
        return "base";
    case Pose::Run:
        return "run";
    case Pose::Aim:
        return "aim";
    case Pose::Flash:
        return "flash";
    case Pose::Recoil:
        return "recoil";
    case Pose::Die0:
        return "die0";
    case Pose::Die1:
        return "die1";
    case Pose::Die2:
        return "die2";
    }
    return "";
}

struct Look {
    std::string kind; // infantry, medic, tank, armour, artillery, antiair, transport, aircraft, tower
    bool hero = false;
};

// The muzzle of each look, in the unit frame: where the flash and the smoke appear.
double MuzzleX(const std::string& look) {
    if (look == "infantry" || look == "medic") return 0.78;
    if (look == "aircraft") return 0.95;
    if (look == "armour" || look == "transport") return 0.72;
    if (look == "antiair") return 0.86;
    return 0.98;
}

std::string Rect(double x, double y, double w, double h, const std::string& fill, double rx = 0,
                 const std::string& stroke = "") {
    std::string s =
        "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) + "\"";
    if (rx > 0) s += " rx=\"" + Num(rx) + "\"";
    s += " fill=\"" + fill + "\"";
    if (!stroke.empty()) s += " stroke=\"" + stroke + "\" stroke-width=\"0.04\"";
    return s + "/>";
}

std::string Circle(double x, double y, double r, const std::string& fill, const std::string& stroke = "",
                   double opacity = 1) {
    std::string s = "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"" + Num(r) + "\" fill=\"" + fill + "\"";
    if (!stroke.empty()) s += " stroke=\"" + stroke + "\" stroke-width=\"0.04\"";
    if (opacity < 1) s += " opacity=\"" + Num(opacity) + "\"";
    return s + "/>";
}

std::string Ellipse(double x, double y, double rx, double ry, const std::string& fill, double opacity = 1,
                    const std::string& stroke = "") {
    std::string s = "<ellipse cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" rx=\"" + Num(rx) + "\" ry=\"" + Num(ry) +
                    "\" fill=\"" + fill + "\"";
    if (!stroke.empty()) s += " stroke=\"" + stroke + "\" stroke-width=\"0.05\"";
    if (opacity < 1) s += " opacity=\"" + Num(opacity) + "\"";
    return s + "/>";
}

std::string Polygon(const std::vector<std::pair<double, double>>& points, const std::string& fill,
                    const std::string& stroke = "", double opacity = 1) {
    std::string s = "<polygon points=\"";
    for (size_t i = 0; i < points.size(); ++i)
        s += (i ? " " : "") + Num(points[i].first) + "," + Num(points[i].second);
    s += "\" fill=\"" + fill + "\"";
    if (!stroke.empty()) s += " stroke=\"" + stroke + "\" stroke-width=\"0.04\"";
    if (opacity < 1) s += " opacity=\"" + Num(opacity) + "\"";
    return s + "/>";
}

// A star of `n` points around (x, y).
std::string Star(double x, double y, double outer, double inner, int n, const std::string& fill, double turn = 0) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 2 * n; ++i) {
        double a = turn + kPi * i / n;
        double r = i % 2 ? inner : outer;
        p.emplace_back(x + r * std::cos(a), y + r * std::sin(a));
    }
    return Polygon(p, fill);
}

// The body of a look in the unit frame (SVG y down, facing +x). `recoil` pulls the weapon back, `step`
// (0 or 1) moves legs, tracks and wheels for the run frames.
std::string Body(const Look& look, const Palette& c, double recoil, int step) {
    const std::string steel = "#4A4A46", black = "#222220", tread = "#33332F";
    const std::string& k = look.kind;
    std::string s;
    double leg = step == 0 ? 0.12 : -0.12;
    if (k == "infantry" || k == "medic") {
        bool medic = k == "medic";
        s += Ellipse(0.12 + leg, -0.2, 0.16, 0.09, black);
        s += Ellipse(0.12 - leg, 0.2, 0.16, 0.09, black);
        s += Ellipse(0, 0, 0.3, 0.42, medic ? "#F2F2EE" : c.main, 1, c.dark);
        if (medic) {
            s += Rect(-0.22, -0.06, 0.24, 0.12, "#D8262A");
            s += Rect(-0.16, -0.12, 0.12, 0.24, "#D8262A");
        } else {
            s += Rect(-0.34, -0.2, 0.18, 0.4, c.dark, 0.05);
        }
        s += Rect(0.05 - recoil, 0.16, 0.74, 0.09, black, 0.03);
        s += Circle(0.04, 0, 0.19, medic ? "#FFFFFF" : c.dark, black);
        if (medic) s += Circle(0.04, 0, 0.07, "#D8262A");
    } else if (k == "tank") {
        s += Rect(-0.7, -0.56, 1.4, 0.26, tread, 0.06);
        s += Rect(-0.7, 0.3, 1.4, 0.26, tread, 0.06);
        for (int i = 0; i < 7; ++i) {
            double x = -0.66 + i * 0.2 + step * 0.1;
            s += Rect(x, -0.56, 0.04, 0.26, black);
            s += Rect(x, 0.3, 0.04, 0.26, black);
        }
        s += Rect(-0.62, -0.36, 1.24, 0.72, c.main, 0.1, c.dark);
        s += Rect(0.2 - recoil, -0.07, 0.8, 0.14, steel, 0.03);
        s += Circle(-0.02, 0, 0.3, c.dark, black);
        s += Circle(-0.1, 0.1, 0.08, c.light);
    } else if (k == "armour") {
        for (int i = 0; i < 3; ++i) {
            double x = -0.42 + i * 0.38;
            s += Ellipse(x, -0.46, 0.13, 0.07 + 0.02 * step, black);
            s += Ellipse(x, 0.46, 0.13, 0.07 + 0.02 * (1 - step), black);
        }
        s += Polygon({{-0.64, -0.3},
                      {-0.5, -0.44},
                      {0.5, -0.44},
                      {0.7, -0.2},
                      {0.7, 0.2},
                      {0.5, 0.44},
                      {-0.5, 0.44},
                      {-0.64, 0.3}},
                     c.main, c.dark);
        s += Rect(-0.5, -0.1, 0.9, 0.2, c.dark, 0.04);
        s += Rect(0.1 - recoil, -0.05, 0.62, 0.1, steel, 0.03);
        s += Circle(0.05, 0, 0.2, c.dark, black);
    } else if (k == "artillery") {
        s += Polygon({{0.05, -0.12}, {-0.75, -0.5}, {-0.8, -0.42}, {-0.05, -0.02}}, c.dark);
        s += Polygon({{0.05, 0.12}, {-0.75, 0.5}, {-0.8, 0.42}, {-0.05, 0.02}}, c.dark);
        s += Ellipse(0.05, -0.46, 0.2, 0.09 + 0.02 * step, black);
        s += Ellipse(0.05, 0.46, 0.2, 0.09 + 0.02 * step, black);
        s += Rect(-0.2 - recoil, -0.1, 1.2, 0.2, steel, 0.05);
        s += Rect(0.12, -0.4, 0.14, 0.8, c.main, 0.04, c.dark);
        s += Circle(-0.15, 0, 0.16, c.main, c.dark);
    } else if (k == "antiair") {
        s += Rect(-0.64, -0.5, 1.28, 0.22, tread, 0.06);
        s += Rect(-0.64, 0.28, 1.28, 0.22, tread, 0.06);
        for (int i = 0; i < 6; ++i) {
            double x = -0.6 + i * 0.22 + step * 0.11;
            s += Rect(x, -0.5, 0.04, 0.22, black);
            s += Rect(x, 0.28, 0.04, 0.22, black);
        }
        s += Rect(-0.58, -0.32, 1.16, 0.64, c.main, 0.1, c.dark);
        s += Rect(0.05 - recoil, -0.2, 0.82, 0.08, steel, 0.03);
        s += Rect(0.05 - recoil, 0.12, 0.82, 0.08, steel, 0.03);
        s += Rect(-0.15, -0.26, 0.36, 0.52, c.dark, 0.06, black);
        s += Ellipse(-0.42, 0, 0.08, 0.2, c.light, 1, black);
    } else if (k == "transport") {
        for (int i = 0; i < 3; ++i) {
            double x = -0.45 + i * 0.42;
            s += Ellipse(x, -0.42, 0.12, 0.07 + 0.02 * step, black);
            s += Ellipse(x, 0.42, 0.12, 0.07 + 0.02 * (1 - step), black);
        }
        s += Rect(-0.72, -0.38, 0.92, 0.76, "#B8A878", 0.05, "#6E6448");
        for (int i = 0; i < 4; ++i)
            s += Rect(-0.64 + i * 0.22, -0.38, 0.03, 0.76, "#8E8260");
        s += Rect(0.24, -0.34, 0.46, 0.68, c.main, 0.1, c.dark);
        s += Rect(0.5, -0.26, 0.14, 0.52, "#BFD8E8", 0.04);
        s += Rect(0.3 - recoil, 0.3, 0.4, 0.07, steel);
    } else if (k == "aircraft") {
        s += Polygon({{0.25, 0}, {-0.2, -0.92}, {-0.42, -0.92}, {-0.25, 0}, {-0.42, 0.92}, {-0.2, 0.92}}, c.main,
                     c.dark);
        s +=
            Polygon({{-0.62, 0}, {-0.8, -0.36}, {-0.9, -0.36}, {-0.82, 0}, {-0.9, 0.36}, {-0.8, 0.36}}, c.main, c.dark);
        s += Ellipse(0, 0, 0.9, 0.14, c.dark, 1, "#111111");
        s += Ellipse(0.35, 0, 0.14, 0.07, "#BFE2FF");
        s += Rect(-0.1 - recoil, -0.5, 0.5, 0.06, steel);
        s += Rect(-0.1 - recoil, 0.44, 0.5, 0.06, steel);
        s += Ellipse(0.92, 0, 0.05, step == 0 ? 0.3 : 0.18, "#DDDDDD", 0.7);
    } else { // tower turret (its base is level, drawn by the caller)
        s += Rect(0.0 - recoil, -0.09, 0.98, 0.18, steel, 0.04);
        s += Circle(0, 0, 0.36, c.dark, black);
        s += Circle(0, 0, 0.2, c.main);
    }
    return s;
}

// One frame of a unit: `angle` is the facing in degrees, counter-clockwise from +x on screen.
std::string UnitSvg(const Look& look, const Palette& c, int pixels, double angle, Pose pose) {
    const bool dying = pose == Pose::Die0 || pose == Pose::Die1 || pose == Pose::Die2;
    double recoil = pose == Pose::Recoil ? 0.12 : pose == Pose::Aim ? -0.03 : 0;
    int step = pose == Pose::Run ? 1 : 0;
    double turn = pose == Pose::Die1 ? 25 : pose == Pose::Die2 ? 40 : 0;
    const bool flying = look.kind == "aircraft";
    const bool tower = look.kind == "tower";
    double scale = look.hero ? 0.8 : 0.72; // leaves room for the muzzle flash and the wings

    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << pixels << "\" height=\"" << pixels
      << "\" viewBox=\"-1 -1 2 2\">\n";
    // The side's disc on the ground; a hero stands on a golden ring.
    if (!dying || pose == Pose::Die0) {
        s << Ellipse(0, flying ? 0.55 : 0.3, 0.82, 0.5, c.main, 0.45, c.light) << "\n";
        if (look.hero) s << Ellipse(0, flying ? 0.55 : 0.3, 0.92, 0.58, "none", 1, "#F2C230") << "\n";
    }
    if (flying) // the aircraft's shadow on the ground
        s << "<g transform=\"translate(0.18 0.5) scale(0.7) rotate(" << Num(-angle) << ")\" opacity=\"0.35\">"
          << Body(look, {"#000", "#000", "#000"}, 0, 0) << "</g>\n";
    if (tower) {
        s << Polygon({{-0.5, -0.3},
                      {-0.3, -0.62},
                      {0.3, -0.62},
                      {0.5, -0.3},
                      {0.5, 0.5},
                      {0.3, 0.72},
                      {-0.3, 0.72},
                      {-0.5, 0.5}},
                     "#8C8A80", "#4E4C46")
          << "\n";
        s << Rect(-0.42, -0.3, 0.84, 0.12, "#A6A396") << Rect(-0.08, -0.95, 0.04, 0.45, "#333")
          << Polygon({{-0.04, -0.95}, {0.34, -0.85}, {-0.04, -0.75}}, c.main) << "\n";
    }
    s << "<g transform=\"translate(0 "
      << (flying  ? "-0.15"
          : tower ? "0.05"
                  : "0")
      << ") scale(" << Num(scale) << ") rotate(" << Num(-angle - turn) << ")\">\n";
    if (pose == Pose::Die2) {
        // A wreck: the body burnt dark.
        s << "<g opacity=\"0.85\">" << Body(look, {"#3A3632", "#1E1C1A", "#55504A"}, 0.05, 0) << "</g>\n";
    } else if (pose == Pose::Die1) {
        s << Body(look, {"#5A4A40", "#2E2420", "#7A6A5A"}, 0.05, 0) << "\n";
    } else {
        s << Body(look, c, recoil, step) << "\n";
        if (pose == Pose::Die0) s << Circle(0, 0, 0.8, "#FFFFFF", "", 0.45) << "\n";
    }
    double mx = MuzzleX(look.kind) - recoil;
    bool heals = look.kind == "medic";
    if (pose == Pose::Aim) s << Circle(mx + 0.05, look.kind == "infantry" || heals ? 0.2 : 0, 0.07, "#FFF3A0") << "\n";
    if (pose == Pose::Flash) {
        double my = look.kind == "infantry" || heals ? 0.2 : 0;
        if (heals) {
            s << Circle(mx + 0.1, my, 0.22, "#7CFF8A", "", 0.8) << Rect(mx + 0.02, my - 0.04, 0.16, 0.08, "#FFFFFF")
              << Rect(mx + 0.06, my - 0.08, 0.08, 0.16, "#FFFFFF") << "\n";
        } else {
            s << Star(mx + 0.14, my, 0.26, 0.1, 6, "#FFB020") << Star(mx + 0.12, my, 0.14, 0.06, 6, "#FFF4B0", 0.3)
              << "\n";
        }
    }
    if (pose == Pose::Recoil) s << Circle(mx + 0.2, 0, 0.14, "#D8D8D0", "", 0.6) << "\n";
    s << "</g>\n";
    if (pose == Pose::Die1 || pose == Pose::Die2) {
        double grow = pose == Pose::Die2 ? 1.3 : 1.0;
        s << Circle(-0.15, -0.25, 0.22 * grow, "#5A5A58", "", 0.55)
          << Circle(0.12, -0.42, 0.16 * grow, "#777774", "", 0.5) << Star(0.05, 0.05, 0.24, 0.1, 5, "#FF7A1A") << "\n";
    }
    if (look.hero && !dying) s << Star(-0.72, -0.72, 0.2, 0.09, 5, "#F2C230", -kPi / 2) << "\n";
    s << "</svg>\n";
    return s.str();
}

// The clips: name, facing of the unflipped art, poses in order, frames a second, played once.
struct ClipSpec {
    std::string name;
    double angle;
    std::vector<Pose> poses;
    int fps;
    bool once;
};

std::vector<ClipSpec> Clips() {
    std::vector<ClipSpec> clips;
    // Attack clips: the shot leaves at frame 3 (the flash); at 10 frames a second every frame is held for
    // more than two engine frames, so a unit stepping every second frame sees each of them.
    const std::pair<const char*, double> attack[] = {
        {"atkup", 100}, {"atkdown", 280}, {"atk180", 180}, {"atk45-up", 135}, {"atk45-down", 225}};
    for (auto [name, angle] : attack)
        clips.push_back({name, angle, {Pose::Base, Pose::Aim, Pose::Aim, Pose::Flash, Pose::Recoil}, 10, true});
    const std::pair<const char*, double> facing[] = {
        {"up", 80}, {"down", 260}, {"180", 180}, {"45-up", 135}, {"45-down", 225}};
    for (auto [name, angle] : facing)
        clips.push_back({std::string("idle") + name, angle, {Pose::Base}, 4, false});
    for (auto [name, angle] : facing)
        clips.push_back({std::string("run") + name, angle, {Pose::Base, Pose::Run}, 8, false}); // Base is step 0
    clips.push_back({"die45-up", 135, {Pose::Die0, Pose::Die1, Pose::Die2}, 6, true});
    clips.push_back({"die45-down", 315, {Pose::Die0, Pose::Die1, Pose::Die2}, 6, true});
    return clips;
}

std::string FrameName(Pose pose, double angle) {
    return std::string(PoseName(pose)) + "_" + std::to_string(static_cast<int>(angle));
}

Json Vec(std::initializer_list<double> v) {
    Json a = Json::array();
    for (double x : v)
        a.push_back(Round3(x));
    return a;
}

Json Transform(std::initializer_list<double> position) {
    return Json{{"type", "Transform"}, {"localPosition", Vec(position)}};
}

struct Arm {
    int type = 0;
    std::string name, look, shot, hit, sound;
    int pixels = 48;
    double w = 0.4, h = 0.4;
};

struct Kind {
    double scale = 1;
};

void WriteUnit(const Json& model, const Arm& arm, const Kind& kind, const Palette& c) {
    const int id = model.at("id").get<int>();
    const std::string kindName = model.at("kind").get<std::string>();
    const std::string actor = "Actor" + std::to_string(id);
    Look look{arm.look, kindName == "hero"};
    const int pixels = static_cast<int>(std::lround(arm.pixels * kind.scale));
    const std::string art = "BattleArt/Units/" + actor + "/";

    std::set<std::string> drawn;
    Json library = Json::array();
    for (const ClipSpec& clip : Clips()) {
        Json frames = Json::array();
        for (Pose pose : clip.poses) {
            std::string frame = FrameName(pose, clip.angle);
            if (drawn.insert(frame).second)
                WriteIfChanged("Resources/HotUpdate/" + art + frame + ".svg",
                               UnitSvg(look, c, pixels, clip.angle, pose));
            frames.push_back({{"sprite", "HotUpdate/" + art + frame}});
        }
        library.push_back(
            {{"name", clip.name}, {"fps", clip.fps}, {"wrapMode", clip.once ? "Once" : "Loop"}, {"frames", frames}});
    }
    const double w = arm.w * kind.scale, h = arm.h * kind.scale, half = pixels / kUnitPixels / 2;
    Json components = Json::array({
        Transform({0, 0, 0}),
        {{"type", "SpriteRenderer"}, {"sprite", "HotUpdate/" + art + FrameName(Pose::Base, 135)}, {"sortingOrder", 0}},
        {{"type", "SpriteAnimator"}, {"library", library}, {"playAutomatically", false}},
        {{"type", "BoxCollider"}, {"isTrigger", true}, {"center", Vec({0, 0, 0})}, {"size", Vec({w, h, 0.1})}},
        // Movement: the spawner sets the speed from the unit's record; these are the template's own limits.
        {{"type", "LocomotionController"}, {"mass", 1}, {"maxSpeed", 1.2}, {"maxForce", 20}},
        {{"type", "SteeringForSeek"}, {"weight", 1}, {"maxSpeed", 1.2}},
        {{"type", "SteeringForSectorObstacle"},
         {"weight", 0.6},
         {"maxSeeAhead", Round3(w + 0.3)},
         {"viewAngle", 120},
         {"interval", 0.3}},
        {{"type", "Radar"}, {"detectRadius", Round3(w * 2)}, {"detectInterval", 0.5}},
    });
    Json children = Json::array({
        {{"name", "HUDFix"}, {"components", Json::array({Transform({0, half, 0})})}},
        {{"name", "centerPoint"}, {"components", Json::array({Transform({0, 0, 0})})}},
    });
    if (look.hero) children.push_back(SkillFreePopup());
    Json document = {{"name", actor}, {"components", components}, {"children", children}};
    WriteJson("Resources/HotUpdate/NewPrefabs/BattleSystem/Actor/" + actor + ".template.json", document);
}

// ---------------------------------------------------------------------------------------------------------
// Terrain: one picture of the whole field per background, cut into the four tiles the scene's "Map" shows.

// The path finder's grid: 93 x 55 cells of 0.3 from this lower-left corner. A unit outside it finds no path
// round a wall and dies, so the whole play area lies inside it (CheckPlayArea).
constexpr double kGridLeft = -19.1497, kGridBottom = -3.39, kGridCell = 0.3;
constexpr int kGridColumns = 93, kGridRows = 55;

// The battlefield (the path finder's grid) and the scene's layout, in world units.
constexpr double kFieldLeft = -19.15, kFieldBottom = -3.39, kFieldWidth = 27.9, kFieldHeight = 16.5;
constexpr double kTileWidth = kFieldWidth / 2, kTileHeight = kFieldHeight / 2;
constexpr double kTilePixelsPerUnit = 64;
const double kFieldCentreX = kFieldLeft + kFieldWidth / 2, kFieldCentreY = kFieldBottom + kFieldHeight / 2;

// The battle line, from the player's lines (lower left) to the enemy's (upper right).
constexpr double kPlayerX = -8.2, kPlayerY = 2.4, kEnemyX = -1.6, kEnemyY = 7.3;
// The towers stand across the battle line in front of the enemy, where the camera rests while they stand (it
// follows the heroes only once they have fallen): the holder is placed so that the middle tower point of
// "10001" (9.762, 5.237 from the holder) lies two thirds of the way from the player's lines to the enemy's.
// The spawner's points of "10000" and "10002" lie within a unit of those of "10001".
constexpr double kTowerLineShare = 0.65;
constexpr double kTowerHolderX = kPlayerX + kTowerLineShare * (kEnemyX - kPlayerX) - 9.762;
constexpr double kTowerHolderY = kPlayerY + kTowerLineShare * (kEnemyY - kPlayerY) - 5.237;

// The tower points the spawner uses for each background (local to "TDPoints").
std::vector<std::pair<double, double>> TowerPointsOf(const std::string& background) {
    if (background == "10001")
        return {{5.234, 6.478}, {8.146, 6.021}, {9.762, 5.237}, {11.165, 4.471}, {12.028, 2.873}};
    return {{5.096, 6.054}, {7.466, 5.602}, {8.738, 5.144}, {10.195, 4.129}, {10.429, 3.151}};
}

std::string TerrainContent(const Json& bg, int seed) {
    const std::string grass = bg.at("grass"), dry = bg.at("dry"), road = bg.at("road"), water = bg.at("water");
    std::ostringstream s;
    Lcg random(static_cast<uint32_t>(seed));
    s << Rect(kFieldLeft - 1, kFieldBottom - 1, kFieldWidth + 2, kFieldHeight + 2, grass) << "\n";
    for (int i = 0; i < 70; ++i) {
        double x = random.Range(kFieldLeft, kFieldLeft + kFieldWidth),
               y = random.Range(kFieldBottom, kFieldBottom + kFieldHeight);
        s << Ellipse(x, y, random.Range(0.6, 2.2), random.Range(0.3, 1.0), dry, 0.45) << "\n";
    }
    // A river across the top left on the third field, a pond on the others.
    if (seed == 2)
        s << "<path d=\"M -19.5 7.5 C -14 6.5 -12 10.5 -7 11 S 2 10 9 13.5\" fill=\"none\" stroke=\"" << water
          << "\" stroke-width=\"1.4\" stroke-linecap=\"round\"/>\n";
    else
        s << Ellipse(-15.5 + seed * 2, 10.5, 2.2, 1.0, water, 0.9, "#35546E") << "\n";
    // The road the armies meet on.
    s << "<path d=\"M " << Num(kPlayerX - 9) << " " << Num(kPlayerY - 5) << " C " << Num(kPlayerX - 2) << " "
      << Num(kPlayerY - 1) << " " << Num(kEnemyX - 3) << " " << Num(kEnemyY - 3) << " " << Num(kEnemyX + 9) << " "
      << Num(kEnemyY + 8) << "\" fill=\"none\" stroke=\"" << road
      << "\" stroke-width=\"1.1\" stroke-linecap=\"round\"/>\n";
    s << "<path d=\"M " << Num(kEnemyX - 4) << " " << Num(kEnemyY - 2.6) << " C 0 4 4 2 9.5 1\" fill=\"none\" stroke=\""
      << road << "\" stroke-width=\"0.7\" stroke-linecap=\"round\"/>\n";
    // Trees and rocks, away from the battle line.
    for (int i = 0; i < 90; ++i) {
        double x = random.Range(kFieldLeft, kFieldLeft + kFieldWidth),
               y = random.Range(kFieldBottom, kFieldBottom + kFieldHeight);
        // distance from the line between the two armies
        double dx = kEnemyX - kPlayerX, dy = kEnemyY - kPlayerY, len = std::hypot(dx, dy);
        double off = std::abs((x - kPlayerX) * dy - (y - kPlayerY) * dx) / len;
        if (off < 3.2) continue;
        bool nearTower = false;
        for (auto [tx, ty] : TowerPointsOf(bg.at("id")))
            nearTower = nearTower || std::hypot(x - kTowerHolderX - tx, y - kTowerHolderY - ty) < 1.6;
        if (nearTower) continue;
        if (random.Unit() < 0.7) {
            double r = random.Range(0.25, 0.5);
            s << Circle(x + 0.08, y - 0.1, r, "#2E4A2A", "", 0.5) << Circle(x, y, r, "#3E6B36")
              << Circle(x - r * 0.3, y + r * 0.3, r * 0.5, "#5A8A48") << "\n";
        } else {
            double r = random.Range(0.12, 0.3);
            s << Ellipse(x, y, r * 1.4, r, "#8A8678", 1, "#5E5B52") << "\n";
        }
    }
    return s.str();
}

void WriteBackground(const Json& bg, int seed) {
    const std::string id = bg.at("id");
    const std::string content = TerrainContent(bg, seed);
    const int w = static_cast<int>(std::lround(kTileWidth * kTilePixelsPerUnit));
    const int h = static_cast<int>(std::lround(kTileHeight * kTilePixelsPerUnit));
    for (int n = 0; n < 4; ++n) {
        // Tiles 0 and 1 are the upper row, 0 and 2 the left column.
        double left = kFieldLeft + (n % 2) * kTileWidth, top = kFieldBottom + (n < 2 ? 2 : 1) * kTileHeight;
        std::ostringstream s;
        s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\""
          << Num(left) << " " << Num(-top) << " " << Num(kTileWidth) << " " << Num(kTileHeight) << "\">\n"
          << "<g transform=\"scale(1 -1)\">\n"
          << content << "</g>\n</svg>\n";
        WriteIfChanged("Resources/HotUpdate/Texture/BattleScreen/" + id + "/" + id + "_" + std::to_string(n) + ".svg",
                       s.str());
    }
}

// The wall picture of a background: a rampart behind its tower points, in world units around its own
// centre. Returns the rampart's corner points (world) for the colliders.
std::vector<std::pair<double, double>> RampartPoints(const std::string& background) {
    std::vector<std::pair<double, double>> points;
    for (auto [x, y] : TowerPointsOf(background))
        points.emplace_back(kTowerHolderX + x + 0.7, kTowerHolderY + y + 0.75);
    return points;
}

// Sprites show kUnitPixels pixels a world unit: the picture lies exactly over the wall colliders.
constexpr double kWallPixelsPerUnit = kUnitPixels;

// Where the attackers of each tower point stand: the battle modes give every tower attack positions about 1.6
// to 2 in front of it (their first one, by background; world offsets from the tower). The wall picture shows a
// stone ramp from each tower down to there, so that the shots land at the tower's foot.
std::vector<std::pair<double, double>> TowerFootOf(const std::string& background) {
    if (background == "10001") return {{-0.48, -1.6}, {-0.47, -1.62}, {-0.49, -1.67}, {-0.61, -1.65}, {-0.46, -1.68}};
    return {{-0.64, -1.82}, {-0.49, -1.76}, {-0.56, -2.03}, {-0.76, -1.55}, {-0.51, -1.96}};
}

void WriteWall(const std::string& background, double& centreX, double& centreY) {
    auto points = RampartPoints(background);
    const auto towers = TowerPointsOf(background);
    const auto feet = TowerFootOf(background);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (auto [x, y] : points) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    for (size_t n = 0; n < towers.size() && n < feet.size(); ++n) {
        const double x = kTowerHolderX + towers[n].first + feet[n].first;
        const double y = kTowerHolderY + towers[n].second + feet[n].second;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    minX -= 1, maxX += 1, minY -= 1, maxY += 1;
    centreX = (minX + maxX) / 2, centreY = (minY + maxY) / 2;
    const double w = maxX - minX, h = maxY - minY;
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << std::lround(w * kWallPixelsPerUnit) << "\" height=\""
      << std::lround(h * kWallPixelsPerUnit) << "\" viewBox=\"" << Num(minX) << " " << Num(-maxY) << " " << Num(w)
      << " " << Num(h) << "\">\n<g transform=\"scale(1 -1)\">\n";
    std::string line;
    for (auto [x, y] : points)
        line += Num(x) + "," + Num(y) + " ";
    s << "<polyline points=\"" << line << "\" fill=\"none\" stroke=\"#5E5A50\" stroke-width=\"0.55\" "
      << "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
    s << "<polyline points=\"" << line << "\" fill=\"none\" stroke=\"#9C968A\" stroke-width=\"0.38\" "
      << "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        auto [x0, y0] = points[i];
        auto [x1, y1] = points[i + 1];
        double len = std::hypot(x1 - x0, y1 - y0);
        for (double t = 0.15; t < len; t += 0.35) {
            double x = x0 + (x1 - x0) * t / len, y = y0 + (y1 - y0) * t / len;
            s << Rect(x - 0.08, y - 0.08, 0.16, 0.16, "#6E695E") << "\n";
        }
    }
    for (auto [x, y] : points)
        s << Circle(x, y, 0.38, "#7D786C", "#4A463E") << Circle(x, y, 0.2, "#A8A294") << "\n";
    // The ramps, under the towers that stand on their tops.
    for (size_t n = 0; n < towers.size() && n < feet.size(); ++n) {
        const double tx = kTowerHolderX + towers[n].first, ty = kTowerHolderY + towers[n].second;
        const double fx = tx + feet[n].first, fy = ty + feet[n].second;
        s << Polygon({{tx - 0.42, ty}, {tx + 0.42, ty}, {fx + 0.6, fy - 0.1}, {fx - 0.6, fy - 0.1}}, "#8C8A80",
                     "#4E4C46")
          << "\n";
        for (int step = 1; step < 6; ++step) {
            const double t = step / 6.0, half = 0.42 + 0.18 * t;
            const double x = tx + (fx - tx) * t, y = ty + (fy - 0.1 - ty) * t;
            s << Rect(x - half, y - 0.02, 2 * half, 0.04, "#6E695E") << "\n";
        }
    }
    s << "</g>\n</svg>\n";
    WriteIfChanged("Resources/HotUpdate/BattleArt/Walls/Wall_" + background + ".svg", s.str());
}

// ---------------------------------------------------------------------------------------------------------
// Effects, shots, HP bars and numbers.

std::string Svg(int w, int h, const std::string& body, const std::string& viewBox = "-1 -1 2 2") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" viewBox=\"" + viewBox + "\">\n" + body + "\n</svg>\n";
}

// A template that shows one sprite or an endlessly repeated animation.
Json SpriteTemplate(const std::string& name, const std::vector<std::string>& frames, int sortingOrder, int fps) {
    Json components =
        Json::array({Transform({0, 0, 0}),
                     {{"type", "SpriteRenderer"}, {"sprite", frames.front()}, {"sortingOrder", sortingOrder}}});
    if (frames.size() > 1) {
        Json list = Json::array();
        for (const auto& f : frames)
            list.push_back({{"sprite", f}});
        components.push_back(
            {{"type", "SpriteAnimator"},
             {"library", Json::array({{{"name", "play"}, {"fps", fps}, {"wrapMode", "Loop"}, {"frames", list}}})},
             {"defaultClip", "play"},
             {"playAutomatically", true}});
    }
    return {{"name", name}, {"components", components}};
}

std::string ShotArt(const std::string& name) {
    if (name == "Shot_Bullet") return Svg(16, 16, Ellipse(0, 0, 0.9, 0.45, "#FFE070", 1, "#A86A10"));
    if (name == "Shot_Shell")
        return Svg(22, 22, Circle(0, 0, 0.9, "#FFB040", "", 0.5) + Circle(0, 0, 0.55, "#FF8A10", "#7A3A00"));
    if (name == "Shot_Missile")
        return Svg(28, 28,
                   Circle(-0.5, 0, 0.45, "#FF9A20", "", 0.8) + Ellipse(0.1, 0, 0.7, 0.22, "#E8E8E0", 1, "#555"));
    if (name == "Shot_Artillery")
        return Svg(26, 26, Circle(0, 0, 0.9, "#555048", "", 0.4) + Circle(0, 0, 0.6, "#2E2B26", "#111"));
    if (name == "Shot_Flak") return Svg(18, 18, Star(0, 0, 0.95, 0.4, 6, "#F4F0D0") + Circle(0, 0, 0.35, "#FFC040"));
    if (name == "Shot_Heal")
        return Svg(24, 24,
                   Circle(0, 0, 0.9, "#7CFF8A", "", 0.6) + Rect(-0.55, -0.18, 1.1, 0.36, "#FFFFFF") +
                       Rect(-0.18, -0.55, 0.36, 1.1, "#FFFFFF"));
    return Svg(16, 16, Circle(0, 0, 0.8, "#FFFFFF"));
}

// Four frames of a burst growing and fading: sparks, a blast, a green heal glow or a skill's ring.
std::string BurstArt(const std::string& kind, int frame, int pixels) {
    double t = (frame + 1) / 4.0;
    std::string body;
    if (kind == "Hit_Spark") {
        body = Star(0, 0, 0.4 + 0.5 * t, 0.15 + 0.1 * t, 7, "#FFE89A", frame * 0.4) +
               Circle(0, 0, 0.2 * (1 - t) + 0.05, "#FFFFFF");
    } else if (kind == "Hit_Heal") {
        body = Circle(0, 0, 0.3 + 0.6 * t, "#7CFF8A", "", 0.7 - 0.15 * frame) + Rect(-0.3, -0.1, 0.6, 0.2, "#FFFFFF") +
               Rect(-0.1, -0.3, 0.2, 0.6, "#FFFFFF");
    } else if (kind == "Hit_Blast") {
        body = Circle(0, 0, 0.35 + 0.6 * t, "#5A5A58", "", 0.5 * (1.2 - t)) +
               Star(0, 0, 0.3 + 0.55 * t, 0.2 + 0.3 * t, 9, "#FF8A20", frame * 0.3) +
               Circle(0, 0, 0.25 * (1.1 - t), "#FFF2B0");
    } else { // a skill: a golden ring with sparks
        body = Ellipse(0, 0, 0.3 + 0.65 * t, (0.3 + 0.65 * t) * 0.6, "none", 1, "#F2C230") +
               Ellipse(0, 0, 0.2 + 0.6 * t, (0.2 + 0.6 * t) * 0.6, "#FFE070", 0.35) +
               Star(0, -0.3 * t, 0.2, 0.08, 4, "#FFFFFF", frame * 0.5);
    }
    return Svg(pixels, pixels, body);
}

void WriteBurst(const std::string& name, const std::string& kind, int pixels, const std::string& folder) {
    std::vector<std::string> frames;
    for (int f = 0; f < 4; ++f) {
        std::string art = "BattleArt/Effects/" + name + "_" + std::to_string(f);
        WriteIfChanged("Resources/HotUpdate/" + art + ".svg", BurstArt(kind, f, pixels));
        frames.push_back("HotUpdate/" + art);
    }
    // 4 frames at 8 a second: one round in the half second an effect is shown.
    WriteJson("Resources/HotUpdate/" + folder + "/" + name + ".template.json", SpriteTemplate(name, frames, 30, 8));
}

void WriteDust(const Json& bg) {
    const std::string id = bg.at("id"), dry = bg.at("dry");
    for (const std::string& who : {std::string("Hero"), std::string("Solider")}) {
        const std::string name = "yan_" + id + "_" + who;
        const int pixels = who == "Hero" ? 56 : 42;
        std::vector<std::string> frames;
        for (int f = 0; f < 3; ++f) {
            std::string body;
            for (int k = 0; k < 3; ++k) {
                double x = -0.55 + 0.2 * f + 0.4 * k, r = 0.16 + 0.06 * ((f + k) % 3);
                body += Circle(x, 0.55 - 0.06 * k, r, dry, "", 0.65);
            }
            std::string art = "BattleArt/Effects/" + name + "_" + std::to_string(f);
            WriteIfChanged("Resources/HotUpdate/" + art + ".svg", Svg(pixels, pixels, body));
            frames.push_back("HotUpdate/" + art);
        }
        WriteJson("Resources/HotUpdate/NewEffect/Battle/" + name + ".template.json",
                  SpriteTemplate(name, frames, -1, 8));
    }
}

Json Rt(std::initializer_list<double> anchorMin, std::initializer_list<double> anchorMax,
        std::initializer_list<double> pivot, std::initializer_list<double> size,
        std::initializer_list<double> position = {0, 0}) {
    return {{"type", "RectTransform"}, {"anchorMin", Vec(anchorMin)}, {"anchorMax", Vec(anchorMax)},
            {"pivot", Vec(pivot)},     {"sizeDelta", Vec(size)},      {"anchoredPosition", Vec(position)}};
}

Json ImageOf(const std::string& colour) {
    return {{"type", "Image"}, {"color", colour}, {"raycastTarget", false}};
}

// An HP bar: a dark frame, the fill in the side's colour, a slider driving the fill, and the buff row above.
Json HpBar(const std::string& name, const std::string& fill, double width, double height, bool hero, bool buffs) {
    const std::string root = "@" + name;
    const std::string sliderPath = hero ? root + "/Slider_HP" : root;
    Json slider = {{"type", "Slider"},      {"fillRect", sliderPath + "/Fill"},
                   {"interactable", false}, {"minValue", 0},
                   {"maxValue", 1},         {"value", 1}};
    Json bar = Json::array({
        {{"name", "Background"},
         {"components", Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}), ImageOf("#1A1A18E6")})}},
        {{"name", "Fill"},
         {"components", Json::array({Rt({0, 0}, {1, 1}, {0, 0.5}, {-2, -2}, {1, 0}), ImageOf(fill)})}},
    });
    Json components = Json::array({Rt({0, 0}, {0, 0}, {0.5, 0}, {width, height}), {{"type", "HUD"}}});
    Json children = Json::array();
    if (hero) {
        children.push_back({{"name", "Slider_HP"},
                            {"components", Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}), slider})},
                            {"children", bar}});
        // A hero's bar carries a golden rim.
        Json rim = {{"name", "Rim"},
                    {"components", Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {4, 4}), ImageOf("#F2C230FF")})}};
        children.insert(children.begin(), rim);
    } else {
        components.push_back(slider);
        for (auto& part : bar)
            children.push_back(part);
    }
    if (hero) AddEnergyBar(components, children, width);
    if (buffs)
        children.push_back(
            {{"name", "Buff"}, {"components", Json::array({Rt({0, 1}, {1, 1}, {0.5, 0}, {0, 14}, {0, 2})})}});
    return {{"name", name}, {"layer", "UI"}, {"components", components}, {"children", children}};
}

// A floating number: bold digits in the number's colour with a dark outline.
Json Number(const std::string& name, const std::string& colour) {
    return {{"name", name},
            {"layer", "UI"},
            {"components", Json::array({Rt({0.5, 0.5}, {0.5, 0.5}, {0.5, 0}, {120, 30}, {0, 12}),
                                        {{"type", "Text"},
                                         {"text", "0"},
                                         {"fontSize", 22},
                                         {"fontStyle", "Bold"},
                                         {"color", colour},
                                         {"alignment", "LowerCenter"},
                                         {"raycastTarget", false}},
                                        {{"type", "Outline"}, {"effectColor", "#140C08FF"}},
                                        {{"type", "HpFontEffect"}}})}};
}

void WriteInterface(const Json& sides) {
    const std::string ui = "Resources/HotUpdate/NewPrefabs/BattleSystem/UI/";
    const std::string playerFill = sides.at("player").at("main").get<std::string>() + "FF";
    const std::string enemyFill = sides.at("enemy").at("main").get<std::string>() + "FF";
    WriteJson(ui + "PlayerHeroHUD.template.json", HpBar("PlayerHeroHUD", "#48D05AFF", 64, 9, true, true));
    WriteJson(ui + "EnemyHeroHUD.template.json", HpBar("EnemyHeroHUD", "#E8402EFF", 64, 9, true, true));
    WriteJson(ui + "PlayerSoliderHP.template.json", HpBar("PlayerSoliderHP", playerFill, 34, 5, false, true));
    WriteJson(ui + "EnemySoliderHP.template.json", HpBar("EnemySoliderHP", enemyFill, 34, 5, false, true));
    WriteJson(ui + "BuildingHP.template.json", HpBar("BuildingHP", "#E0A030FF", 90, 8, false, false));
    WriteJson(ui + "PlayerGreen.template.json", Number("PlayerGreen", "#6CFF7AFF"));
    WriteJson(ui + "EnemyGreen.template.json", Number("EnemyGreen", "#6CFFC8FF"));
    WriteJson(ui + "PlayerRed.template.json", Number("PlayerRed", "#FF4A3AFF"));
    WriteJson(ui + "EnemyRed.template.json", Number("EnemyRed", "#FFD23AFF"));
    // The buff icon the buff engine shows above a bar.
    WriteIfChanged(
        "Resources/HotUpdate/BattleArt/Effects/SkillBuffIcon.svg",
        Svg(16, 16, Rect(-0.9, -0.9, 1.8, 1.8, "#1A1A18", 0.3, "#F2C230") + Star(0, 0, 0.6, 0.25, 5, "#F2C230")));
    WriteJson("Resources/HotUpdate/SkillPrefabs/SkillBuffIcon.template.json",
              {{"name", "SkillBuffIcon"},
               {"layer", "UI"},
               {"components", Json::array({Rt({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {14, 14}),
                                           {{"type", "Image"},
                                            {"sprite", "HotUpdate/BattleArt/Effects/SkillBuffIcon"},
                                            {"raycastTarget", false}}})}});
}

// ---------------------------------------------------------------------------------------------------------
// Sounds: 16-bit mono WAV at 22050 Hz, synthesised.

constexpr int kRate = 22050;

std::string Wav(const std::vector<float>& samples) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
    out += "data";
    u32(bytes);
    for (float s : samples) {
        int v = static_cast<int>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32000));
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

// Noise through a one-pole low-pass, with an exponential decay: shots and blasts.
std::vector<float> Bang(double seconds, double cutoff, double decay, double thump, uint32_t seed) {
    Lcg random(seed);
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    double low = 0, a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        low += a * (random.Range(-1, 1) - low);
        double body =
            thump > 0 ? std::sin(2 * kPi * thump * t * (1 - 0.5 * t / seconds)) * std::exp(-t * decay * 0.6) : 0;
        s[i] = static_cast<float>((low * 1.6 + body * 0.7) * std::exp(-t * decay));
    }
    return s;
}

// Tones: a sum of notes (frequency, start, length, loudness) with soft attacks and decays.

std::vector<float> Tones(double seconds, const std::vector<Note>& notes, bool square = false) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate), 0.0f);
    for (const Note& n : notes) {
        size_t from = static_cast<size_t>(n.start * kRate), count = static_cast<size_t>(n.length * kRate);
        for (size_t i = 0; i < count && from + i < s.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / n.length);
            double w = std::sin(2 * kPi * n.freq * t);
            if (square)
                w = 0.6 * w + 0.25 * std::sin(2 * kPi * 2 * n.freq * t) + 0.15 * std::sin(2 * kPi * 3 * n.freq * t);
            s[from + i] += static_cast<float>(w * env * n.gain);
        }
    }
    return s;
}

double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Eight seconds of marching music that loop: bass, chords, a drum.
std::vector<float> BattleMusic() {
    std::vector<Note> notes;
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}; // Am F C G
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            double t = bar * 2.0 + beat * 0.5;
            notes.push_back({Midi(chords[bar][0] - 12), t, 0.45, 0.28});
            if (beat % 2 == 0)
                for (int k = 0; k < 3; ++k)
                    notes.push_back({Midi(chords[bar][k]), t, 0.9, 0.09});
        }
        notes.push_back({Midi(chords[bar][2] + 12), bar * 2.0 + 1.25, 0.25, 0.08});
    }
    std::vector<float> music = Tones(8.0, notes, true);
    for (int beat = 0; beat < 16; ++beat) {
        auto drum = Bang(beat % 2 ? 0.12 : 0.2, beat % 2 ? 3000 : 180, beat % 2 ? 30 : 18, beat % 2 ? 0 : 60,
                         static_cast<uint32_t>(beat + 1));
        size_t from = static_cast<size_t>(beat * 0.5 * kRate);
        for (size_t i = 0; i < drum.size() && from + i < music.size(); ++i)
            music[from + i] += drum[i] * 0.35f;
    }
    return music;
}

void WriteSound(const std::string& folder, const std::string& name, const std::vector<float>& samples, bool loop,
                double volume) {
    WriteIfChanged("Resources/HotUpdate/BattleSound/" + name + ".wav", Wav(samples));
    WriteJson("Resources/HotUpdate/AudioPrefabs/" + folder + "/" + name + ".template.json",
              {{"name", name},
               {"components", Json::array({Transform({0, 0, 0}),
                                           {{"type", "AudioSource"},
                                            {"clip", "HotUpdate/BattleSound/" + name},
                                            {"volume", volume},
                                            {"loop", loop},
                                            {"playOnAwake", true}}})}});
}

std::vector<float> AttackSound(const std::string& look, uint32_t seed) {
    if (look == "infantry" || look == "transport") return Bang(0.25, 2600, 22, 0, seed);
    if (look == "armour") return Bang(0.3, 2000, 16, 90, seed);
    if (look == "tank" || look == "tower") return Bang(0.6, 700, 7, 55, seed);
    if (look == "artillery") return Bang(0.8, 450, 5, 40, seed);
    if (look == "antiair") {
        std::vector<float> s(static_cast<size_t>(0.45 * kRate), 0.0f);
        for (int k = 0; k < 3; ++k) {
            auto b = Bang(0.15, 2400, 25, 120, seed + k);
            size_t from = static_cast<size_t>(k * 0.13 * kRate);
            for (size_t i = 0; i < b.size() && from + i < s.size(); ++i)
                s[from + i] += b[i];
        }
        return s;
    }
    if (look == "aircraft") {
        std::vector<float> s = Bang(0.5, 1200, 6, 0, seed);
        auto whine = Tones(0.5, {{880, 0, 0.5, 0.15}, {660, 0.1, 0.4, 0.1}});
        for (size_t i = 0; i < s.size(); ++i)
            s[i] += whine[i];
        return s;
    }
    if (look == "medic") return Tones(0.4, {{Midi(79), 0, 0.3, 0.3}, {Midi(84), 0.08, 0.3, 0.25}});
    return Bang(0.3, 2000, 15, 0, seed);
}

// ---------------------------------------------------------------------------------------------------------
// The battle scene.

void WriteMiniMap(const Json& bg) {
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"224\" height=\"132\" viewBox=\"" << Num(kFieldLeft) << " "
      << Num(-(kFieldBottom + kFieldHeight)) << " " << Num(kFieldWidth) << " " << Num(kFieldHeight) << "\">\n"
      << "<g transform=\"scale(1 -1)\">\n"
      << TerrainContent(bg, 1) << "</g>\n"
      << "</svg>\n";
    WriteIfChanged("Resources/HotUpdate/BattleArt/Map/mini_map.svg", s.str());
}

Json Object(const std::string& name, Json components, Json children = Json::array()) {
    Json o = {{"name", name}, {"components", std::move(components)}};
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

constexpr int kGroups = 9;

// Group anchor g of a side, relative to its holder: three files of three across the battle line.
std::pair<double, double> AnchorOffset(bool player, int g) {
    const double fx = kEnemyX - kPlayerX, fy = kEnemyY - kPlayerY, len = std::hypot(fx, fy);
    const double ux = fx / len, uy = fy / len; // towards the enemy
    const double lx = uy, ly = -ux;            // across the battle line
    const int file = g / 3, place = g % 3 - 1;
    const double back = (player ? -1 : 1) * file * 1.5;
    return {place * 1.8 * lx + back * ux, place * 1.8 * ly + back * uy};
}

// The spawner's formation slots around an anchor or a tower point: rows of `columns`, each centred on its own
// start, `along` apart within a row and `across` from row to row.
std::vector<std::pair<double, double>> FormationSlots(std::pair<double, double> origin, std::pair<double, double> along,
                                                      std::pair<double, double> across, int columns, int count) {
    std::vector<std::pair<double, double>> slots;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns, inRow = std::min(columns, count - row * columns);
        const double k = i % columns - (inRow - 1) / 2.0;
        slots.emplace_back(origin.first + row * across.first + k * along.first,
                           origin.second + row * across.second + k * along.second);
    }
    return slots;
}

// A wall collider of the scene: a box along one rampart segment, 0.3 longer than it and 0.4 thick.
struct WallBox {
    double x, y, angle, length, thickness;
};

std::vector<WallBox> WallBoxes(const std::string& background) {
    std::vector<WallBox> boxes;
    auto points = RampartPoints(background);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        auto [x0, y0] = points[i];
        auto [x1, y1] = points[i + 1];
        boxes.push_back({(x0 + x1) / 2, (y0 + y1) / 2, std::atan2(y1 - y0, x1 - x0) * 180 / kPi,
                         std::hypot(x1 - x0, y1 - y0) + 0.3, 0.4});
    }
    return boxes;
}

// Everything a unit stands on, marches to or walks round must lie inside the path finder's grid, with room
// around it for the units that crowd there: the group anchors of both sides with their soldier formations (of
// the ordinary and the invade battles), every tower point the spawner uses with the widest tower formation (five
// towers), and the corners of every wall collider. Throws naming the first thing that does not.
void CheckPlayArea(const Json& backgrounds) {
    constexpr double kRoom = 0.6; // two cells: a unit's width with its separation
    const double right = kGridLeft + kGridColumns * kGridCell, top = kGridBottom + kGridRows * kGridCell;
    auto check = [&](double x, double y, const std::string& what) {
        if (x < kGridLeft + kRoom || x > right - kRoom || y < kGridBottom + kRoom || y > top - kRoom)
            throw std::runtime_error(what + " at (" + Num(x) + ", " + Num(y) + ") lies within " + Num(kRoom) +
                                     " of the path finder's grid (" + Num(kGridLeft) + ", " + Num(kGridBottom) +
                                     ") - (" + Num(right) + ", " + Num(top) + ") or outside it");
    };
    // The spawner's soldier formations (origin, step within a row, step from row to row), ordinary and invade.
    struct Formation {
        bool player;
        std::pair<double, double> origin, along, across;
    };
    const Formation formations[] = {
        {true, {-0.478, -0.512}, {0.2777002, -0.2226005}, {-0.3519991, -0.2493007}},
        {false, {0.573, 0.3714}, {0.2777002, -0.2226005}, {0.3519991, 0.2493007}},
        {true, {0.527, -0.757}, {0.2777002, 0.2226005}, {0.3519991, -0.2493007}},
        {false, {-0.278, 0.204}, {-0.2777002, -0.2226005}, {-0.3519991, 0.2493007}},
    };
    for (const Formation& f : formations)
        for (int g = 0; g < kGroups; ++g) {
            auto [ax, ay] = AnchorOffset(f.player, g);
            const double hx = f.player ? kPlayerX : kEnemyX, hy = f.player ? kPlayerY : kEnemyY;
            const std::string anchor = std::string(f.player ? "PlayerPoints/" : "EnemyPoints/") + std::to_string(g);
            check(hx + ax, hy + ay, anchor);
            for (auto [sx, sy] : FormationSlots({0, 0}, f.along, f.across, 5, 10))
                check(hx + ax + f.origin.first + sx, hy + ay + f.origin.second + sy, "a soldier slot of " + anchor);
        }
    for (const Json& bg : backgrounds) {
        const std::string id = bg.at("id");
        const auto points = TowerPointsOf(id);
        for (size_t n = 0; n < points.size(); ++n)
            for (const auto& [along, across] :
                 {std::pair{std::pair{0.2777002, -0.2026005}, std::pair{0.3519991, 0.248}},
                  std::pair{std::pair{-0.2777002, -0.2226005}, std::pair{-0.3519991, 0.2493007}}})
                for (auto [sx, sy] : FormationSlots({0, 0}, along, across, 3, 5))
                    check(kTowerHolderX + points[n].first + sx, kTowerHolderY + points[n].second + sy,
                          "background " + id + ": a tower of point " + std::to_string(n));
        for (const WallBox& box : WallBoxes(id)) {
            const double a = box.angle * kPi / 180, cx = std::cos(a), cy = std::sin(a);
            for (double u : {-0.5, 0.5})
                for (double v : {-0.5, 0.5})
                    check(box.x + u * box.length * cx - v * box.thickness * cy,
                          box.y + u * box.length * cy + v * box.thickness * cx, "background " + id + ": a wall corner");
        }
    }
}

// The nine group anchors of a side, "0" to "8" in child order: three files of three, the first file in front.
// They are also the side's march points: the units of the other side open the battle by marching toward the
// point tagged with this side's name that is named like their own anchor, which stands across the battle line
// from it ("PlayerPoint" for the player's anchors, "EnemyPoint" for the enemy's).
Json GroupAnchors(bool player) {
    Json anchors = Json::array();
    for (int g = 0; g < kGroups; ++g) {
        auto [x, y] = AnchorOffset(player, g);
        Json anchor = Object(std::to_string(g), Json::array({Transform({x, y, 0})}));
        anchor["tag"] = player ? "PlayerPoint" : "EnemyPoint";
        anchors.push_back(anchor);
    }
    return anchors;
}

Json Text(const std::string& text, int size, const std::string& colour, const std::string& alignment) {
    return {{"type", "Text"},  {"text", text},           {"fontSize", size},
            {"color", colour}, {"alignment", alignment}, {"raycastTarget", false}};
}

void WriteScene(const Json& table, const std::map<std::string, std::pair<double, double>>& walls) {
    Json objects = Json::array();
    // The camera slides on the line between the two armies in the plane z = 0, where units stand at
    // z = y / 10 on both sides of it: its clip planes reach far before and behind it.
    // Until the towers fall the camera keeps the target it starts with, the point of its line nearest to the
    // origin. The line runs through the middle between the two armies at a right angle to the origin's
    // direction, so that it rests where the armies meet; it reaches 5.5 either way, as far as the view stays
    // on the field.
    const double mx = (kPlayerX + kEnemyX) / 2, my = (kPlayerY + kEnemyY) / 2, ml = std::hypot(mx, my);
    const double dx = my / ml, dy = -mx / ml; // towards the enemy
    const double p1x = mx - 5.5 * dx, p1y = my - 5.5 * dy, p2x = mx + 5.5 * dx, p2y = my + 5.5 * dy;
    objects.push_back({{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"components", Json::array({Transform({mx, my, 0}),
                                                   {{"type", "Camera"},
                                                    {"orthographic", true},
                                                    {"orthographicSize", 3.6},
                                                    {"nearClipPlane", -100},
                                                    {"farClipPlane", 100},
                                                    {"clearFlags", "SolidColor"},
                                                    {"backgroundColor", "#3E5A34FF"}},
                                                   {{"type", "CameraControl"},
                                                    {"pos1", Vec({p1x, p1y, 0})},
                                                    {"pos2", Vec({p2x, p2y, 0})},
                                                    {"offest", 0},
                                                    {"moveSpeed", 1.5}}})}});

    // The terrain's four tiles.
    Json tiles = Json::array();
    for (int n = 0; n < 4; ++n) {
        double x = (n % 2 ? 0.5 : -0.5) * kTileWidth, y = (n < 2 ? 0.5 : -0.5) * kTileHeight;
        tiles.push_back(Object(std::to_string(n), Json::array({Transform({x, y, 0}),
                                                               {{"type", "SpriteRenderer"}, {"sortingOrder", -100}},
                                                               {{"type", "TextureBackedSprite"},
                                                                {"pixelsPerUnit", kTilePixelsPerUnit}}})));
    }
    // The ramparts behind the tower points, one a background; the set-up shows the battle's own. Its child
    // "Wall" holds the picture and, under "Wall_Line", the colliders that block the path grid: the fall of the
    // last tower hides "Wall" (the rampart goes, picture and all), and a unit searching its way to a tower hides
    // "Wall_Line" for that one search, so that the rampart does not bar the way to the towers it protects.
    for (const auto& [id, centre] : walls) {
        Json segments = Json::array();
        const std::vector<WallBox> boxes = WallBoxes(id);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const WallBox& box = boxes[i];
            segments.push_back(
                {{"name", "Wall_" + id + "_" + std::to_string(i)},
                 {"layer", "Wall"},
                 {"components",
                  Json::array({{{"type", "Transform"},
                                {"localPosition", Vec({box.x - centre.first, box.y - centre.second, 0})},
                                {"localRotation", Vec({0, 0, box.angle})}},
                               {{"type", "BoxCollider2D"}, {"size", Vec({box.length, box.thickness})}}})}});
        }
        Json wall = Object("Wall",
                           Json::array({Transform({0, 0, 0}),
                                        {{"type", "SpriteRenderer"},
                                         {"sprite", "HotUpdate/BattleArt/Walls/Wall_" + id},
                                         {"sortingOrder", -50}}}),
                           Json::array({Object("Wall_Line", Json::array({Transform({0, 0, 0})}), segments)}));
        Json set = Object("Wall_" + id,
                          Json::array({Transform({centre.first - kFieldCentreX, centre.second - kFieldCentreY, 0})}),
                          Json::array({wall}));
        set["active"] = false;
        tiles.push_back(set);
    }
    // The battlefield: the controllers, the map (the terrain's four tiles and the wall sets) and the point holders.
    Json battle = Object(
        "BattleScreen",
        Json::array({Transform({0, 0, 0}), {{"type", "BattleSceneControl"}}, {{"type", "BattleSystemControl"}}}),
        Json::array({
            Object("Map", Json::array({Transform({kFieldCentreX, kFieldCentreY, 0})}), tiles),
            Object("PlayerPoints", Json::array({Transform({kPlayerX, kPlayerY, 0}), {{"type", "RoleSpawn"}}}),
                   GroupAnchors(true)),
            Object("EnemyPoints", Json::array({Transform({kEnemyX, kEnemyY, 0}), {{"type", "RoleSpawn"}}}),
                   GroupAnchors(false)),
            // The tower points are made by the spawner from the background's table.
            Object("TDPoints", Json::array({Transform({kTowerHolderX, kTowerHolderY, 0}), {{"type", "RoleSpawn"}}})),
        }));
    objects.push_back(battle);

    // The interface: the two sides' banner and the mini-map; the HP bars join a layer made under it.
    const double pixelsPerUnit = 224 / kFieldWidth;
    Json dot = Object("UnitGo", Json::array({Rt({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {5, 5}), ImageOf("#FFFFFFFF")}));
    dot["active"] = false;
    Json canvas = Object(
        "Canvas",
        Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}),
                     {{"type", "Canvas"}, {"renderMode", "ScreenSpaceOverlay"}},
                     {{"type", "CanvasScaler"},
                      {"uiScaleMode", "ScaleWithScreenSize"},
                      {"referenceResolution", Vec({1280, 720})},
                      {"matchWidthOrHeight", 0.5}},
                     {{"type", "GraphicRaycaster"}}}),
        Json::array({
            // The two sides' names meet at the middle of the bar, either side of a divider: the corners stay
            // free for what the client itself shows there (the frame rate of debug builds, top left). Like the
            // mini-map, the bar is drawn over the HP bars of units that walk up under it.
            Object("TopBar",
                   Json::array({Rt({0, 1}, {1, 1}, {0.5, 1}, {0, 36}),
                                {{"type", "Canvas"}, {"overrideSorting", true}, {"sortingOrder", 5}},
                                ImageOf("#0A0F14A0")}),
                   Json::array({
                       Object("PlayerSide",
                              Json::array({Rt({0, 0}, {0.5, 1}, {1, 0.5}, {-24, 0}, {-14, 0}),
                                           Text("蓝军", 24,
                                                table.at("sides").at("player").at("light").get<std::string>() + "FF",
                                                "MiddleRight")})),
                       Object("Divider",
                              Json::array({Rt({0.5, 0.2}, {0.5, 0.8}, {0.5, 0.5}, {2, 0}), ImageOf("#FFFFFF80")})),
                       Object("EnemySide",
                              Json::array(
                                  {Rt({0.5, 0}, {1, 1}, {0, 0.5}, {-24, 0}, {14, 0}),
                                   Text("红军", 24, table.at("sides").at("enemy").at("light").get<std::string>() + "FF",
                                        "MiddleLeft")})),
                   })),
            Object("LittleMap",
                   // Lower right, away from where the armies stand, and drawn over the HP bars' layer.
                   Json::array({Rt({1, 0}, {1, 0}, {1, 0}, {232, 140}, {-12, 12}),
                                {{"type", "Canvas"}, {"overrideSorting", true}, {"sortingOrder", 5}},
                                ImageOf("#0A0F14C8"),
                                {{"type", "BattleLittleMap"},
                                 {"mapCamera", "@BattleScreen/Map"},
                                 {"scale", 1},
                                 // MapPos multiplies by s once it has been scaled by 0.2777778 at start.
                                 {"s", Round3(pixelsPerUnit / 0.2777778)}}}),
                   Json::array({Object("Map",
                                       Json::array({Rt({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {224, 132}),
                                                    {{"type", "Image"},
                                                     {"sprite", "HotUpdate/BattleArt/Map/mini_map"},
                                                     {"raycastTarget", false}}}),
                                       Json::array({dot}))})),
            SkillButtons(),
        }));
    objects.push_back(canvas);
    // The pointer's events for the interface: the skill buttons are pressed and dragged.
    objects.push_back(Object("EventSystem", Json::array({{{"type", "EventSystem"}}})));
    WriteJson("Scenes/Battle.scene.json", {{"objects", objects}});
    WriteTestBattle(objects);
    WriteModeArt(objects, table);
}

} // namespace art

int main(int argc, char** argv) {
    using namespace art;
    if (argc != 4) {
        std::cerr << "usage: garrison-battle-art TABLE SKILLS OUT\n";
        return 1;
    }
    std::string reading;
    try {
        auto readJson = [](const char* file) {
            std::ifstream in(file);
            if (!in) throw std::runtime_error(std::string(file) + ": cannot read");
            try {
                return Json::parse(in);
            } catch (const Json::exception& e) {
                throw std::runtime_error(std::string(file) + ": " + e.what());
            }
        };
        const Json table = readJson(argv[1]);
        const Json skills = readJson(argv[2]);
        gOut = argv[3];

        // A key missing from a table or of the wrong kind names the table it is missing from.
        reading = argv[1];
        CheckPlayArea(table.at("backgrounds"));
        std::map<std::string, Palette> palettes;
        for (const auto& [side, c] : table.at("sides").items())
            palettes[side] = {c.at("main"), c.at("dark"), c.at("light")};
        std::map<std::string, Kind> kinds;
        for (const auto& [name, k] : table.at("kinds").items())
            kinds[name] = {k.at("scale")};
        std::map<std::string, Arm> arms;
        for (const Json& a : table.at("arms")) {
            Arm arm;
            arm.type = a.at("type");
            arm.name = a.at("name"), arm.look = a.at("look"), arm.shot = a.at("shot"), arm.hit = a.at("hit");
            arm.sound = a.at("sound"), arm.pixels = a.at("pixels");
            arm.w = a.at("size").at(0), arm.h = a.at("size").at(1);
            arms[arm.name] = arm;
        }
        const std::string deathSound = table.at("deathSound");

        std::set<int> ids;
        for (const Json& model : table.at("models")) {
            const std::string where = "models[id " + model.at("id").dump() + "]";
            if (!ids.insert(model.at("id").get<int>()).second) throw std::runtime_error(where + ": id given twice");
            auto arm = arms.find(model.at("arm").get<std::string>());
            auto kind = kinds.find(model.at("kind").get<std::string>());
            auto side = palettes.find(model.at("side").get<std::string>());
            if (arm == arms.end()) throw std::runtime_error(where + ": no arm " + model.at("arm").dump());
            if (kind == kinds.end()) throw std::runtime_error(where + ": no kind " + model.at("kind").dump());
            if (side == palettes.end()) throw std::runtime_error(where + ": no side " + model.at("side").dump());
            WriteUnit(model, arm->second, kind->second, side->second);
        }

        // Shots and hits of every arm.
        std::set<std::string> shots, hits, sounds;
        for (const auto& [name, arm] : arms) {
            if (shots.insert(arm.shot).second) {
                std::string art = "BattleArt/Effects/" + arm.shot;
                WriteIfChanged("Resources/HotUpdate/" + art + ".svg", ShotArt(arm.shot));
                WriteJson("Resources/HotUpdate/NewPrefabs/BattleSystem/Weapon/" + arm.shot + ".template.json",
                          SpriteTemplate(arm.shot, {"HotUpdate/" + art}, 25, 0));
            }
            if (hits.insert(arm.hit).second)
                WriteBurst(arm.hit, arm.hit, arm.hit == "Hit_Blast" ? 64 : 40, "SkillPrefabs");
            if (sounds.insert(arm.sound).second)
                WriteSound("AtkAudio", arm.sound, AttackSound(arm.look, static_cast<uint32_t>(arm.type + 7)), false,
                           0.6);
        }
        // Skill effects, sounds and the skill interface's art named by the skill table.
        reading = argv[2];
        WriteSkillArt(skills, table);

        reading = argv[1];
        // Battle music and the general sounds.
        WriteSound("BattleAudio", "Battle_bg", BattleMusic(), true, 0.45);
        WriteSound("BattleAudio", "beginFight",
                   Tones(1.6,
                         {{Midi(67), 0, 0.3, 0.3},
                          {Midi(67), 0.3, 0.15, 0.3},
                          {Midi(72), 0.45, 1.1, 0.35},
                          {Midi(76), 0.45, 1.1, 0.2}},
                         true),
                   false, 0.8);
        WriteSound("BattleAudio", "yiliao_hit_01", Tones(0.5, {{Midi(84), 0, 0.4, 0.25}, {Midi(88), 0.06, 0.4, 0.2}}),
                   false, 0.7);
        WriteSound("AtkAudio", deathSound,
                   Tones(0.9, {{Midi(62), 0, 0.3, 0.3}, {Midi(58), 0.25, 0.3, 0.3}, {Midi(53), 0.5, 0.4, 0.3}}, true),
                   false, 0.7);

        // Backgrounds, their dust and their walls.
        int seed = 0;
        std::map<std::string, std::pair<double, double>> wallCentres;
        for (const Json& bg : table.at("backgrounds")) {
            WriteBackground(bg, seed++);
            WriteDust(bg);
            double x = 0, y = 0;
            WriteWall(bg.at("id"), x, y);
            wallCentres[bg.at("id")] = {x, y};
        }
        WriteInterface(table.at("sides"));
        WriteMiniMap(table.at("backgrounds").at(1));
        WriteScene(table, wallCentres);
    } catch (const Json::exception& e) {
        std::cerr << "garrison-battle-art: " << reading << ": " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "garrison-battle-art: " << e.what() << "\n";
        return 1;
    }
    // Files of an earlier run that this one no longer makes would otherwise be packed along. Only the folders
    // that are this generator's own are swept, so an OUT that holds other content keeps it.
    int removed = 0;
    std::vector<fs::path> stale;
    const char* own[] = {"Resources/HotUpdate/BattleArt",
                         "Resources/HotUpdate/BattleSound",
                         "Resources/HotUpdate/NewPrefabs/BattleSystem",
                         "Resources/HotUpdate/Texture/BattleScreen",
                         "Resources/HotUpdate/SkillPrefabs",
                         "Resources/HotUpdate/NewEffect/Battle",
                         "Resources/HotUpdate/AudioPrefabs",
                         "Resources/HotUpdate/SpritePrefabs",
                         "Resources/HotUpdate/BattleUI"};
    for (const char* folder : own) {
        if (!fs::is_directory(gOut / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(gOut / folder))
            if (entry.is_regular_file() && !gMade.count(entry.path().lexically_normal())) stale.push_back(entry.path());
    }
    for (const fs::path& file : stale)
        removed += fs::remove(file) ? 1 : 0;
    std::cout << "garrison-battle-art: " << gWritten << " files written to " << gOut.string();
    if (removed > 0) std::cout << ", " << removed << " no longer made removed";
    std::cout << "\n";
    return 0;
}
