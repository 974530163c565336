#pragma once
// ProfilerToolHelp: shortcuts from the game's spending events to the analytics hooks of the channel manager's
// ProfilerTool. The type and isQuickly arguments are not read; the value goes on as a double. Without a
// running channel manager (or before it made its tool) a shortcut logs an error and does nothing.
// Main thread only.

#include <cstdint>
#include <memory>

namespace garrison {

class ProfilerToolHelp {
public:
    // The single instance, made on first use.
    static std::shared_ptr<ProfilerToolHelp> Instance();

    void UpByDiamon(int32_t type, int32_t value);                   // PayDiamon("Pay", value)
    void UpByGold(int32_t type, int32_t value);                     // PayGold("Pay", value)
    void UpByFood(int32_t type, int32_t value);                     // PayFood("Pay", value)
    void UpByFoodOrGold(int32_t type, int32_t value, bool isGold);  // UpByGold when isGold, else UpByFood
    void BattleByFood(int32_t type, int32_t value, bool isQuickly); // PayFood("FairyFBQuick", value)

private:
    static std::shared_ptr<ProfilerToolHelp> mInstance;
};

} // namespace garrison
