#pragma once
// A behaviour that writes down the messages it receives, for tests of what drawing sends by name.

#include "engine/component.h"

#include <string>
#include <vector>

namespace garrison::testing {

// What every Listener received, in order, each entry "message name".
extern std::vector<std::string> calls;

class Listener : public Behaviour {
public:
    void OnForwardComplete() { calls.push_back("forward"); }
    void OnBackComplete() { calls.push_back("back"); }
    void Say(std::string what) { calls.push_back("say " + what); }
    void OnClick() { calls.push_back("click " + name); }
    void OnBecameVisible() { calls.push_back("visible " + name); }
    void OnBecameInvisible() { calls.push_back("invisible " + name); }
    void OnPreCull() { calls.push_back("cull " + name); }
    void OnPreRender() { calls.push_back("render " + name); }
    void OnPostRender() { calls.push_back("rendered " + name); }
};

} // namespace garrison::testing
