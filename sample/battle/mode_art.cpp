// The content that only some battle modes use, made from the battle scene's objects: the scenes of the invade,
// hedging, hero-story and wave battles, the invade base's buildings and walls, the hedging camps and their
// ground, the arrival effect, the selection sign, the units' depth trigger and the taps of the invade battle,
// the bar that shows a boss's or the camps' HP, and the list of battle modes.
//
// The mode scenes are the battle scene with its battlefield ("Map", "BattleScreen") or its camera changed: all
// keep the armies' anchors, the camera, the interface and the skill buttons. Positions are world units, measured
// from the two armies' anchor holders, so that they follow the battle scene's layout.

#include "art.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace art {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPixels = 100; // a sprite's pixels a world unit

struct Point {
    double x = 0, y = 0;
};
Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
Point operator*(double k, Point a) {
    return {k * a.x, k * a.y};
}

// The child of `parent` named `name`; throws when there is none, naming what the battle scene lacks.
Json& ChildOf(Json& parent, const std::string& name) {
    if (parent.contains("children"))
        for (Json& child : parent["children"])
            if (child.value("name", "") == name) return child;
    throw std::runtime_error("the battle scene has no \"" + name + "\" under \"" + parent.value("name", "") + "\"");
}

Json& ObjectNamed(Json& objects, const std::string& name) {
    for (Json& o : objects)
        if (o.value("name", "") == name) return o;
    throw std::runtime_error("the battle scene has no object \"" + name + "\"");
}

Point PositionOf(const Json& object) {
    for (const Json& c : object.at("components"))
        if (c.value("type", "") == "Transform") return {c.at("localPosition").at(0), c.at("localPosition").at(1)};
    return {};
}

// The battle line: the two anchor holders, the way toward the enemy and the way across it.
struct Line {
    Point player, enemy, toward, across;
};

Line LineOf(Json& objects) {
    Json& screen = ObjectNamed(objects, "BattleScreen");
    Line line;
    line.player = PositionOf(ChildOf(screen, "PlayerPoints"));
    line.enemy = PositionOf(ChildOf(screen, "EnemyPoints"));
    const double dx = line.enemy.x - line.player.x, dy = line.enemy.y - line.player.y, len = std::hypot(dx, dy);
    line.toward = {dx / len, dy / len};
    line.across = {dy / len, -dx / len};
    return line;
}

// ---- Pictures ----

// A picture of w x h drawing units around its centre, shown `scale` world units a drawing unit.
std::string SvgAround(double w, double h, const std::string& body, double scale = 1) {
    return Svg(static_cast<int>(std::lround(w * kPixels * scale)), static_cast<int>(std::lround(h * kPixels * scale)),
               "<g transform=\"scale(1 -1)\">\n" + body + "</g>",
               Num(-w / 2) + " " + Num(-h / 2) + " " + Num(w) + " " + Num(h));
}

std::string Poly(const std::vector<Point>& points, const std::string& fill, const std::string& stroke) {
    std::string p;
    for (Point q : points)
        p += Num(q.x) + "," + Num(q.y) + " ";
    return "<polygon points=\"" + p + "\" fill=\"" + fill + "\" stroke=\"" + stroke + "\" stroke-width=\"0.03\"/>\n";
}

// A stretch of rampart `length` long, turned to run across the battle line.
std::string WallSvg(double length, double angle) {
    const double a = angle * kPi / 180, c = std::cos(a), s = std::sin(a);
    auto at = [&](double u, double v) { return Point{u * c - v * s, u * s + v * c}; };
    std::string body;
    body += Poly({at(-length / 2, -0.16), at(length / 2, -0.16), at(length / 2, 0.16), at(-length / 2, 0.16)},
                 "#8E887B", "#4A463E");
    for (double u = -length / 2 + 0.08; u < length / 2 - 0.05; u += 0.22)
        body += Poly({at(u, 0.16), at(u + 0.12, 0.16), at(u + 0.12, 0.28), at(u, 0.28)}, "#A8A294", "#4A463E");
    return SvgAround(length * std::abs(c) + 0.7, length * std::abs(s) + 0.7, body);
}

// A building of the enemy's base: a block with a pitched roof and a flag.
std::string BuildingSvg(const std::string& wallColour, const std::string& roofColour, double scale) {
    const double w = 0.9 * scale, h = 0.55 * scale;
    std::string body;
    body += Ellipse(0, -h / 2 - 0.06, w * 0.65, 0.14 * scale, "#000000", 0.3, "none");
    body += Rect(-w / 2, -h / 2, w, h, wallColour, 0.03, "#3A2A22");
    body += Poly({{-w / 2 - 0.08, h / 2}, {w / 2 + 0.08, h / 2}, {0, h / 2 + 0.42 * scale}}, roofColour, "#3A2A22");
    body += Rect(-0.09 * scale, -h / 2, 0.18 * scale, 0.3 * scale, "#3A2A22", 0, "none");
    body += Rect(w / 2 - 0.02, h / 2, 0.03, 0.6 * scale, "#3A2A22", 0, "none");
    body += Poly({{w / 2 + 0.01, h / 2 + 0.6 * scale},
                  {w / 2 + 0.3 * scale, h / 2 + 0.5 * scale},
                  {w / 2 + 0.01, h / 2 + 0.4 * scale}},
                 roofColour, "none");
    return SvgAround(w + 0.9 * scale, h + 1.4 * scale, body);
}

// A hedging camp: a walled square of tents in its side's colour.
std::string CampSvg(const std::string& main, const std::string& dark) {
    std::string body;
    body += Ellipse(0, -0.1, 1.25, 0.6, "#000000", 0.25, "none");
    body += Poly({{-1.05, -0.1}, {0, -0.62}, {1.05, -0.1}, {0, 0.42}}, "#9C8E6A", "#4E4534");
    for (Point tent : std::vector<Point>{{-0.42, -0.1}, {0.42, -0.1}, {0, -0.34}, {0, 0.16}})
        body +=
            Poly({{tent.x - 0.26, tent.y - 0.1}, {tent.x + 0.26, tent.y - 0.1}, {tent.x, tent.y + 0.32}}, main, dark);
    body += Rect(-0.02, 0.1, 0.04, 0.75, "#3A2A22", 0, "none");
    body += Poly({{0.02, 0.85}, {0.4, 0.75}, {0.02, 0.65}}, main, dark);
    return SvgAround(2.7, 2.1, body, 0.7);
}

// The hedging ground: grass, a worn strip between the two camps and scattered dry patches.
std::string HedgingGroundSvg(const Json& bg, double w, double h, Point centre, Point player, Point enemy) {
    std::string body = Rect(-w / 2, -h / 2, w, h, bg.at("grass").get<std::string>(), 0, "none");
    for (int i = 0; i < 40; ++i) {
        const double x = -w / 2 + std::fmod(i * 7.31, w), y = -h / 2 + std::fmod(i * 4.17 + 1.3, h);
        body += Ellipse(x, y, 0.6 + std::fmod(i * 0.37, 1.4), 0.3 + std::fmod(i * 0.21, 0.6),
                        bg.at("dry").get<std::string>(), 0.45, "none");
    }
    const Point a{player.x - centre.x, player.y - centre.y}, b{enemy.x - centre.x, enemy.y - centre.y};
    body += "<line x1=\"" + Num(a.x) + "\" y1=\"" + Num(a.y) + "\" x2=\"" + Num(b.x) + "\" y2=\"" + Num(b.y) +
            "\" stroke=\"" + bg.at("road").get<std::string>() + "\" stroke-width=\"3.2\" stroke-linecap=\"round\"/>\n";
    return Svg(static_cast<int>(std::lround(w * 32)), static_cast<int>(std::lround(h * 32)),
               "<g transform=\"scale(1 -1)\">\n" + body + "</g>",
               Num(-w / 2) + " " + Num(-h / 2) + " " + Num(w) + " " + Num(h));
}

// ---- Units of the modes ----

// Attack slots of a building, `r` around its centre, on the side facing the player.
Json Slots(const Line& line, double r) {
    Json slots = Json::array();
    for (int i = -1; i <= 1; ++i) {
        const Point p = (-r) * line.toward + (0.45 * i * r) * line.across;
        slots.push_back(Object("Pos" + std::to_string(i + 1), Json::array({Transform({p.x, p.y, 0})}), Json::array()));
    }
    return slots;
}

// A wall or building of a base (or a camp): its picture on "Click_Collider" (the pointer's target for the
// player's orders), "Centre" at its foot, its attack slots under "Poss" and its HP bar's anchor "HUDFix".
Json BaseUnit(const std::string& name, const std::string& tag, Point at, const std::string& sprite, double footY,
              double barY, const Line& line, double slotRadius, double w, double h) {
    Json children = Json::array({
        Object("Click_Collider",
               Json::array({Transform({0, 0, 0}),
                            {{"type", "SpriteRenderer"}, {"sprite", sprite}, {"sortingOrder", 1}},
                            {{"type", "BoxCollider"},
                             {"isTrigger", true},
                             {"center", Vec({0, 0, 0})},
                             {"size", Vec({w, h, 0.1})}}}),
               Json::array()),
        Object("Centre", Json::array({Transform({0, footY, 0})}), Json::array()),
        Object("Poss", Json::array({Transform({0, 0, 0})}), Slots(line, slotRadius)),
        Object("HUDFix", Json::array({Transform({0, barY, 0})}), Json::array()),
    });
    Json o = Object(name, Json::array({Transform({at.x, at.y, 0})}), children);
    o["tag"] = tag;
    return o;
}

constexpr int kInvadeWalls = 5;
constexpr int kInvadeBuildings = 3;
constexpr double kWallLength = 1.15;
const std::string kInvadeGround = "10001";
constexpr double kGroundDepth = 20; // behind every unit (they stand at z = y / 10)

// The invade battlefield: the base's five walls across the way in and its three buildings behind the enemy's
// lines ("Build_Default", named as the sample's invade record names them), the holder "Build" of the record's
// decorative buildings, and the template "TeamPos" of the enemy groups' spawn points.
void MakeInvadeScene(Json objects, const Json& units) {
    const Line line = LineOf(objects);
    Json& screen = ObjectNamed(objects, "BattleScreen");
    // The invade set-up loads no ground: the scene's tiles carry the sample's background themselves.
    for (Json& tile : ChildOf(screen, "Map")["children"]) {
        const std::string n = tile.value("name", "");
        if (n.size() != 1) continue;
        for (Json& c : tile["components"])
            if (c.value("type", "") == "TextureBackedSprite")
                c["texture"] = "HotUpdate/Texture/BattleScreen/" + kInvadeGround + "/" + kInvadeGround + "_" + n;
    }
    // The player's taps: the camera's ray caster, and the ground it finds a tapped point on, below everything.
    for (Json& o : objects)
        if (o.value("name", "") == "Main Camera")
            o["components"].push_back(
                {{"type", "CameraRayCast"}, {"rayCamera", "@Main Camera"}, {"maskName", "Default"}});
    const Point field = PositionOf(ChildOf(screen, "Map"));
    screen["children"].push_back(
        Object("Ground",
               Json::array({Transform({field.x, field.y, kGroundDepth}),
                            {{"type", "BoxCollider"}, {"center", Vec({0, 0, 0})}, {"size", Vec({40, 24, 1})}}}),
               Json::array()));
    // The invade battle has no job skills: no skill buttons.
    ChildOf(ChildOf(ObjectNamed(objects, "Canvas"), "BattleUI"), "CountrySkill")["active"] = false;
    const double wallAngle = std::atan2(line.across.y, line.across.x) * 180 / kPi;
    WriteIfChanged("Resources/HotUpdate/BattleArt/Invade/Wall.svg", WallSvg(kWallLength, wallAngle));
    const std::string enemyMain = units.at("sides").at("enemy").at("main"),
                      enemyDark = units.at("sides").at("enemy").at("dark");
    WriteIfChanged("Resources/HotUpdate/BattleArt/Invade/Building.svg", BuildingSvg("#B8A68A", enemyMain, 1.0));
    WriteIfChanged("Resources/HotUpdate/BattleArt/Invade/Keep.svg", BuildingSvg("#A89A86", enemyDark, 1.3));

    Json base = Json::array();
    const Point wallLine = line.enemy + (-3.0) * line.toward;
    for (int w = 0; w < kInvadeWalls; ++w) {
        const Point at = wallLine + (1.25 * (w - (kInvadeWalls - 1) / 2.0)) * line.across;
        base.push_back(BaseUnit("Wall_" + std::to_string(w + 1), "Wall", at, "HotUpdate/BattleArt/Invade/Wall", -0.2,
                                0.45, line, 0.45, kWallLength, 0.5));
    }
    for (int b = 0; b < kInvadeBuildings; ++b) {
        const Point at = line.enemy + 1.3 * line.toward + (1.8 * (b - 1)) * line.across;
        base.push_back(BaseUnit("Build_" + std::to_string(b + 1), "Build", at, "HotUpdate/BattleArt/Invade/Building",
                                -0.3, 0.75, line, 0.7, 1.0, 1.0));
    }
    screen["children"].push_back(Object("Build_Default", Json::array({Transform({0, 0, 0})}), base));
    screen["children"].push_back(
        Object("Build", Json::array({Transform({line.enemy.x, line.enemy.y, 0})}), Json::array()));
    Json teamPos = Object("TeamPos", Json::array({Transform({0, 0, 0})}), Json::array());
    teamPos["active"] = false;
    screen["children"].push_back(teamPos);

    // The record's decorative buildings, by id.
    for (int id : {1, 2})
        WriteJson("Resources/HotUpdate/NewPrefabs/BattleSystem/InvadeBattleRes/Build/" + std::to_string(id) +
                      ".template.json",
                  SpriteTemplate(std::to_string(id), {"HotUpdate/BattleArt/Invade/Keep"}, -10, 0));
    WriteJson("Scenes/InvadeBattle.scene.json", {{"objects", objects}});
}

// The hedging battlefield: one ground picture over the whole field, and the two camps behind the armies.
void MakeHedgingScene(Json objects, const Json& units) {
    const Line line = LineOf(objects);
    Json& screen = ObjectNamed(objects, "BattleScreen");
    Json& map = ChildOf(screen, "Map");
    const Point centre = PositionOf(map);
    // The ground: one sprite where the four tiles lay (their common corner is the map's centre).
    double w = 0, h = 0;
    for (const Json& tile : map.at("children"))
        if (tile.value("name", "") == "0") {
            const Point p = PositionOf(tile);
            w = 4 * std::abs(p.x), h = 4 * std::abs(p.y);
        }
    if (w <= 0 || h <= 0) throw std::runtime_error("the battle scene's \"Map\" has no tile \"0\"");
    map["children"] = Json::array({Object("0",
                                          Json::array({Transform({0, 0, 0}),
                                                       {{"type", "SpriteRenderer"}, {"sortingOrder", -100}},
                                                       {{"type", "TextureBackedSprite"}, {"pixelsPerUnit", 32}}}),
                                          Json::array())});
    // Beside and behind each army, where the camera's view of the battle still takes them in.
    const Point playerCamp = line.player + (-0.9) * line.toward + (-2.4) * line.across,
                enemyCamp = line.enemy + 0.9 * line.toward + 2.4 * line.across;
    for (const Json& bg : units.at("backgrounds")) {
        const std::string id = bg.at("id");
        WriteIfChanged("Resources/HotUpdate/Texture/BattleScreen/HedgingImg/" + id + ".svg",
                       HedgingGroundSvg(bg, w, h, centre, playerCamp, enemyCamp));
        // The camps' pictures, which the mode looks up by background: id_1 the player's, id_2 the enemy's.
        for (auto [suffix, side] : {std::pair{"_1", "player"}, std::pair{"_2", "enemy"}}) {
            const Json& c = units.at("sides").at(side);
            const std::string art = "BattleArt/Hedging/Camp_" + id + suffix;
            WriteIfChanged("Resources/HotUpdate/" + art + ".svg", CampSvg(c.at("main"), c.at("dark")));
            WriteJson("Resources/HotUpdate/SpritePrefabs/" + id + suffix + ".template.json",
                      SpriteTemplate(id + suffix, {"HotUpdate/" + art}, 1, 0));
        }
    }
    Json camps = Json::array();
    for (auto [name, at, suffix] :
         {std::tuple{"PlayerBuild", playerCamp, "_1"}, std::tuple{"EnemyBuild", enemyCamp, "_2"}}) {
        Json camp = BaseUnit(name, "Build", at, "HotUpdate/BattleArt/Hedging/Camp_10000" + std::string(suffix), -0.35,
                             0.7, line, 0.8, 1.5, 1.0);
        // The picture is on the camp itself: the mode sets the background's camp sprite there.
        camp["components"].push_back({{"type", "SpriteRenderer"},
                                      {"sprite", "HotUpdate/BattleArt/Hedging/Camp_10000" + std::string(suffix)},
                                      {"sortingOrder", 1}});
        camp["children"].erase(camp["children"].begin());
        camps.push_back(camp);
    }
    screen["children"].push_back(Object("Build_Default", Json::array({Transform({0, 0, 0})}), camps));
    WriteJson("Scenes/HedgingBattle.scene.json", {{"objects", objects}});
}

// The hero story: its two display armies on the flanks of the two sides, three files each.
void MakeHeroStoryScene(Json objects) {
    const Line line = LineOf(objects);
    Json& screen = ObjectNamed(objects, "BattleScreen");
    Json story = Object("HeroStory", Json::array({Transform({0, 0, 0})}), Json::array());
    Json mine = Json::array(), theirs = Json::array();
    // On the flank of each army that the camera's view takes in, two files one behind the other.
    for (int i = 0; i < 2; ++i) {
        for (bool player : {true, false}) {
            const Point holder = player ? line.player : line.enemy;
            const double sign = player ? -1 : 1;
            const Point at = holder + (sign * 1.4 * i) * line.toward + (sign * 2.5) * line.across;
            const std::string name = (player ? "Mine" : "Theirs") + std::to_string(i);
            story["children"].push_back(Object(name, Json::array({Transform({at.x, at.y, at.y / 10})}), Json::array()));
            (player ? mine : theirs).push_back("@BattleScreen/HeroStory/" + name);
        }
    }
    story["components"].push_back({{"type", "HeroStoryBattleAnimation"},
                                   {"m_myposlist", mine},
                                   {"m_enemyposlist", theirs},
                                   {"myRoleIdArr", Json::array({220})},
                                   {"enemyRoleIdArr", Json::array({221})}});
    screen["children"].push_back(story);
    WriteJson("Scenes/HeroStoryBattle.scene.json", {{"objects", objects}});
}

// The wave battles: the battle scene with its camera on a rig. Before each wave the mode moves the camera, in
// its parent's coordinates, to where the wave is to be seen; the rig puts that point between the two armies,
// nearer the enemy's, while the camera's own following of the heroes works in world coordinates as before.
void MakeWaveScene(Json objects) {
    const Line line = LineOf(objects);
    const Point waveCameraLocal{11, 6.8};
    const Point seen = line.player + 0.75 * Point{line.enemy.x - line.player.x, line.enemy.y - line.player.y};
    const Point rig{seen.x - waveCameraLocal.x, seen.y - waveCameraLocal.y};
    for (Json& o : objects) {
        if (o.value("name", "") != "Main Camera") continue;
        Json camera = o;
        for (Json& c : camera["components"])
            if (c.value("type", "") == "Transform") {
                const Point at = PositionOf(o);
                c["localPosition"] = Vec({at.x - rig.x, at.y - rig.y, 0});
            }
        o = Object("CameraRig", Json::array({Transform({rig.x, rig.y, 0})}), Json::array({camera}));
        WriteJson("Scenes/WaveBattle.scene.json", {{"objects", objects}});
        return;
    }
    throw std::runtime_error("the battle scene has no \"Main Camera\"");
}

// The arrival effect of the hedging armies: a ring that opens twice.
void WritePresence(const Json& units) {
    std::vector<std::string> frames;
    const std::string light = units.at("sides").at("player").at("light");
    for (int f = 0; f < 6; ++f) {
        const double r = 0.25 + 0.1 * (f % 3);
        const std::string art = "BattleArt/Hedging/Presence_" + std::to_string(f);
        WriteIfChanged("Resources/HotUpdate/" + art + ".svg",
                       SvgAround(1.2, 0.8,
                                 "<ellipse cx=\"0\" cy=\"0\" rx=\"" + Num(r * 1.6) + "\" ry=\"" + Num(r) +
                                     "\" fill=\"none\" stroke=\"" + light + "\" stroke-width=\"0.06\" opacity=\"" +
                                     Num(1 - 0.25 * (f % 3)) + "\"/>\n"));
        frames.push_back("HotUpdate/" + art);
    }
    WriteJson("Resources/HotUpdate/NewEffect/Battle/BattleHedgingPresence.template.json",
              SpriteTemplate("BattleHedgingPresence", frames, -1, 12));
}

// The invade battle's selection sign under a selected hero, and the units' depth trigger.
void WriteInvadeUnitParts(const Json& units) {
    const std::string light = units.at("sides").at("player").at("light");
    WriteIfChanged("Resources/HotUpdate/BattleArt/Invade/SelectSign.svg",
                   SvgAround(0.9, 0.5,
                             "<ellipse cx=\"0\" cy=\"0\" rx=\"0.38\" ry=\"0.19\" fill=\"none\" stroke=\"" + light +
                                 "\" stroke-width=\"0.05\"/>\n"));
    WriteJson("Resources/HotUpdate/NewPrefabs/BattleSystem/UI/SelectSign.template.json",
              SpriteTemplate("SelectSign", {"HotUpdate/BattleArt/Invade/SelectSign"}, -1, 0));
    WriteJson("Resources/HotUpdate/NewPrefabs/BattleSystem/InvadeBattleRes/Tier2D_Trigger.template.json",
              {{"name", "Tier2D_Trigger"},
               {"components", Json::array({Transform({0, 0, 0}), {{"type", "BoxCollider2D"}, {"isTrigger", true}}})}});
}

// The bar under the top bar for a boss's or a camp's HP: a dark back, the fill and its label.
void WriteModeBar() {
    Json fill = Object("Fill",
                       Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {-4, -4}, {0, 0}),
                                    {{"type", "Image"},
                                     {"color", "#D63A2FFF"},
                                     {"imageType", "Filled"},
                                     {"fillMethod", "Horizontal"},
                                     {"fillOrigin", 0},
                                     {"fillAmount", 1},
                                     {"raycastTarget", false}}}),
                       Json::array());
    Json label =
        Object("Label",
               Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}), Text("", 16, "#FFFFFFFF", "MiddleCenter")}),
               Json::array());
    WriteJson("Resources/HotUpdate/BattleUI/ModeBar.template.json",
              Object("ModeBar",
                     Json::array({Rt({0.5, 1}, {0.5, 1}, {0.5, 1}, {460, 26}, {0, -44}), ImageOf("#0A0F14C8")}),
                     Json::array({fill, label})));
}

// The list of battle modes, on the login screen's canvas or the battle's: a panel with its title, the rows'
// holder with the row template (a button with the mode's name and type number), and the last battle's result.
void WriteModeList() {
    constexpr double kRowWidth = 300, kRowHeight = 44, kGap = 8, kRows = 8;
    const double width = 2 * kRowWidth + kGap + 40, height = kRows * (kRowHeight + kGap) + 110;
    Json row = Object("RowTemplate",
                      Json::array({Rt({0, 1}, {0, 1}, {0, 1}, {kRowWidth, kRowHeight}, {0, 0}),
                                   {{"type", "Image"}, {"color", "#1F3A4CFF"}, {"raycastTarget", true}},
                                   {{"type", "Button"}}}),
                      Json::array({Object("Name",
                                          Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {-28, 0}, {-10, 0}),
                                                       Text("", 20, "#FFFFFFFF", "MiddleLeft")}),
                                          Json::array()),
                                   Object("Type",
                                          Json::array({Rt({0, 0}, {1, 1}, {0.5, 0.5}, {-20, 0}, {0, 0}),
                                                       Text("", 14, "#A8CBFFFF", "MiddleRight")}),
                                          Json::array())}));
    row["active"] = false;
    Json panel =
        Object("ModeList",
               Json::array({Rt({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {width, height}, {0, 0}), ImageOf("#0A0F14E6")}),
               Json::array({
                   Object("Title",
                          Json::array({Rt({0, 1}, {1, 1}, {0.5, 1}, {0, 44}, {0, -8}),
                                       Text("", 26, "#FFFFFFFF", "MiddleCenter")}),
                          Json::array()),
                   Object("Rows",
                          Json::array({Rt({0, 1}, {0, 1}, {0, 1}, {2 * kRowWidth + kGap, kRows * (kRowHeight + kGap)},
                                          {20, -60})}),
                          Json::array({row})),
                   Object("Result",
                          Json::array({Rt({0, 0}, {1, 0}, {0.5, 0}, {-40, 36}, {0, 8}),
                                       Text("", 18, "#FFE070FF", "MiddleCenter")}),
                          Json::array()),
               }));
    WriteJson("Resources/HotUpdate/BattleUI/ModeList.template.json", panel);
}

} // namespace

void WriteModeArt(const Json& battleSceneObjects, const Json& units) {
    MakeInvadeScene(battleSceneObjects, units);
    MakeHedgingScene(battleSceneObjects, units);
    MakeHeroStoryScene(battleSceneObjects);
    MakeWaveScene(battleSceneObjects);
    WritePresence(units);
    WriteInvadeUnitParts(units);
    WriteModeBar();
    WriteModeList();
}

} // namespace art
