// The configuration messages: the downloaded table files "PBData/<table>.pbd", one Protocol Buffers container each.
// The first byte picks the container. A file is either read or refused with a MessageError; a file that was read
// writes back to bytes that read as the same tables, so that writing once more gives the same bytes.

#include "fuzz_support.h"

#include "battle/core/game_data.h"
#include "engine/message_codec.h"
#include "engine/reflect.h"

#include <array>

using namespace garrison;

namespace {

template <class T>
const MessageType& ContainerType() {
    return MessageTypeOf(ClassType<T>());
}

constexpr std::array kContainers = {
    &ContainerType<PBSkill>,           &ContainerType<PBstory>,           &ContainerType<PBtowerPass>,
    &ContainerType<PBclearance>,       &ContainerType<PBInvadeSceneInfo>, &ContainerType<PBPlunderSceneInfo>,
    &ContainerType<PBAGCopySceneInfo>, &ContainerType<CityAndMarchData>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    if (size == 0) return 0;
    const MessageType& type = kContainers[data[0] % kContainers.size()]();
    Value tables;
    try {
        tables = DecodeMessage(type, fuzz::Text(data + 1, size - 1));
    } catch (const MessageError&) {
        return 0;
    }
    const std::string written = EncodeMessage(type, tables);
    std::string again;
    try {
        again = EncodeMessage(type, DecodeMessage(type, written));
    } catch (const MessageError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::Check(false, "written tables are refused when read back");
    }
    fuzz::Check(again == written, "written tables read back as other tables");
    return 0;
}
