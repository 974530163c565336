// Scenes and templates, the JSON documents of shipped and downloaded content. The first byte picks a scene or a
// template. A document either parses or is refused with a ContentError naming the file and key; a template that
// parses is also instanced and destroyed again (Template::Check), which converts every value and resolves every
// reference.

#include "fuzz_support.h"

#include "engine/content.h"
#include "engine/content/document.h"
#include "engine/content/template.h"
#include "engine/engine.h"
#include "engine/world.h"

#include <stdexcept>

using namespace garrison;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        fuzz::QuietLog();
        Engine::Configure({.headless = true, .fast = true});
        return true;
    }();
    (void)started;
    if (size == 0) return 0;

    const std::string json(fuzz::Text(data + 1, size - 1));
    try {
        if (data[0] % 2 == 0) {
            (void)content::ParseScene(json, "fuzz.scene.json");
        } else {
            std::shared_ptr<Template> parsed = Template::Parse(json, "Fuzz/Unit", "Fuzz/Unit.template.json");
            parsed->Check();
        }
    } catch (const ContentError&) {
    }
    World::Get().Reset();
    return 0;
}
