/*
 * Passes the game's spending shortcuts on to the virtual hooks of whichever tool the channel
 * manager holds at that moment, so a channel's own tool receives them too. Tool looks the target
 * up anew on every call and nothing about it is kept here. The reflection block at the end
 * registers the instance and the shortcuts by name.
 */
#include "platform/profiler_tool_help.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "platform/channel_manager.h"
#include "platform/profiler_tool.h"

namespace garrison {

std::shared_ptr<ProfilerToolHelp> ProfilerToolHelp::mInstance;

namespace {

// The pointer is borrowed from the manager's profilerTool: use it within the call and do not store
// it. The operation name serves only the error line.
ProfilerTools::ProfilerTool* Tool(const char* operation) {
    Handle<ChannelManager> manager = ChannelManager::Instance();
    if (manager && manager->profilerTool) return manager->profilerTool.get();
    Log::Error("ProfilerToolHelp.{}: the channel manager has no analytics tool", operation);
    return nullptr;
}

} // namespace

std::shared_ptr<ProfilerToolHelp> ProfilerToolHelp::Instance() {
    if (!mInstance) mInstance = std::make_shared<ProfilerToolHelp>();
    return mInstance;
}

void ProfilerToolHelp::UpByDiamon(int32_t, int32_t value) {
    if (auto* tool = Tool("UpByDiamon")) tool->PayDiamon("Pay", value);
}

void ProfilerToolHelp::UpByGold(int32_t, int32_t value) {
    if (auto* tool = Tool("UpByGold")) tool->PayGold("Pay", value);
}

void ProfilerToolHelp::UpByFood(int32_t, int32_t value) {
    if (auto* tool = Tool("UpByFood")) tool->PayFood("Pay", value);
}

void ProfilerToolHelp::UpByFoodOrGold(int32_t type, int32_t value, bool isGold) {
    // Both branches go through the public shortcuts, so an error line names UpByGold or UpByFood,
    // not this method.
    if (isGold)
        UpByGold(type, value);
    else
        UpByFood(type, value);
}

void ProfilerToolHelp::BattleByFood(int32_t, int32_t value, bool) {
    if (auto* tool = Tool("BattleByFood")) tool->PayFood("FairyFBQuick", value);
}

GARRISON_REFLECT(ProfilerToolHelp) {
    r.StaticProperty("Instance", [] { return ProfilerToolHelp::Instance(); });
    r.Method("UpByDiamon", &ProfilerToolHelp::UpByDiamon);
    r.Method("UpByGold", &ProfilerToolHelp::UpByGold);
    r.Method("UpByFood", &ProfilerToolHelp::UpByFood);
    r.Method("UpByFoodOrGold", &ProfilerToolHelp::UpByFoodOrGold);
    r.Method("BattleByFood", &ProfilerToolHelp::BattleByFood);
}

} // namespace garrison
