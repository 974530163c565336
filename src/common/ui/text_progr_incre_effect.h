#pragma once
// TextProgrIncreEffect: a number text that counts towards a target value in whole steps, one step every
// `frameInterval` frames; an upward count takes at most 50 steps.

#include "engine/component.h"

#include <functional>
#include <string>

namespace garrison {

class TextProgrIncreEffect : public Behaviour {
public:
    std::function<void()> SetValueAction; // after every text update
    std::function<void()> finish;         // once when the target is reached, then cleared
    int frameInterval = 3;

    // Shows `total` at once; `finish` is not called.
    void FixValue(double total, const std::string& format);
    // Counts from the value shown now to `total`.
    void SetTotalValue(double total, const std::string& format);

    // The value with ',' between thousands and at most one decimal digit: 123456.78 gives "123,456.7".
    static std::string GetDhFormat(double curValue);
    // Applies a composite format with one placeholder ("{0}", "{0:N0}", "{0:F2}") to a value.
    static std::string FormatValue(const std::string& format, double value);

    double shownValue() const { return m_CurValue; }
    double stepValue() const { return m_AddValue; }

    void Update() override;
    void OnDestroy() override;

private:
    void SetValueScope(double cur, double total, const std::string& format);
    bool IsCountingFrame() const;
    void UpdateText();
    void Finish();

    std::string m_Format = "{0}";
    double addValue = 0;
    double m_AddValue = 0;
    double m_TotalScore = 0;
    double m_CurValue = 0;
    int m_ControlDire = 1;
};

} // namespace garrison
