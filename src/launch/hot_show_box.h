#pragma once
// HotShowBox: the native message box of the start-up screens, usable before the game assembly is loaded.
//
// A box is an instance of the built-in template "Fix/UiPrefabs/Common/HotShowBox" under the scene object
// "Canvas": a title, a text, a close button and an OK button that only the second Show form shows. A click runs
// the button's callback, then destroys the box; a callback that fails leaves the box open. Several boxes can be
// open at once, each on top of the last. Every box is logged as "message box: TITLE: TEXT"; a headless run
// answers it once, in the input phase of the next frame where a click would land: with OK when the box has one,
// else with close. Main thread only.

#include "engine/component.h"

#include <functional>
#include <string>

namespace garrison {

class Button;
class SceneObject;
class Text;

class HotShowBox : public Behaviour {
public:
    static constexpr const char* kTemplate = "Fix/UiPrefabs/Common/HotShowBox";
    // Told to the game assembly's facade before a box is made, so that its guide sits below the box.
    static constexpr const char* kSortOrderNotification = "CHANGE_GUIDEUI_SORTORDER";

    Handle<Text> txtTitle;   // "BG/Title"
    Handle<Text> txtContent; // "BG/Content"
    Handle<Button> btnOk;    // "BG/Btn_OK", whose child "Text" is its label
    Handle<Button> btnClose; // "BG/Btn_Close"

    // Sends the sort-order notification, then makes a box under "Canvas" with its four parts bound; null, logged,
    // when the template is missing or has no HotShowBox.
    static Handle<HotShowBox> Load();
    // A box with a close button only. `closeCallback` may be empty. Returns the box's scene object, which the
    // caller may destroy itself; null when there is no box.
    static Handle<SceneObject> Show(const std::string& title, const std::string& message,
                                    std::function<void()> closeCallback);
    // A box with an OK button labelled `okLabel` (the localized "Ok" when empty) and a close button.
    static void Show(const std::string& title, const std::string& okLabel, const std::string& message,
                     std::function<void()> closeCallback, std::function<void()> okCallback);

private:
    void Fill(const std::string& title, const std::string& message);
    // `button` runs `callback`, then destroys the box.
    void Wire(Button& button, std::function<void()> callback);
    // Headless: queues the box for an answer in the next frame.
    void QueueAnswer();
    static void AnswerDueBoxes();
    void Answer();

    bool closed_ = false; // a button has closed it; destruction waits for the frame's end
};

} // namespace garrison
