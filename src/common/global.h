#pragma once
// Global: time texts, separator lists, weighted random choice, the grey material and the common item
// template. Only static members; main thread.

#include "engine/handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace garrison {

class Graphic;
class Material;
class Template;

class Global {
public:
    Global() = default;

    // Loaded on first use and kept; loaded again while missing.
    static inline std::shared_ptr<Material> m_materialGray;
    static inline std::shared_ptr<Template> m_Item;

    // `str` without one trailing `spli`, split on `spli` (inner empty pieces kept); empty for an empty text or
    // a lone separator.
    static std::vector<std::string> TrimEnd(const std::string& str, char spli);
    // "mm:ss", capped at "59:59" from 3660 seconds on.
    static std::string GetMinuteTime(float time);
    // The two largest units: "1D1H", "1H2M", "2M", "1M1S".
    static std::string GetDateTime(int time);
    static std::string GetDateTime(int time, const std::string& dayStr, const std::string& hourStr,
                                   const std::string& minuteStr, const std::string& secondStr);
    // The integers between vertical bars; throws on a piece that is not a number.
    static std::vector<int32_t> GetList(const std::string& str);
    // One unit, or with `isMore` two: "45.5S", "2M", "1H5M", "3D2H".
    static std::string TimeFormat(float upgradeTime, bool isMore);
    // "hh:mm:ss"
    static std::string GetCommonTime(int time);
    // An index drawn with probability proportional to its weight; -1 when all weights are zero.
    static int WeightRandomPos(const std::vector<int32_t>& weights);
    static std::vector<int32_t> StrConvertInts(const std::string& str, char split);
    static std::vector<float> StrConvertFloats(const std::string& str, char split);

    static std::shared_ptr<Material> Gray_Mat();
    static std::shared_ptr<Template> CommonItem();
    // Greys the graphic out (true) or gives it back its default material (false); a missing graphic is skipped.
    static void Gray(Handle<Graphic> graphic, bool state);
};

} // namespace garrison
