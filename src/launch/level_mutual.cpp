#include "launch/level_mutual.h"

#include "common/language_mgr.h"
#include "common/transform_helper.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "launch/hot_show_box.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace garrison {

std::string FormatLocalized(const std::string& key, const std::string& a, const std::string& b) {
    std::string text = LanguageMgr::Get(key);
    try {
        return fmt::format(fmt::runtime(text), a, b);
    } catch (const fmt::format_error&) {
        return text;
    }
}

void AppVersionHandle::Ok() {
    if (auto run = callback) run();
}

void DownLimitHandle::Agree(bool agree) {
    if (auto run = callback) run(agree);
}

GARRISON_ENUM(ErrorCode, HotResAddressLose, DownloadFailed, FileNotExist)

GARRISON_REFLECT(AppVersionHandle) {
    r.Constructor<std::function<void()>>();
    r.Field("callback", &AppVersionHandle::callback);
    r.Method("Ok", &AppVersionHandle::Ok);
}

GARRISON_REFLECT(DownLimitHandle) {
    r.Constructor<std::function<void(bool)>>();
    r.Field("callback", &DownLimitHandle::callback);
    r.Method("Agree", &DownLimitHandle::Agree);
}

GARRISON_REFLECT(ILevelMutual) {
    r.Interface();
    r.Method("OnAppVersionUpdate", &ILevelMutual::OnAppVersionUpdate);
    r.Method("OnOutDownLimit", &ILevelMutual::OnOutDownLimit);
    r.Method("OnInitFileProgressUpdate", &ILevelMutual::OnInitFileProgressUpdate);
    r.Method("OnDownResProgress", &ILevelMutual::OnDownResProgress);
    r.Method("OnDecompressProgressUpdate", &ILevelMutual::OnDecompressProgressUpdate);
    r.Method("OnUpdateProgress", &ILevelMutual::OnUpdateProgress);
    r.Method("TipsBox", &ILevelMutual::TipsBox);
}

// ---- the start-up screen

bool LevelMutual::FindSlider() {
    if (searched_) return static_cast<bool>(slider);
    searched_ = true;
    Handle<SceneObject> canvas = SceneObject::Find(kCanvas);
    slider = TransformHelper::FindChild<Slider>(canvas, kSliderPath);
    if (!slider) {
        Log::Warning("the update progress has no slider: {}/{} is missing", kCanvas, kSliderPath);
        return false;
    }
    slider->sceneObject().SetActive(true);
    curInfo = TransformHelper::FindChild<Text>(slider->sceneObjectHandle(), kInfoChild);
    return true;
}

void LevelMutual::Show(float value, bool visible, const std::string& info) {
    if (!FindSlider()) return;
    slider->SetValue(value);
    slider->sceneObject().SetActive(visible);
    if (curInfo) curInfo->text = info;
}

void LevelMutual::OnUpdateProgress(int curCount, int totalCount) {
    float value = totalCount > 0 ? static_cast<float>(curCount) / static_cast<float>(totalCount) : 1.0f;
    Show(value, curCount != totalCount,
         FormatLocalized("txtUpdateInfoDes", std::to_string(curCount), std::to_string(totalCount)));
}

void LevelMutual::OnInitFileProgressUpdate(int curCount, int totalCount) {
    float value = totalCount > 0 ? static_cast<float>(curCount) / static_cast<float>(totalCount) : 1.0f;
    Show(value, curCount != totalCount,
         FormatLocalized("txtInitFileInfoDes", std::to_string(curCount), std::to_string(totalCount)));
}

void LevelMutual::OnDownResProgress(float progress) {
    Show(progress, progress != 1.0f, FormatLocalized("txtDownRes", fmt::format("{:.1f}", progress * 100.0f)));
}

void LevelMutual::OnDecompressProgressUpdate(int curCount, int totalCount, float beginSlider, float endSlider) {
    float begin = std::max(beginSlider, 0.0f), end = std::min(endSlider, 1.0f);
    float done = totalCount > 0 ? static_cast<float>(curCount) / static_cast<float>(totalCount) : 1.0f;
    float value = begin + done * (end - begin);
    Show(value, curCount != totalCount,
         FormatLocalized("txtDecompressFile", std::to_string(static_cast<int>(value * 100.0f))));
}

void LevelMutual::OnAppVersionUpdate(std::shared_ptr<AppVersionHandle> handle) {
    Log::Info("大版本更新");
    HotShowBox::Show(LanguageMgr::Get("warnTitle"), LanguageMgr::Get("txtBigVersionUpdate"), [handle] {
        if (handle) handle->Ok();
    });
}

void LevelMutual::OnOutDownLimit(float outSizeMb, std::shared_ptr<DownLimitHandle> handle) {
    if (!handle) return;
    if (Application::internetReachability() != NetworkReachability::ReachableViaCarrierDataNetwork) {
        handle->Agree(true);
        return;
    }
    Log::Info("超出下载流量");
    HotShowBox::Show(
        LanguageMgr::Get("warnTitle"), "", FormatLocalized("txtNotWiFiDown", fmt::format("{}", outSizeMb)),
        [handle] { handle->Agree(false); }, [handle] { handle->Agree(true); });
}

void LevelMutual::TipsBox(ErrorCode code, std::string msg) {
    switch (code) {
    case ErrorCode::HotResAddressLose:
    case ErrorCode::DownloadFailed:
        HotShowBox::Show(LanguageMgr::Get("warnTitle"), msg, [] { Application::Quit(Application::kStartUpFailed); });
        break;
    case ErrorCode::FileNotExist:
        break;
    }
}

GARRISON_REFLECT(LevelMutual) {
    r.Constructor<>();
    r.Field("slider", &LevelMutual::slider).stored = false;
    r.Field("curInfo", &LevelMutual::curInfo).stored = false;
    r.Method("OnAppVersionUpdate", &LevelMutual::OnAppVersionUpdate);
    r.Method("OnOutDownLimit", &LevelMutual::OnOutDownLimit);
    r.Method("OnInitFileProgressUpdate", &LevelMutual::OnInitFileProgressUpdate);
    r.Method("OnDownResProgress", &LevelMutual::OnDownResProgress);
    r.Method("OnDecompressProgressUpdate", &LevelMutual::OnDecompressProgressUpdate);
    r.Method("OnUpdateProgress", &LevelMutual::OnUpdateProgress);
    r.Method("TipsBox", &LevelMutual::TipsBox);
}

} // namespace garrison
