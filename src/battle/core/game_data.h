#pragma once
// The game's configuration messages (namespace GameData): one Protocol Buffers container a table file
// "PBData/<table>.pbd", whose field 1 repeats the table's records. Every field is a property of the same name,
// a repeated one a get-only list that the constructor makes empty and readers fill in place; field numbers are
// declared with the reflection (game_data.cpp), and the engine's message codec reads and writes them, keeping
// fields a class does not declare in its extension store. Strings start empty, numbers 0, messages absent and
// lists empty; those are also the encoding's defaults.

#include "engine/message_codec.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

// One skill. All fields optional.
struct PBSkillProperty : ExtensibleMessage {
    int32_t Id = 0;
    int32_t Type = 0;
    float PassiveValue = 0;
    std::string Name;
    int32_t SelectAreaType = 0;
    float AreaValue = 0;
    int32_t TargetType = 0;
    int32_t HarmType = 0;
    float HarmValue = 0;
    float HarmDelay = 0;
    bool IsGroup = false;
    bool IsRandom = false;
    int32_t BeatCount = 0;
    float BeatInterval = 0;
    int32_t HarmRepeat = 0;
    float HarmInterval = 0;
    bool AddHP = false;
    float Range = 0;
    float EffectOffestRadius = 0;
    std::string Consumption;
    std::string Description;
    float AloneCD = 0;
    float PublicCD = 0;
    int32_t PublicCDType = 0;
    int32_t Lv = 0;
    int32_t Open = 0;
    int32_t Effects = 0;
    float EffectDuration = 0;
    int32_t SkillSound = 0;
    std::string Campid;
    std::string Bufficon;
    std::string BodyEffect;
    std::string BufType;
    std::string BufTargetType;
    float AtkBufValue = 0;
    float DefBufValue = 0;
    float HpBufValue = 0;
    float MaxHpBufValue = 0;
    float BuffDuration = 0;
    int32_t pos = 0;
};
using SkillRecord = std::shared_ptr<PBSkillProperty>;
using SkillList = std::shared_ptr<std::vector<SkillRecord>>;

struct PBSkill : ExtensibleMessage {
    std::vector<SkillRecord> PBSkillList;
};

// One hero-story stage; `id` required.
struct PBstoryProperty : ExtensibleMessage {
    int32_t id = 0;
    int32_t Generalid = 0;
    std::string image;
    int32_t chapterid = 0;
    std::string chapter;
    std::string describes;
    int32_t type = 0;
    int32_t difficulty = 0;
    std::string criteria;
    std::string enemy;
    std::string award;
    std::string Sweepingreward;
    std::string Chance;
    int32_t openid = 0;
    int32_t epilogueid = 0;
    int32_t areatype = 0;
};

struct PBstory : ExtensibleMessage {
    std::vector<std::shared_ptr<PBstoryProperty>> storyList;
};

// One tower-pass floor; `id` required.
struct PBtowerPassProperty : ExtensibleMessage {
    int32_t id = 0;
    std::string name;
    int32_t type = 0;
    std::string Levelcon;
    std::string Normal;
    std::string Hard;
    std::string Veryhard;
    int32_t Npoints = 0;
    int32_t Hpoints = 0;
    int32_t Vpoints = 0;
    int32_t Fpoints = 0;
    std::string item;
    int32_t boxid = 0;
    float Debuff = 0;
    std::string coordinates;
    float X = 0;
    float Y = 0;
    int32_t Nlimit = 0;
    int32_t Hlimit = 0;
    int32_t Vlimit = 0;
    int32_t limit = 0;
    int32_t areatype = 0;
    int32_t skillid = 0;
};

struct PBtowerPass : ExtensibleMessage {
    std::vector<std::shared_ptr<PBtowerPassProperty>> towerPassList;
};

// One clearance stage. All fields optional.
struct PBclearanceProperty : ExtensibleMessage {
    int32_t id = 0;
    std::string Hard;
    std::string Monster;
    std::string award;
    int32_t Fighting = 0;
    int32_t areatype = 0;
    int32_t CopyOpen = 0;
    std::string Open;
    std::string Bonustips;
    std::string TipsChance;
    std::string Tipsnumber;
    int32_t tapy = 0;
    std::string buffid;
    std::string buffwt;
    std::string buffcon;
};

struct PBclearance : ExtensibleMessage {
    std::vector<std::shared_ptr<PBclearanceProperty>> clearanceList;
};

// Three messages of one shape.
struct PosInfo : ExtensibleMessage {
    float x = 0;
    float y = 0;
    float z = 0;
};
struct PlunderPos : ExtensibleMessage {
    float x = 0;
    float y = 0;
    float z = 0;
};
struct AGCopyPos : ExtensibleMessage {
    float x = 0;
    float y = 0;
    float z = 0;
};

struct BuildingInfo : ExtensibleMessage {
    std::string buildObjName;
    float def = 0;
    float hp = 0;
};

// The layout of one invade map; `id` required. Each id list pairs with its position list by index.
struct PBInvadeSceneInfoProperty : ExtensibleMessage {
    int32_t id = 0;
    std::vector<int32_t> buildId;
    std::vector<std::shared_ptr<PosInfo>> buildPos;
    std::vector<int32_t> tdId;
    std::vector<std::shared_ptr<PosInfo>> tdPos;
    std::vector<int32_t> teamNumber;
    std::vector<std::shared_ptr<PosInfo>> teamPos;
    std::vector<std::shared_ptr<BuildingInfo>> buildingInfos;
};

struct PBInvadeSceneInfo : ExtensibleMessage {
    std::vector<std::shared_ptr<PBInvadeSceneInfoProperty>> list;
};

// One item of the plunder map. All fields optional.
struct PBPlunderSceneInfoProperty : ExtensibleMessage {
    int32_t id = 0;
    std::string icon;
    std::string iconbg;
    int32_t type = 0;
    int32_t father = 0;
    std::shared_ptr<PlunderPos> LocalPos;
    std::shared_ptr<PlunderPos> Pos;
    float distance = 0;
    int32_t depth = 0;
    int32_t depthbg = 0;
};

struct PBPlunderSceneInfo : ExtensibleMessage {
    std::vector<std::shared_ptr<PBPlunderSceneInfoProperty>> list;
};

struct MapLineLengthData : ExtensibleMessage {
    std::string linekey;
    float length = 0;
};

struct MarchlineSpritesData : ExtensibleMessage {
    std::string linekey;
    std::vector<std::string> lineSprites;
};

struct MarchLineLocalPointsData : ExtensibleMessage {
    std::string linekey;
    std::vector<std::shared_ptr<AGCopyPos>> lineLocalPoints;
};

// One city or march-line item of the army-group-copy map.
struct CityAndMarchData : ExtensibleMessage {
    int32_t mapid = 0;
    std::vector<std::string> iconslist;
    std::vector<std::shared_ptr<AGCopyPos>> iconlocalposlist;
    int32_t mapitemtype = 0;
    std::string linename;
    std::vector<float> distance;
    std::shared_ptr<AGCopyPos> localpos;
    std::shared_ptr<AGCopyPos> worldpos;
    std::string cityname;
};

// The army-group-copy map. All fields repeated.
struct PBAGCopySceneInfoProperty : ExtensibleMessage {
    std::vector<std::shared_ptr<MapLineLengthData>> lineLengthDataList;
    std::vector<std::shared_ptr<MarchlineSpritesData>> lineSpritesDataList;
    std::vector<std::shared_ptr<MarchLineLocalPointsData>> lineLocalPointsDataList;
    std::vector<std::shared_ptr<CityAndMarchData>> cityAndMarchDataList;
};

struct PBAGCopySceneInfo : ExtensibleMessage {
    std::vector<std::shared_ptr<PBAGCopySceneInfoProperty>> list;
};

// ---- Table files ----

// A table file that is missing, unreadable, too large or malformed; the text names the file.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Larger table files are refused before they are read.
constexpr std::uintmax_t kMaxTableFileBytes = 64u << 20;

// "PBData/<table>.pbd", the table's name inside the hot folder.
std::string TableFileName(std::string_view table);
// The table's file in the writable hot folder (HotDataContext::FileReadPath).
std::filesystem::path HotTablePath(std::string_view table);
// Reads one container message of `container` (a reflected GameData class) from `file`: the whole file, at most
// kMaxTableFileBytes; every error names `shownName`.
Value ReadTableFile(const TypeInfo& container, const std::filesystem::path& file, std::string_view shownName);

// The table of that name from the writable hot folder, as `T`: `ReadTable<PBSkill>("PBSkill")`.
template <class T>
std::shared_ptr<T> ReadTable(std::string_view table) {
    return FromValue<std::shared_ptr<T>>(ReadTableFile(ClassType<T>(), HotTablePath(table), TableFileName(table)));
}

} // namespace garrison
