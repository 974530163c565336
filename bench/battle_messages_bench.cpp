// Reading the skill table: our message codec beside the generated C++ of the Protocol Buffers library, both
// from the same .proto (the one garrison-tool proto writes from reflection), on one table of 20,000 skills.

#include "battle/core/game_data.h"

#include "GameData.pb.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace garrison {
namespace {

constexpr int kSkills = 20000;

// A table as content authors fill it: every field set, the texts short, a few fields negative or empty.
const std::string& SkillTableBytes() {
    static const std::string bytes = [] {
        auto table = std::make_shared<PBSkill>();
        for (int i = 0; i < kSkills; ++i) {
            auto s = std::make_shared<PBSkillProperty>();
            s->Id = 140000 + i, s->Type = i % 9 - 1, s->PassiveValue = 0.05f * (i % 20),
            s->Name = "Skill " + std::to_string(i);
            s->SelectAreaType = i % 4, s->AreaValue = 2.5f, s->TargetType = i % 3, s->HarmType = 1 + i % 5;
            s->HarmValue = 1.25f, s->HarmDelay = 0.3f, s->IsGroup = i % 2 == 0, s->IsRandom = i % 3 == 0;
            s->BeatCount = 3, s->BeatInterval = 0.4f, s->HarmRepeat = 1, s->HarmInterval = 0.5f, s->AddHP = i % 7 == 0;
            s->Range = 6, s->EffectOffestRadius = 0.5f, s->Consumption = "", s->Description = "Hits the group ahead.";
            s->AloneCD = 15, s->PublicCD = 3, s->PublicCDType = 1, s->Lv = 1 + i % 5, s->Open = 1;
            s->Effects = 140000 + i, s->EffectDuration = 1.5f, s->SkillSound = 143001, s->Campid = "1";
            s->Bufficon = "buff_atk|buff_def", s->BodyEffect = "glow", s->BufType = "1|2", s->BufTargetType = "2|2";
            s->AtkBufValue = 1.2f, s->DefBufValue = 1.1f, s->HpBufValue = 0.5f, s->MaxHpBufValue = 100;
            s->BuffDuration = 6, s->pos = i % 10;
            table->PBSkillList.push_back(std::move(s));
        }
        return Serialize(table);
    }();
    return bytes;
}

void DecodeWithLibrary(benchmark::State& state) {
    const std::string& bytes = SkillTableBytes();
    for (auto _ : state) {
        GameData::PBSkill table;
        if (!table.ParseFromString(bytes) || table.pbskilllist_size() != kSkills)
            throw std::runtime_error("the library did not read the table");
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void DecodeWithOurs(benchmark::State& state) {
    const std::string& bytes = SkillTableBytes();
    for (auto _ : state) {
        auto table = Deserialize<PBSkill>(bytes);
        if (table->PBSkillList.size() != kSkills || table->PBSkillList.back()->Id != 140000 + kSkills - 1)
            throw std::runtime_error("the codec did not read the table");
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(DecodeWithLibrary)->Name("DecodeSkills/libprotobuf")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeWithOurs)->Name("DecodeSkills/ours")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace garrison
