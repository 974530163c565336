#pragma once
// The path search with plain lists, step by step as the path finder's rule states it: the reference that the
// heap search must match expansion for expansion, in the tests (on random maps) and in the benchmark.
//
// The open list is scanned from its first cell for the least F (the first of equal F wins); the expanded cell
// is removed from it and appended to the closed list; every closed cell is looked up in the neighbour list and
// removed from it; a neighbour is looked up in the open list. It runs on the grid's own cells, with lists of its
// own, and starts clean by dropping the links of the cells its previous search touched and those of the two
// ends: on a grid where only it searches, no link of an earlier search is read.
//
// Also here: the battlefield of the benchmark, so that the tests check the very searches that it times.

#include "battle/units/a_star.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace garrison::testing {

class ListSearch {
public:
    explicit ListSearch(AStar& grid) : grid_(grid) {}

    std::vector<PointRef> openList;
    std::vector<PointRef> closeList;
    std::vector<PointRef> tempList;

    // When set, the searches count what they met: expansions where a later open cell had the same least F,
    // and open cells whose G a shorter way lowered.
    bool countCases = false;
    int ties = 0;
    int lowered = 0;

    void FindPath(const PointRef& start, const PointRef& end) {
        for (const PointRef& p : openList) p->Parent = nullptr;
        for (const PointRef& p : closeList) p->Parent = nullptr;
        start->Parent = nullptr;
        end->Parent = nullptr;
        start->G = 0;
        start->H = Manhattan(*start, *end);
        start->F = start->G + start->H;

        openList.clear();
        closeList.clear();
        openList.push_back(start);
        while (!openList.empty()) {
            PointRef current = FindMinFOfPoint();
            openList.erase(std::find(openList.begin(), openList.end(), current));
            closeList.push_back(current);
            GetSurroundPoints(*current);
            for (const PointRef& closed : closeList) {
                auto it = std::find(tempList.begin(), tempList.end(), closed);
                if (it != tempList.end()) tempList.erase(it);
            }
            for (const PointRef& n : tempList) {
                if (std::find(openList.begin(), openList.end(), n) != openList.end()) {
                    const float g = current->G + Distance(*n, *current);
                    if (g < n->G) {
                        n->Parent = current;
                        n->G = g;
                        n->F = n->H + g;
                        if (countCases) ++lowered;
                    }
                } else {
                    n->Parent = current;
                    n->H = Manhattan(*n, *end);
                    n->G = current->G + Distance(*n, *current);
                    n->F = n->G + n->H;
                    openList.push_back(n);
                }
            }
            if (std::find(openList.begin(), openList.end(), end) != openList.end()) break;
        }
    }

    // The cells from `end` back along the links, goal first: just the goal when it has no link.
    static std::vector<std::pair<int, int>> Chain(const PointRef& end) {
        std::vector<std::pair<int, int>> cells;
        for (const Point* p = end.get(); p; p = p->Parent.get()) cells.emplace_back(p->X, p->Y);
        return cells;
    }

private:
    PointRef FindMinFOfPoint() {
        float best = std::numeric_limits<float>::max();
        PointRef found;
        for (const PointRef& p : openList)
            if (p->F < best) {
                best = p->F;
                found = p;
            }
        if (countCases) {
            int withBest = 0;
            for (const PointRef& p : openList) withBest += p->F == best;
            if (withBest > 1) ++ties;
        }
        return found;
    }

    bool Free(int x, int y) const {
        return x >= 0 && x < grid_.widthCellCount && y >= 0 && y < grid_.heightCellCount &&
               !grid_.GetPoint(x, y)->IsWall;
    }

    void GetSurroundPoints(const Point& p) {
        tempList.clear();
        const int x = p.X, y = p.Y;
        if (Free(x, y - 1)) tempList.push_back(grid_.GetPoint(x, y - 1));
        if (Free(x, y + 1)) tempList.push_back(grid_.GetPoint(x, y + 1));
        if (Free(x - 1, y)) tempList.push_back(grid_.GetPoint(x - 1, y));
        if (Free(x + 1, y)) tempList.push_back(grid_.GetPoint(x + 1, y));
        if (Free(x - 1, y) && Free(x, y + 1) && Free(x - 1, y + 1)) tempList.push_back(grid_.GetPoint(x - 1, y + 1));
        if (Free(x - 1, y) && Free(x, y - 1) && Free(x - 1, y - 1)) tempList.push_back(grid_.GetPoint(x - 1, y - 1));
        if (Free(x + 1, y) && Free(x, y + 1) && Free(x + 1, y + 1)) tempList.push_back(grid_.GetPoint(x + 1, y + 1));
        if (Free(x + 1, y) && Free(x, y - 1) && Free(x + 1, y - 1)) tempList.push_back(grid_.GetPoint(x + 1, y - 1));
    }

    static float Manhattan(const Point& a, const Point& b) {
        return static_cast<float>(std::abs(b.X - a.X) + std::abs(b.Y - a.Y));
    }
    static float Distance(const Point& a, const Point& b) {
        const float dx = static_cast<float>(a.X - b.X), dy = static_cast<float>(a.Y - b.Y);
        return std::sqrt(dx * dx + dy * dy);
    }

    AStar& grid_;
};

// The benchmark's battlefield, as wall flags on the grid: a city wall across the middle with two gates, the
// buildings of a base before it, and a few blocks on the open ground. A search across it goes from the left
// edge, through a gate, to the right edge.
struct PathBattlefield {
    static constexpr int kStartX = 1, kStartY = 27;
    static constexpr int kGoalX = 91, kGoalY = 30;
    // A goal inside a ring of walls on the open ground: the search takes every cell it can reach.
    static constexpr int kWalledX = 80, kWalledY = 10;

    static void Build(AStar& grid) {
        for (const PointRef& p : grid.map) p->IsWall = false;
        auto block = [&](int x0, int y0, int x1, int y1) {
            for (int x = x0; x < x1; ++x)
                for (int y = y0; y < y1; ++y) grid.GetPoint(x, y)->IsWall = true;
        };
        block(46, 0, 48, 12); // the city wall, gates at y 12..15 and 40..43
        block(46, 15, 48, 40);
        block(46, 43, 48, 55);
        block(55, 20, 60, 26); // buildings behind the wall
        block(62, 30, 68, 34);
        block(70, 14, 74, 22);
        block(58, 38, 64, 48);
        block(12, 8, 16, 20); // blocks on the open ground before it
        block(22, 25, 30, 30);
        block(30, 36, 34, 50);
        block(kWalledX - 2, kWalledY - 2, kWalledX + 3, kWalledY + 3);
        grid.GetPoint(kWalledX, kWalledY)->IsWall = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) grid.GetPoint(kWalledX + dx, kWalledY + dy)->IsWall = false;
    }
};

} // namespace garrison::testing
