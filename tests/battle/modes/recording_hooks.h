#pragma once
// The game's battle hooks as a recording double: the names of the calls in order, what the start, die and finish
// calls carried, and what a test runs inside the start and finish hooks, as the game may (closing the battle
// from inside one, say).

#include "scripthost/adaptors.h"
#include "scripthost/script_host_manager.h"

#include <functional>
#include <string>
#include <vector>

namespace garrison::testing {

class RecordingHooks : public IHotBattleScene {
public:
    std::vector<std::string> calls;
    Value startScene, startCallback, dieScene, dieRole, dieData, finishScene, finishData;
    std::function<void()> insideStart, insideFinish;

    void OnActorDie(const Value& scene, const Value& role, const Value& data) override {
        calls.push_back("OnActorDie");
        dieScene = scene;
        dieRole = role;
        dieData = data;
    }
    void OnInit(const Value&, const Value&) override { calls.push_back("OnInit"); }
    void OnStart(const Value& scene, const Value& callback) override {
        calls.push_back("OnStart");
        startScene = scene;
        startCallback = callback;
        if (insideStart) insideStart();
    }
    void OnPlay(const Value&, const Value&) override { calls.push_back("OnPlay"); }
    void OnFinish(const Value& scene, const Value& data) override {
        calls.push_back("OnFinish");
        finishScene = scene;
        finishData = data;
        if (insideFinish) insideFinish();
    }

    // Answers the start hook as the game does when it lets the battle begin.
    void AnswerStart() const { FromValue<std::function<void()>>(startCallback)(); }
};

} // namespace garrison::testing
