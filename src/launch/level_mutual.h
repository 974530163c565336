#pragma once
// The user-interface side of the version check: what LevelVersion tells the player while it copies, downloads
// and unpacks, and the boxes it asks through. ILevelMutual is the interface; LevelMutual is the start-up
// screen's implementation, drawing on the "HotUpdataSlider" of the login scene and on HotShowBox.

#include "engine/handle.h"

#include <functional>
#include <memory>
#include <string>

namespace garrison {

class Slider;
class Text;

enum class ErrorCode { HotResAddressLose = 0, DownloadFailed = 1, FileNotExist = 2 };

// The answer to "the server wants another application version": Ok quits.
class AppVersionHandle {
public:
    explicit AppVersionHandle(std::function<void()> callback) : callback(std::move(callback)) {}
    void Ok();
    std::function<void()> callback;
};

// The answer to "this download is large and the network is carrier data": Agree(true) goes on.
class DownLimitHandle {
public:
    explicit DownLimitHandle(std::function<void(bool)> callback) : callback(std::move(callback)) {}
    void Agree(bool agree);
    std::function<void(bool)> callback;
};

class ILevelMutual {
public:
    virtual ~ILevelMutual() = default;
    virtual void OnAppVersionUpdate(std::shared_ptr<AppVersionHandle> handle) = 0;
    virtual void OnOutDownLimit(float outSizeMb, std::shared_ptr<DownLimitHandle> handle) = 0;
    // First-run copy of the shipped files.
    virtual void OnInitFileProgressUpdate(int curCount, int totalCount) = 0;
    // Whole-package archive download, 0..1.
    virtual void OnDownResProgress(float progress) = 0;
    // Archive unpacking, cur / total mapped onto [beginSlider, endSlider].
    virtual void OnDecompressProgressUpdate(int curCount, int totalCount, float beginSlider, float endSlider) = 0;
    // Single-file downloads.
    virtual void OnUpdateProgress(int curCount, int totalCount) = 0;
    virtual void TipsBox(ErrorCode code, std::string msg) = 0;
};

// Progress on the login scene's slider "Canvas" → "UICamera/OpetainCanvas/HotUpdataSlider" (its child "curInfo"
// holds the info text), errors and questions in message boxes. The slider is looked up on first use; without
// it the progress is only logged.
class LevelMutual : public ILevelMutual {
public:
    static constexpr const char* kCanvas = "Canvas";
    static constexpr const char* kSliderPath = "UICamera/OpetainCanvas/HotUpdataSlider";
    static constexpr const char* kInfoChild = "curInfo";

    void OnAppVersionUpdate(std::shared_ptr<AppVersionHandle> handle) override;
    void OnOutDownLimit(float outSizeMb, std::shared_ptr<DownLimitHandle> handle) override;
    void OnInitFileProgressUpdate(int curCount, int totalCount) override;
    void OnDownResProgress(float progress) override;
    void OnDecompressProgressUpdate(int curCount, int totalCount, float beginSlider, float endSlider) override;
    void OnUpdateProgress(int curCount, int totalCount) override;
    // HotResAddressLose and DownloadFailed: a box whose closing quits, since start-up cannot go on after
    // either; FileNotExist shows nothing.
    void TipsBox(ErrorCode code, std::string msg) override;

    Handle<Slider> slider;
    Handle<Text> curInfo;

private:
    // Finds the slider and its text the first time; false when the scene has no slider.
    bool FindSlider();
    void Show(float value, bool visible, const std::string& info);
    bool searched_ = false;
};

// "{0}" and "{1}" of a localized text filled in; a text that is not a valid format comes back as it is.
std::string FormatLocalized(const std::string& key, const std::string& a, const std::string& b = "");

} // namespace garrison
