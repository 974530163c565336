// The path finder's search beside the plain list search whose expansions it must repeat exactly, on the
// battlefield that the tests check both on: across the map, from the left edge through a gate of the city wall
// to the right edge; and to a goal walled off on the open ground, where the search takes every cell it can
// reach before it gives up. The list search is each family's reference. Both run the cell search alone, on the
// same grid of 5115 cells; what a request adds to it (the straight-line test, extraction, pruning) is the same
// code for both.

#include "a_star_list_search.h"

#include "battle/units/a_star.h"
#include "engine/engine.h"
#include "engine/world.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace garrison {
namespace {

using testing::ListSearch;
using testing::PathBattlefield;

enum class Searcher { List, Heap };

void Search(benchmark::State& state, Searcher searcher, int goalX, int goalY) {
    World::Get().Reset();
    Engine::Configure({.headless = true, .fast = true});
    AStar& grid = AStar::Instance();
    PathBattlefield::Build(grid);
    ListSearch list(grid);
    const PointRef start = grid.GetPoint(PathBattlefield::kStartX, PathBattlefield::kStartY);
    const PointRef goal = grid.GetPoint(goalX, goalY);

    // The two must agree before their times mean anything.
    list.FindPath(start, goal);
    const std::vector<std::pair<int, int>> expected = ListSearch::Chain(goal);
    const size_t expanded = list.closeList.size();
    grid.FindPath(start, goal);
    if (ListSearch::Chain(goal) != expected || grid.closeList.size() != expanded) {
        state.SkipWithError("the heap search and the list search disagree");
        return;
    }

    for (auto _ : state) {
        if (searcher == Searcher::List) list.FindPath(start, goal);
        else grid.FindPath(start, goal);
        benchmark::DoNotOptimize(goal->Parent);
    }
    state.counters["expanded"] = static_cast<double>(expanded);
    state.counters["path_cells"] = static_cast<double>(expected.size());
    World::Get().Reset();
}

void FindPath(benchmark::State& state, Searcher searcher) {
    Search(state, searcher, PathBattlefield::kGoalX, PathBattlefield::kGoalY);
}

void WalledGoal(benchmark::State& state, Searcher searcher) {
    Search(state, searcher, PathBattlefield::kWalledX, PathBattlefield::kWalledY);
}

BENCHMARK_CAPTURE(FindPath, list, Searcher::List)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindPath, heap, Searcher::Heap)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WalledGoal, list, Searcher::List)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WalledGoal, heap, Searcher::Heap)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace garrison
