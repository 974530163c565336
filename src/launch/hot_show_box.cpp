/*
 * Shows a message box built from a template and runs the caller's callback when a button is
 * pressed. Both Show overloads follow one path: Load instantiates the template and finds its
 * parts, Fill sets the texts, Wire attaches the callbacks and QueueAnswer arranges an automatic
 * answer. That last step matters only in a headless run, where a hook in the input phase presses a
 * button through the same listener a click would use. Boxes are held by Handle and tested before
 * use, since a callback may destroy them.
 */
#include "launch/hot_show_box.h"

#include "common/language_mgr.h"
#include "engine/content/template.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/resources.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "scripthost/script_host_manager.h"

#include <array>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

namespace garrison {

namespace {

// The box must come up whatever the game assembly makes of the notification: a start-up failure that cannot
// be shown leaves the user before a silent screen.
void TellSortOrder() {
    auto steps = std::array{
        InvokeStack{.Name = "Instance", .invokeType = InvokeType::Property},
        InvokeStack{.Name = "SendNotification",
                    .param = Params({Value::Text(HotShowBox::kSortOrderNotification)}),
                    .paramFullName = TypeNames({"System.String"})},
    };
    // A std::exception from the call is logged and goes no further, so Load carries on to build
    // the box.
    try {
        ScriptHostManager::Invoke(std::string_view("AppFacade"), steps);
    } catch (const std::exception& e) {
        Log::Error("message box: the notification {} failed: {}", HotShowBox::kSortOrderNotification, e.what());
    }
}

// A missing part is logged and comes back as an empty handle. Callers test for that, so a template
// without, say, a title still shows its message.
template <class T>
Handle<T> Part(SceneObject& box, std::string_view path, std::string_view kind) {
    Transform* found = box.transform().Find(path);
    Handle<T> part = found ? found->sceneObject().GetComponent<T>() : Handle<T>();
    if (!part) Log::Error("message box: the template {} has no {} at \"{}\"", HotShowBox::kTemplate, kind, path);
    return part;
}

void SetText(const Handle<Text>& text, const std::string& value) {
    if (text) text->text = value;
}

struct PendingAnswer {
    Handle<HotShowBox> box;
    uint64_t shownBefore; // the input phase that follows the showing
};

// Input phases run since the first box of a headless run; counted here rather than read from the frame count,
// which stands still in the very first frame of a process.
uint64_t inputPhases = 0;

// Allocated once and never freed, so the list remains usable while other statics are destroyed at
// exit.
std::vector<PendingAnswer>& PendingAnswers() {
    static auto* pending = new std::vector<PendingAnswer>();
    return *pending;
}

} // namespace

// Returns an empty handle when the template or its HotShowBox component is missing; in the second
// case the instance is destroyed again so that no dead box stays on screen. Without an object
// named "Canvas" the box is created with no parent.
Handle<HotShowBox> HotShowBox::Load() {
    TellSortOrder();
    std::shared_ptr<Template> original = Resources::Load<Template>(kTemplate);
    if (!original) {
        Log::Error("message box: the template {} is missing", kTemplate);
        return {};
    }
    Handle<SceneObject> canvas = SceneObject::Find("Canvas");
    Handle<SceneObject> object = Instantiate(*original, canvas ? &canvas->transform() : nullptr);
    Handle<HotShowBox> box = object->GetComponent<HotShowBox>();
    if (!box) {
        Log::Error("message box: the template {} has no HotShowBox", kTemplate);
        Destroy(object.Get());
        return {};
    }
    box->txtTitle = Part<Text>(*object, "BG/Title", "text");
    box->txtContent = Part<Text>(*object, "BG/Content", "text");
    box->btnOk = Part<Button>(*object, "BG/Btn_OK", "button");
    box->btnClose = Part<Button>(*object, "BG/Btn_Close", "button");
    return box;
}

Handle<SceneObject> HotShowBox::Show(const std::string& title, const std::string& message,
                                     std::function<void()> closeCallback) {
    Handle<HotShowBox> box = Load();
    if (!box) {
        // With no box to show, the log is the only place left for the text.
        Log::Error("message box: {}: {}", title, message);
        return {};
    }
    box->Fill(title, message);
    // Hiding OK also steers Answer, which takes the close button when OK is inactive.
    if (box->btnOk) box->btnOk->sceneObject().SetActive(false);
    if (box->btnClose) box->Wire(*box->btnClose, std::move(closeCallback));
    box->QueueAnswer();
    return HandleOf(&box->sceneObject());
}

void HotShowBox::Show(const std::string& title, const std::string& okLabel, const std::string& message,
                      std::function<void()> closeCallback, std::function<void()> okCallback) {
    Handle<HotShowBox> box = Load();
    if (!box) {
        Log::Error("message box: {}: {}", title, message);
        return;
    }
    box->Fill(title, message);
    if (box->btnClose) box->Wire(*box->btnClose, std::move(closeCallback));
    if (box->btnOk) {
        // The label is optional: without a "Text" child the button keeps the template's caption.
        // An empty okLabel falls back to the language table's "Ok".
        if (Transform* label = box->btnOk->transform().Find("Text"))
            if (Handle<Text> text = label->sceneObject().GetComponent<Text>())
                text->text = okLabel.empty() ? LanguageMgr::Get("Ok") : okLabel;
        box->Wire(*box->btnOk, std::move(okCallback));
        box->btnOk->sceneObject().SetActive(true);
    }
    box->QueueAnswer();
}

void HotShowBox::Fill(const std::string& title, const std::string& message) {
    SetText(txtTitle, title);
    SetText(txtContent, message);
    Log::Info("message box: {}: {}", title, message);
}

// The listener holds a handle, not `this`, because the box may be gone when it runs or be
// destroyed by the callback, hence the second test. closed_ is set only after the callback
// returns, and from then on further presses are ignored.
void HotShowBox::Wire(Button& button, std::function<void()> callback) {
    Handle<HotShowBox> self = HandleOf(this);
    button.onClick.AddListener([self, callback] {
        if (!self || self->closed_) return; // answered already in this frame
        if (callback) callback();
        // Not reached when the callback failed: the box stays open.
        if (!self) return;
        self->closed_ = true;
        Destroy(&self->sceneObject());
    });
}

void HotShowBox::QueueAnswer() {
    if (!Engine::options().headless) return;
    // The static's initialiser runs once per process, so the hook is added a single time however
    // many boxes are shown.
    [[maybe_unused]] static const bool installed = [] {
        Engine::AddHook(FramePhase::Input, &HotShowBox::AnswerDueBoxes);
        return true;
    }();
    // A box shown when inputPhases is 4 is stored with 5. The next input phase raises the counter
    // to 5 and answers it; a box shown by that answer gets 6 and waits.
    PendingAnswers().push_back({HandleOf(this), inputPhases + 1});
}

// Boxes shown during this frame (by an answer, say) wait for the next one.
void HotShowBox::AnswerDueBoxes() {
    ++inputPhases;
    // Due boxes are moved out first and answered afterwards: a callback may show another box,
    // which appends to the pending list and must not do so while erase_if walks it.
    std::vector<Handle<HotShowBox>> due;
    std::erase_if(PendingAnswers(), [&](const PendingAnswer& p) {
        if (p.shownBefore > inputPhases) return false;
        due.push_back(p.box);
        return true;
    });
    for (const Handle<HotShowBox>& box : due)
        if (box) box->Answer();
}

// One answer only: a callback that fails leaves the box open, as after a click.
void HotShowBox::Answer() {
    // OK wins if it exists and is active, then the close button; with neither, the box stays
    // unanswered. So a box with both buttons runs okCallback and a notice without OK runs
    // closeCallback.
    Button* button = btnOk && btnOk->sceneObject().activeSelf() ? btnOk.Get() : btnClose ? btnClose.Get() : nullptr;
    if (button != nullptr) button->onClick.InvokeFrom(button);
}

// The casts select one Show overload each, told apart by their parameters, since both are
// registered under the same name.
GARRISON_REFLECT(HotShowBox) {
    r.Base<Behaviour>();
    r.Field("txtTitle", &HotShowBox::txtTitle);
    r.Field("txtContent", &HotShowBox::txtContent);
    r.Field("btnOk", &HotShowBox::btnOk);
    r.Field("btnClose", &HotShowBox::btnClose);
    r.Static("Load", &HotShowBox::Load);
    r.Static("Show",
             static_cast<Handle<SceneObject> (*)(const std::string&, const std::string&, std::function<void()>)>(
                 &HotShowBox::Show));
    r.Static("Show", static_cast<void (*)(const std::string&, const std::string&, const std::string&,
                                          std::function<void()>, std::function<void()>)>(&HotShowBox::Show));
}

} // namespace garrison
