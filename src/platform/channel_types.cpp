#include "platform/channel_types.h"

#include "engine/reflect.h"

namespace garrison {

GARRISON_ENUM(ChannelSystem::ChannelType, AndroidAndCrackIphone, AppStore)
GARRISON_ENUM(ChannelSystem::ChannelCode, MyCompany, AggregatorAndroid, AggregatorIPhone, QV, QVIOS, YueNan)

} // namespace garrison
