/*
 * Reads the game's data tables from disk and describes their message types to reflection.
 * ReadTableFile checks a file's size, loads it whole and decodes it by the message type of the
 * given container, reporting unreadable files and undecodable content alike as TableError. The
 * registrations that make up the rest give every field its name and number. Most tables come as a
 * pair, a row type and a container whose only field is the list of rows, and repeated fields are
 * registered through GetOnly.
 */
#include "battle/core/game_data.h"

#include "common/resources/hot_data_context.h"
#include "engine/reflect.h"

#include <fstream>
#include <system_error>

namespace garrison {

std::string TableFileName(std::string_view table) {
    // The table name is used as given, without checks or case changes: "PBSkill" becomes
    // "PBData/PBSkill.pbd". The explicit std::string is needed because a string_view cannot be
    // joined to a literal with +.
    return "PBData/" + std::string(table) + ".pbd";
}

std::filesystem::path HotTablePath(std::string_view table) {
    // The two parts are joined as text before the path is built, so no separator is inserted
    // between them; the read path has to end with its own.
    return std::filesystem::path(HotDataContext::FileReadPath() + TableFileName(table));
}

// `shownName` only labels the errors and plays no part in finding or decoding the file;
// `container` alone decides which message type the bytes are read as.
Value ReadTableFile(const TypeInfo& container, const std::filesystem::path& file, std::string_view shownName) {
    const std::string name(shownName);
    std::error_code error;
    // The overload with an error code does not throw a filesystem_error, so a missing file can be
    // reported as a TableError with the table's name in front.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) throw TableError(name + ": cannot read " + file.string() + ": " + error.message());
    // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly kMaxTableFileBytes is still accepted.
    if (size > kMaxTableFileBytes)
        throw TableError(name + ": " + std::to_string(size) + " bytes, more than a table file may hold (" +
                         std::to_string(kMaxTableFileBytes) + ")");
    // Binary mode keeps platforms that translate line endings from changing the bytes, which would
    // make the count disagree with the measured size.
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    // read fails when the file has become shorter than the measured size, and peek finds a further
    // byte when it has grown; either way a partial table is refused. The order matters, since peek
    // must look just past the bytes read. An empty file passes, with zero bytes read and the end
    // reached at once, and goes to the decoder as an empty string.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.peek() != EOF)
        throw TableError(name + ": cannot read " + file.string() + " whole");
    // Only MessageError is translated, its text kept behind the table's name. Anything else, such
    // as a failed allocation, passes through to the caller unchanged.
    try {
        return DecodeMessage(MessageTypeOf(container), bytes);
    } catch (const MessageError& e) {
        throw TableError(name + ": " + e.what());
    }
}

// ---- Reflection: every field a property, with its field number ----

namespace {

// A repeated field is a get-only list: readers fill the list the constructor made, and nobody replaces it.
FieldInfo& GetOnly(FieldInfo& field) {
    // The flag tells readers that look at it, and the cleared setter leaves nothing to call for
    // those that don't. The getter stays, since filling the list in place depends on it. Returning
    // the same entry lets the call wrap a whole `r.Property(...).Number(n)` chain.
    field.readOnly = true;
    field.setter = nullptr;
    return field;
}

} // namespace

// The numbers run from 1 to 40 without a gap, so a new field continues at 41. A field's number is
// its identity in the table data: renumbering one, or reusing a number, would make existing files
// load into the wrong fields. The order of the lines here carries no such meaning.
GARRISON_REFLECT_NAMED(PBSkillProperty, "GameData::PBSkillProperty") {
    using M = PBSkillProperty;
    r.Base<ExtensibleMessage>();
    // The constructor without arguments lets reflection create an empty message, lists included,
    // before its fields are filled.
    r.Constructor<>();
    // Registered names are strings of their own and case matters: this key is "Id", while the
    // story, tower and clearance rows use "id".
    r.Property("Id", &M::Id).Number(1);
    r.Property("Type", &M::Type).Number(2);
    r.Property("PassiveValue", &M::PassiveValue).Number(3);
    r.Property("Name", &M::Name).Number(4);
    r.Property("SelectAreaType", &M::SelectAreaType).Number(5);
    r.Property("AreaValue", &M::AreaValue).Number(6);
    r.Property("TargetType", &M::TargetType).Number(7);
    r.Property("HarmType", &M::HarmType).Number(8);
    r.Property("HarmValue", &M::HarmValue).Number(9);
    r.Property("HarmDelay", &M::HarmDelay).Number(10);
    r.Property("IsGroup", &M::IsGroup).Number(11);
    r.Property("IsRandom", &M::IsRandom).Number(12);
    r.Property("BeatCount", &M::BeatCount).Number(13);
    r.Property("BeatInterval", &M::BeatInterval).Number(14);
    r.Property("HarmRepeat", &M::HarmRepeat).Number(15);
    r.Property("HarmInterval", &M::HarmInterval).Number(16);
    r.Property("AddHP", &M::AddHP).Number(17);
    r.Property("Range", &M::Range).Number(18);
    r.Property("EffectOffestRadius", &M::EffectOffestRadius).Number(19);
    r.Property("Consumption", &M::Consumption).Number(20);
    r.Property("Description", &M::Description).Number(21);
    r.Property("AloneCD", &M::AloneCD).Number(22);
    r.Property("PublicCD", &M::PublicCD).Number(23);
    r.Property("PublicCDType", &M::PublicCDType).Number(24);
    r.Property("Lv", &M::Lv).Number(25);
    r.Property("Open", &M::Open).Number(26);
    r.Property("Effects", &M::Effects).Number(27);
    r.Property("EffectDuration", &M::EffectDuration).Number(28);
    r.Property("SkillSound", &M::SkillSound).Number(29);
    r.Property("Campid", &M::Campid).Number(30);
    r.Property("Bufficon", &M::Bufficon).Number(31);
    r.Property("BodyEffect", &M::BodyEffect).Number(32);
    r.Property("BufType", &M::BufType).Number(33);
    r.Property("BufTargetType", &M::BufTargetType).Number(34);
    r.Property("AtkBufValue", &M::AtkBufValue).Number(35);
    r.Property("DefBufValue", &M::DefBufValue).Number(36);
    r.Property("HpBufValue", &M::HpBufValue).Number(37);
    r.Property("MaxHpBufValue", &M::MaxHpBufValue).Number(38);
    r.Property("BuffDuration", &M::BuffDuration).Number(39);
    r.Property("pos", &M::pos).Number(40);
}

GARRISON_REFLECT_NAMED(PBSkill, "GameData::PBSkill") {
    using M = PBSkill;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    // The container shape used for the other tables too: one get-only list under number 1. The
    // list's name differs from table to table (PBSkillList, storyList, towerPassList,
    // clearanceList, or plain list), so generic code cannot count on one name.
    GetOnly(r.Property("PBSkillList", &M::PBSkillList).Number(1));
}

GARRISON_REFLECT_NAMED(PBstoryProperty, "GameData::PBstoryProperty") {
    using M = PBstoryProperty;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    // Marked as required, as in PBtowerPassProperty and PBInvadeSceneInfoProperty; the ids of the
    // other rows carry no such mark. Table data for these three types therefore has to supply an
    // id in each row.
    r.Property("id", &M::id).Number(1, message::kRequired);
    r.Property("Generalid", &M::Generalid).Number(2);
    r.Property("image", &M::image).Number(3);
    r.Property("chapterid", &M::chapterid).Number(4);
    r.Property("chapter", &M::chapter).Number(5);
    r.Property("describes", &M::describes).Number(6);
    r.Property("type", &M::type).Number(7);
    r.Property("difficulty", &M::difficulty).Number(8);
    r.Property("criteria", &M::criteria).Number(9);
    r.Property("enemy", &M::enemy).Number(10);
    r.Property("award", &M::award).Number(11);
    r.Property("Sweepingreward", &M::Sweepingreward).Number(12);
    r.Property("Chance", &M::Chance).Number(13);
    r.Property("openid", &M::openid).Number(14);
    r.Property("epilogueid", &M::epilogueid).Number(15);
    r.Property("areatype", &M::areatype).Number(16);
}

GARRISON_REFLECT_NAMED(PBstory, "GameData::PBstory") {
    using M = PBstory;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    GetOnly(r.Property("storyList", &M::storyList).Number(1));
}

GARRISON_REFLECT_NAMED(PBtowerPassProperty, "GameData::PBtowerPassProperty") {
    using M = PBtowerPassProperty;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    // Required, like the story row's id. The remaining fields, 2 to 23, are optional and settable.
    r.Property("id", &M::id).Number(1, message::kRequired);
    r.Property("name", &M::name).Number(2);
    r.Property("type", &M::type).Number(3);
    r.Property("Levelcon", &M::Levelcon).Number(4);
    r.Property("Normal", &M::Normal).Number(5);
    r.Property("Hard", &M::Hard).Number(6);
    r.Property("Veryhard", &M::Veryhard).Number(7);
    r.Property("Npoints", &M::Npoints).Number(8);
    r.Property("Hpoints", &M::Hpoints).Number(9);
    r.Property("Vpoints", &M::Vpoints).Number(10);
    r.Property("Fpoints", &M::Fpoints).Number(11);
    r.Property("item", &M::item).Number(12);
    r.Property("boxid", &M::boxid).Number(13);
    r.Property("Debuff", &M::Debuff).Number(14);
    r.Property("coordinates", &M::coordinates).Number(15);
    // Upper-case "X" and "Y" here, but lower-case "x" and "y" in the position messages below; a
    // lookup by name has to match the right one.
    r.Property("X", &M::X).Number(16);
    r.Property("Y", &M::Y).Number(17);
    r.Property("Nlimit", &M::Nlimit).Number(18);
    r.Property("Hlimit", &M::Hlimit).Number(19);
    r.Property("Vlimit", &M::Vlimit).Number(20);
    r.Property("limit", &M::limit).Number(21);
    r.Property("areatype", &M::areatype).Number(22);
    r.Property("skillid", &M::skillid).Number(23);
}

GARRISON_REFLECT_NAMED(PBtowerPass, "GameData::PBtowerPass") {
    using M = PBtowerPass;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    GetOnly(r.Property("towerPassList", &M::towerPassList).Number(1));
}

GARRISON_REFLECT_NAMED(PBclearanceProperty, "GameData::PBclearanceProperty") {
    using M = PBclearanceProperty;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    // Unlike the story and tower rows, this id is not marked as required.
    r.Property("id", &M::id).Number(1);
    r.Property("Hard", &M::Hard).Number(2);
    r.Property("Monster", &M::Monster).Number(3);
    r.Property("award", &M::award).Number(4);
    r.Property("Fighting", &M::Fighting).Number(5);
    r.Property("areatype", &M::areatype).Number(6);
    r.Property("CopyOpen", &M::CopyOpen).Number(7);
    r.Property("Open", &M::Open).Number(8);
    r.Property("Bonustips", &M::Bonustips).Number(9);
    r.Property("TipsChance", &M::TipsChance).Number(10);
    r.Property("Tipsnumber", &M::Tipsnumber).Number(11);
    // The key is spelled "tapy", not "type", so a lookup for "type" that works on the story and
    // tower rows finds nothing here.
    r.Property("tapy", &M::tapy).Number(12);
    r.Property("buffid", &M::buffid).Number(13);
    r.Property("buffwt", &M::buffwt).Number(14);
    r.Property("buffcon", &M::buffcon).Number(15);
}

GARRISON_REFLECT_NAMED(PBclearance, "GameData::PBclearance") {
    using M = PBclearance;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    GetOnly(r.Property("clearanceList", &M::clearanceList).Number(1));
}

// PosInfo, PlunderPos and AGCopyPos have the same layout, x, y and z under 1 to 3, but are
// registered as separate types. A change to one does not reach the others, and a field declared
// with one type does not accept another.
GARRISON_REFLECT_NAMED(PosInfo, "GameData::PosInfo") {
    using M = PosInfo;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    r.Property("x", &M::x).Number(1);
    r.Property("y", &M::y).Number(2);
    r.Property("z", &M::z).Number(3);
}

GARRISON_REFLECT_NAMED(PlunderPos, "GameData::PlunderPos") {
    using M = PlunderPos;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    r.Property("x", &M::x).Number(1);
    r.Property("y", &M::y).Number(2);
    r.Property("z", &M::z).Number(3);
}

GARRISON_REFLECT_NAMED(AGCopyPos, "GameData::AGCopyPos") {
    using M = AGCopyPos;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    r.Property("x", &M::x).Number(1);
    r.Property("y", &M::y).Number(2);
    r.Property("z", &M::z).Number(3);
}

GARRISON_REFLECT_NAMED(BuildingInfo, "GameData::BuildingInfo") {
    using M = BuildingInfo;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    r.Property("buildObjName", &M::buildObjName).Number(1);
    r.Property("def", &M::def).Number(2);
    r.Property("hp", &M::hp).Number(3);
}

GARRISON_REFLECT_NAMED(PBInvadeSceneInfoProperty, "GameData::PBInvadeSceneInfoProperty") {
    using M = PBInvadeSceneInfoProperty;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    // The only single value of this row and the only one with a setter; the seven fields after it
    // are lists, which are filled in place.
    r.Property("id", &M::id).Number(1, message::kRequired);
    GetOnly(r.Property("buildId", &M::buildId).Number(2));
    GetOnly(r.Property("buildPos", &M::buildPos).Number(3));
    GetOnly(r.Property("tdId", &M::tdId).Number(4));
    GetOnly(r.Property("tdPos", &M::tdPos).Number(5));
    GetOnly(r.Property("teamNumber", &M::teamNumber).Number(6));
    GetOnly(r.Property("teamPos", &M::teamPos).Number(7));
    GetOnly(r.Property("buildingInfos", &M::buildingInfos).Number(8));
}

GARRISON_REFLECT_NAMED(PBInvadeSceneInfo, "GameData::PBInvadeSceneInfo") {
    using M = PBInvadeSceneInfo;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    GetOnly(r.Property("list", &M::list).Number(1));
}

GARRISON_REFLECT_NAMED(PBPlunderSceneInfoProperty, "GameData::PBPlunderSceneInfoProperty") {
    using M = PBPlunderSceneInfoProperty;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    // This row has no lists, so its ten fields are all registered with setters and none goes
    // through GetOnly.
    r.Property("id", &M::id).Number(1);
    r.Property("icon", &M::icon).Number(2);
    r.Property("iconbg", &M::iconbg).Number(3);
    r.Property("type", &M::type).Number(4);
    r.Property("father", &M::father).Number(5);
    r.Property("LocalPos", &M::LocalPos).Number(6);
    r.Property("Pos", &M::Pos).Number(7);
    r.Property("distance", &M::distance).Number(8);
    r.Property("depth", &M::depth).Number(9);
    r.Property("depthbg", &M::depthbg).Number(10);
}

GARRISON_REFLECT_NAMED(PBPlunderSceneInfo, "GameData::PBPlunderSceneInfo") {
    using M = PBPlunderSceneInfo;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    GetOnly(r.Property("list", &M::list).Number(1));
}

// The three line messages share one pattern: linekey under number 1 and the data for that line
// under number 2. Here that data is a single settable value, while the next two carry get-only
// lists.
GARRISON_REFLECT_NAMED(MapLineLengthData, "GameData::MapLineLengthData") {
    using M = MapLineLengthData;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    r.Property("linekey", &M::linekey).Number(1);
    r.Property("length", &M::length).Number(2);
}

GARRISON_REFLECT_NAMED(MarchlineSpritesData, "GameData::MarchlineSpritesData") {
    using M = MarchlineSpritesData;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    r.Property("linekey", &M::linekey).Number(1);
    GetOnly(r.Property("lineSprites", &M::lineSprites).Number(2));
}

GARRISON_REFLECT_NAMED(MarchLineLocalPointsData, "GameData::MarchLineLocalPointsData") {
    using M = MarchLineLocalPointsData;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    r.Property("linekey", &M::linekey).Number(1);
    GetOnly(r.Property("lineLocalPoints", &M::lineLocalPoints).Number(2));
}

GARRISON_REFLECT_NAMED(CityAndMarchData, "GameData::CityAndMarchData") {
    using M = CityAndMarchData;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    r.Property("mapid", &M::mapid).Number(1);
    // Lists and single values are mixed in this message: 2, 3 and 6 are get-only, the rest can be
    // set. A new repeated field needs the GetOnly wrapper too, or reflection could replace its
    // list.
    GetOnly(r.Property("iconslist", &M::iconslist).Number(2));
    GetOnly(r.Property("iconlocalposlist", &M::iconlocalposlist).Number(3));
    r.Property("mapitemtype", &M::mapitemtype).Number(4);
    r.Property("linename", &M::linename).Number(5);
    GetOnly(r.Property("distance", &M::distance).Number(6));
    r.Property("localpos", &M::localpos).Number(7);
    r.Property("worldpos", &M::worldpos).Number(8);
    r.Property("cityname", &M::cityname).Number(9);
}

GARRISON_REFLECT_NAMED(PBAGCopySceneInfoProperty, "GameData::PBAGCopySceneInfoProperty") {
    using M = PBAGCopySceneInfoProperty;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    // This row consists of four lists and has no id or other single value, so rows can be told
    // apart only by their place in the container or by what their lists hold.
    GetOnly(r.Property("lineLengthDataList", &M::lineLengthDataList).Number(1));
    GetOnly(r.Property("lineSpritesDataList", &M::lineSpritesDataList).Number(2));
    GetOnly(r.Property("lineLocalPointsDataList", &M::lineLocalPointsDataList).Number(3));
    GetOnly(r.Property("cityAndMarchDataList", &M::cityAndMarchDataList).Number(4));
}

GARRISON_REFLECT_NAMED(PBAGCopySceneInfo, "GameData::PBAGCopySceneInfo") {
    using M = PBAGCopySceneInfo;
    r.Base<ExtensibleMessage>();
    r.Constructor<>();
    GetOnly(r.Property("list", &M::list).Number(1));
}

} // namespace garrison
