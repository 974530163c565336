#pragma once
// The battle content generator's shared pieces: the output (every file goes through WriteIfChanged, so the
// stale sweep knows it), the SVG and template helpers, and the parts that skill_art.cpp adds to the battle's
// templates and scene. Defined in battle_art.cpp unless said otherwise.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace art {

using Json = nlohmann::ordered_json;

void WriteIfChanged(const std::filesystem::path& relative, const std::string& bytes);
void WriteJson(const std::filesystem::path& relative, const Json& document);
std::string Num(double v);

std::string Svg(int w, int h, const std::string& body, const std::string& viewBox);
std::string Rect(double x, double y, double w, double h, const std::string& fill, double rx, const std::string& stroke);
std::string Circle(double x, double y, double r, const std::string& fill, const std::string& stroke, double opacity);
std::string Ellipse(double x, double y, double rx, double ry, const std::string& fill, double opacity,
                    const std::string& stroke);
std::string Star(double x, double y, double outer, double inner, int n, const std::string& fill, double turn);
// A template that shows one sprite or an endlessly repeated animation.
Json SpriteTemplate(const std::string& name, const std::vector<std::string>& frames, int sortingOrder, int fps);
Json Vec(std::initializer_list<double> v);
Json Transform(std::initializer_list<double> position);
Json Rt(std::initializer_list<double> anchorMin, std::initializer_list<double> anchorMax,
        std::initializer_list<double> pivot, std::initializer_list<double> size, std::initializer_list<double> position);
Json ImageOf(const std::string& colour);
Json Text(const std::string& text, int size, const std::string& colour, const std::string& alignment);
Json Object(const std::string& name, Json components, Json children);

struct Note {
    double freq, start, length, gain;
};
std::vector<float> Tones(double seconds, const std::vector<Note>& notes, bool square);
std::vector<float> Bang(double seconds, double cutoff, double decay, double thump, uint32_t seed);
double Midi(int note);
void WriteSound(const std::string& folder, const std::string& name, const std::vector<float>& samples, bool loop,
                double volume);

// ---- skill_art.cpp ----

// Everything the skill table names: effects (side variants, hits, summons, trap weapons), sounds, buff icons and
// body effects, the skill buttons' icons, the cursor and the popup effect.
void WriteSkillArt(const Json& skills, const Json& units);
// The energy part of a hero's HP bar: its component and the children it finds, for a bar `width` wide.
void AddEnergyBar(Json& components, Json& children, double width);
// The popup over a hero that names it when it releases a skill: a child of the hero's unit template.
Json SkillFreePopup();
// The battle interface's skill buttons, "BattleUI/CountrySkill", a child of the scene's "Canvas".
Json SkillButtons();
// The stand-alone test battle: the battle scene's objects with the skill test tool on the battlefield, and the
// unit templates its built-in input names.
void WriteTestBattle(const Json& battleSceneObjects);

// ---- mode_art.cpp ----

// What only some battle modes use: the invade, hedging, hero-story and wave scenes made from the battle scene's
// objects, the invade base and the hedging camps, the arrival effect, the selection sign, the units' depth
// trigger, the bar for a boss's or the camps' HP, and the list of battle modes.
void WriteModeArt(const Json& battleSceneObjects, const Json& units);

} // namespace art
