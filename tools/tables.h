#pragma once
// The configuration tables: JSON sources encoded into the hot folder's table files.
//
//     TABLES/NAME.json   →   hot folder PBData/NAME.pbd
//
// Each source is the container message GameData.NAME as JSON (one member a field, by name, as the .proto that
// `garrison-tool proto` writes gives them), mapped through reflection and written by the message codec. A source
// that names no message, has a member the message lacks, or a value that does not fit is refused, naming the
// file and the key.

#include "pack.h"

namespace garrison::tool {

// Encodes every TABLES/*.json of `job.tables` into `job.hotTables`; bad sources go to `job.contentErrors`.
void EncodeTables(PackJob& job);

} // namespace garrison::tool
