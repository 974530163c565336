// The stored field records of hot classes, as scenes and templates store them (a JSON tree of records). Every
// record of a basic kind either gives its value or is refused with std::invalid_argument or std::out_of_range; a
// number it gives is stored by FormatNumber as a text that reads back to the same number. Reconciling the records
// with a copy of themselves runs over the whole tree.

#include "fuzz_support.h"

#include "engine/json_mapping.h"
#include "scripthost/serialize_field_tool.h"

#include <cmath>
#include <stdexcept>

using namespace garrison;

namespace {

bool SameNumber(const Value& a, const Value& b) {
    if (a.GetKind() != b.GetKind()) return false;
    if (a.GetKind() == Kind::Float || a.GetKind() == Kind::Double) {
        const double x = a.AsDouble(), y = b.AsDouble();
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    return a == b;
}

void CheckRecord(const SerializeFieldInfo& record, int depth) {
    fuzz::Check(depth <= 2 * kMaxJsonDepth, "a record tree deeper than its JSON");
    Value value;
    try {
        value = SerializeFieldTool::ParseBasicUnit(record);
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    if (!value.IsNothing() && SerializeFieldTool::IsNumber(record.fieldType)) {
        SerializeFieldInfo stored = record;
        stored.value = SerializeFieldTool::FormatNumber(value);
        fuzz::Check(SameNumber(SerializeFieldTool::ParseBasicUnit(stored), value),
                    "a stored number reads back as another number");
    }
    for (const auto& member : record.list)
        if (member) CheckRecord(*member, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string json(fuzz::Text(data, size));
    SerializeFieldList records;
    try {
        records = FromJson<SerializeFieldList>(json);
    } catch (const JsonMappingError&) {
        return 0;
    }
    for (const auto& record : records)
        if (record) CheckRecord(*record, 0);

    SerializeFieldList old = FromJson<SerializeFieldList>(json);
    auto prototype = [](const std::string&, SerializeFieldInfo* parent) {
        auto made = std::make_shared<SerializeFieldInfo>();
        made->parent = parent;
        return made;
    };
    std::erase(records, nullptr);
    std::erase(old, nullptr);
    (void)SerializeFieldTool::Reconcile(records, old, prototype);
    return 0;
}
