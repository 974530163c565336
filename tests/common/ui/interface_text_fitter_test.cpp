// Text fitting: the text grows on one axis up to its maximum, then wraps; the size is known after the layout.

#include "world_fixture.h"

#include "common/ui/ui_text_size_fitter.h"
#include "engine/log.h"
#include "engine/platform/screen.h"
#include "engine/render/font.h"
#include "engine/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>

namespace garrison::testing {
namespace {

// Fits a text to its content under a limit and compares the resulting size with the text's own
// preferred width and height. The fixture builds a canvas with a background image and a text that
// carries both a ContentSizeFitter and the fitter under test. A test sets maxValue, then calls
// SetText, then runs one frame, because the final size is read after the layout. Only then are
// change, SizeData and the background size compared.
class TextFitter : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Screen::Reset();
        Screen::SetSize(800, 600);
        Handle<SceneObject> canvasObject = SceneObject::Create("Canvas", nullptr, true);
        canvasObject->AddComponent<Canvas>();
        Handle<SceneObject> bgObject = SceneObject::Create("bg", &canvasObject->transform(), true);
        background = bgObject->AddComponent<Image>();
        Handle<SceneObject> o = SceneObject::Create("tip", &canvasObject->transform(), true);
        text = o->AddComponent<Text>();
        text->font = Font::Default();
        text->fontSize = 20;
        o->AddComponent<ContentSizeFitter>();
        fitter = o->AddComponent<UiTextSizeFitter>();
        fitter->needSizeBG = background;
        fitter->offset = {10, 6};
    }
    // The screen is reset after the world is gone, so the 800 by 600 size does not carry over into
    // other tests.
    void TearDown() override {
        WorldTest::TearDown();
        Screen::Reset();
    }
    // Measuring replaces the text on the component, so call it before SetText or after the results
    // have been read.
    float WidthOf(const std::string& s) {
        text->text = s;
        return text->preferredWidth();
    }
    Handle<Text> text;
    Handle<UiTextSizeFitter> fitter;
    Handle<Image> background;
};

TEST_F(TextFitter, CreationSetsBothFitsToPreferredSize) {
    Handle<ContentSizeFitter> f = text->GetComponent<ContentSizeFitter>();
    EXPECT_EQ(f->horizontalFit, FitMode::PreferredSize);
    EXPECT_EQ(f->verticalFit, FitMode::PreferredSize);
}

TEST_F(TextFitter, NarrowerThanMaximumKeepsOneLineAndSizesTheBackground) {
    const std::string s = "hello world";
    float w = WidthOf(s);
    float line = static_cast<float>(Font::Default()->LineHeight(20));
    // 20 above the measured width, so the limit is not reached and change stays false.
    fitter->maxValue = w + 20;
    fitter->SetText(s);
    EXPECT_EQ(fitter->Text(), s);
    Frames(1);
    EXPECT_FALSE(fitter->change);
    EXPECT_FLOAT_EQ(fitter->SizeData().x, w);
    EXPECT_FLOAT_EQ(fitter->SizeData().y, line); // one line once the layout has sized the text
    EXPECT_EQ(background->rectTransform().sizeDelta(), fitter->SizeData() + Vector2(10, 6));
}

TEST_F(TextFitter, ReachingTheMaximumWrapsAtIt) {
    const std::string s = "a longer line of text that has to wrap";
    float w = WidthOf("a longer line");
    float oneLine = text->preferredHeight();
    // The first limit equals the full width of the string, the second the width of its first
    // words. The height is compared after the loop, when the narrower limit is in force and the
    // string needs more than one line.
    for (float max : {WidthOf(s), w}) { // equal to the width counts as reaching it
        fitter->maxValue = max;
        fitter->SetText(s);
        Frames(1);
        EXPECT_TRUE(fitter->change);
        EXPECT_FLOAT_EQ(fitter->SizeData().x, max);
    }
    EXPECT_GT(fitter->SizeData().y, oneLine);
    EXPECT_EQ(text->GetComponent<ContentSizeFitter>()->horizontalFit, FitMode::Unconstrained);
}

TEST_F(TextFitter, VerticalFittingStopsGrowingAtTheMaximumHeight) {
    const std::string s = "one\ntwo\nthree";
    text->text = s;
    float width = text->preferredWidth(), height = text->preferredHeight();
    fitter->isHorizontal = false;
    struct Case {
        float max;
        bool change;
        Vector2 size;
    };
    // A limit 10 above the text height is not reached. A limit equal to it counts as reached but
    // leaves the size alone, and half of it cuts the height to that limit. The width stays the
    // same in all three cases.
    for (Case c : {Case{height + 10, false, {width, height}}, Case{height, true, {width, height}},
                   Case{height / 2, true, {width, height / 2}}}) {
        SCOPED_TRACE(c.max);
        fitter->maxValue = c.max;
        fitter->SetText(s);
        Frames(1);
        EXPECT_EQ(fitter->change, c.change);
        EXPECT_FLOAT_EQ(fitter->SizeData().x, c.size.x);
        EXPECT_FLOAT_EQ(fitter->SizeData().y, c.size.y);
    }
    EXPECT_EQ(text->GetComponent<ContentSizeFitter>()->verticalFit, FitMode::Unconstrained);
}

TEST_F(TextFitter, FittingAnInactiveTextIsRefusedWithAnError) {
    text->sceneObject().SetActive(false);
    int errors = Log::Count(Log::Level::Error);
    // Refusal means one logged error and a normal return, so callers need no exception handling.
    EXPECT_NO_THROW(fitter->SetText("hidden"));
    EXPECT_EQ(Log::Count(Log::Level::Error), errors + 1);
}

TEST_F(TextFitter, TwoAssignmentsInOneFrameEndWithTheSecond) {
    fitter->maxValue = 1000;
    fitter->SetText("first text here");
    fitter->SetText("2nd");
    Frames(1);
    // WidthOf writes "2nd" again, so the fitted size is read after the frame that produced it. A
    // result left from the first call would show the larger width of "first text here".
    EXPECT_FLOAT_EQ(fitter->SizeData().x, WidthOf("2nd"));
}

} // namespace
} // namespace garrison::testing
