#pragma once
// SpatialGrid: the broad phase of both collision spaces, a hashed grid of square (or cubic) cells over the
// enabled colliders.
//
// A collider is listed in every cell its box touches, so a query looks only at the cells it covers and a ray
// at the cells it crosses: their cost does not grow with the number of colliders elsewhere. Colliders that
// would cover too many cells (a ground plane, a map border) are kept in a separate list that every query
// checks; a box that is not finite (a collider scaled by infinity or NaN) is found by nothing. Queries and rays that
// would cover more cells than there are colliders check every collider instead, so nothing costs more than a scan.
// Cells are found by hashing; nothing walks the hash table, so its order never shows.

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace garrison {

template <int D>
class SpatialGrid {
public:
    using Vec = glm::vec<D, float, glm::defaultp>;
    struct Box {
        Vec min{0}, max{0};
    };
    // World units a cell side: about two units of the battlefield.
    static constexpr float kCellSize = 2;
    // A collider covering more cells than this goes to the list of large ones.
    static constexpr int64_t kMaxCellsPerProxy = 64;

    int Create(const Box& box, void* user) {
        int id;
        if (free_ >= 0) {
            id = free_;
            free_ = proxies_[static_cast<size_t>(id)].nextFree;
        } else {
            id = static_cast<int>(proxies_.size());
            proxies_.emplace_back();
        }
        Proxy& p = proxies_[static_cast<size_t>(id)];
        p = Proxy();
        p.box = box;
        p.user = user;
        p.alive = true;
        ++count_;
        Grow(box);
        List(id);
        return id;
    }

    void Destroy(int id) {
        Unlist(id);
        Proxy& p = proxies_[static_cast<size_t>(id)];
        p.alive = false;
        boundsLoose_ = true;
        p.user = nullptr;
        p.nextFree = free_;
        free_ = id;
        --count_;
    }

    void Move(int id, const Box& box) {
        Proxy& p = proxies_[static_cast<size_t>(id)];
        Range r = RangeOf(box);
        p.box = box;
        Grow(box);
        boundsLoose_ = true;
        bool hidden = !Finite(box);
        if (hidden == p.hidden && r.large == p.range.large && (r.large || (r.lo == p.range.lo && r.hi == p.range.hi)))
            return;
        Unlist(id);
        List(id);
    }

    // Calls visit(user) once for every collider whose box overlaps `box`. A visitor must not start another walk
    // of the same grid.
    template <class F>
    void Query(const Box& box, F&& visit) const {
        Walk walk(*this);
        auto consider = [&](int id) {
            const Proxy& p = proxies_[static_cast<size_t>(id)];
            if (p.stamp == stamp_ || p.hidden) return;
            p.stamp = stamp_;
            if (Overlaps(p.box, box)) visit(p.user);
        };
        if (!Finite(box)) return;
        Range r = RangeOf(box);
        if (r.cells > count_ + 64) {
            for (size_t i = 0; i < proxies_.size(); ++i)
                if (proxies_[i].alive) consider(static_cast<int>(i));
            return;
        }
        for (int id : large_)
            consider(id);
        ForCells(r, [&](uint64_t key) {
            auto it = cells_.find(key);
            if (it != cells_.end())
                for (int id : it->second)
                    consider(id);
        });
    }

    // Calls visit(user, maxDistance&) once for every collider whose box the ray meets within maxDistance, cell
    // by cell from the origin; the visitor may shorten maxDistance to stop the walk beyond its best hit.
    // `direction` has unit length. A visitor must not start another walk of the same grid.
    template <class F>
    void RayCast(Vec origin, Vec direction, float maxDistance, F&& visit) const {
        Walk walk(*this);
        Vec inverse;
        for (int k = 0; k < D; ++k)
            inverse[k] = std::fabs(direction[k]) < 1e-12f ? 1e30f : 1.0f / direction[k];
        auto consider = [&](int id) {
            const Proxy& p = proxies_[static_cast<size_t>(id)];
            if (p.stamp == stamp_ || p.hidden) return;
            p.stamp = stamp_;
            float entry;
            if (RayEntry(p.box, origin, inverse, maxDistance, entry)) visit(p.user, maxDistance);
        };
        if (count_ == 0) return;
        for (int id : large_)
            consider(id);
        // Walk only the part of the ray inside the box around everything listed.
        float enter, leave;
        auto clip = [&] { return RayClip(bounds_, origin, inverse, maxDistance, enter, leave); };
        auto walkIsLong = [&] { return !(leave - enter <= kCellSize * static_cast<float>(count_ + 64)); };
        if (!clip()) return;
        if (walkIsLong() && boundsLoose_) {
            FitBounds();
            if (!clip()) return;
        }
        // A walk that starts beyond the clamped cells would stand still on a border cell: test every box instead.
        Vec start = origin + direction * enter;
        if (walkIsLong() || !WithinCells(start)) {
            for (size_t i = 0; i < proxies_.size(); ++i)
                if (proxies_[i].alive) consider(static_cast<int>(i));
            return;
        }
        // Cell stepping along the ray: at each step go on into the neighbour across the nearest cell wall.
        glm::vec<D, int64_t, glm::defaultp> cell, step;
        Vec next, delta;
        for (int k = 0; k < D; ++k) {
            cell[k] = CellOf(start[k]);
            step[k] = direction[k] > 0 ? 1 : (direction[k] < 0 ? -1 : 0);
            float wall = static_cast<float>(cell[k] + (step[k] > 0 ? 1 : 0)) * kCellSize;
            next[k] = step[k] == 0 ? std::numeric_limits<float>::infinity() : enter + (wall - start[k]) * inverse[k];
            delta[k] = step[k] == 0 ? std::numeric_limits<float>::infinity() : kCellSize * std::fabs(inverse[k]);
        }
        float at = enter;
        while (at <= maxDistance && at <= leave) {
            auto it = cells_.find(Key(cell));
            if (it != cells_.end())
                for (int id : it->second)
                    consider(id);
            int axis = 0;
            for (int k = 1; k < D; ++k)
                if (next[k] < next[axis]) axis = k;
            at = next[axis];
            next[axis] += delta[axis];
            cell[axis] += step[axis];
        }
    }

    // The box a collider was created or last moved with.
    const Box& BoxOf(int id) const { return proxies_[static_cast<size_t>(id)].box; }

    static bool Overlaps(const Box& a, const Box& b) {
        for (int k = 0; k < D; ++k)
            if (a.max[k] < b.min[k] || b.max[k] < a.min[k]) return false;
        return true;
    }

    size_t LargeCount() const { return large_.size(); }

private:
    // Cell coordinates are clamped far beyond any battlefield, so that keys fit and far-off boxes share cells.
    static constexpr int64_t kCellLimit = (int64_t(1) << 20) - 1;
    // Cell counts are capped here, which is more than any query would walk.
    static constexpr int64_t kManyCells = int64_t(1) << 40;

    struct Range {
        glm::vec<D, int64_t, glm::defaultp> lo{0}, hi{0};
        int64_t cells = 0;
        bool large = false;
    };
    struct Proxy {
        Box box;
        void* user = nullptr;
        Range range;
        mutable uint32_t stamp = 0;
        int nextFree = -1;
        bool alive = false;
        bool hidden = false; // a box that is not finite: listed nowhere, found by nothing
    };

    // Marks one query: each proxy is considered once however many of its cells the query meets.
    class Walk {
    public:
        explicit Walk(const SpatialGrid& grid) : grid_(grid) {
            if (grid.walking_) throw std::logic_error("a collision query was started inside another");
            grid.walking_ = true;
            if (++grid.stamp_ == 0) {
                for (const Proxy& p : grid.proxies_)
                    p.stamp = 0;
                grid.stamp_ = 1;
            }
        }
        ~Walk() { grid_.walking_ = false; }

    private:
        const SpatialGrid& grid_;
    };

    static bool Finite(const Box& b) {
        for (int k = 0; k < D; ++k)
            if (!std::isfinite(b.min[k]) || !std::isfinite(b.max[k])) return false;
        return true;
    }
    static bool WithinCells(const Vec& p) {
        for (int k = 0; k < D; ++k)
            if (!(std::fabs(p[k]) < kCellSize * static_cast<float>(kCellLimit))) return false;
        return true;
    }
    static int64_t CellOf(float x) {
        float c = std::floor(x / kCellSize);
        if (!(c > -static_cast<float>(kCellLimit))) return -kCellLimit;
        if (!(c < static_cast<float>(kCellLimit))) return kCellLimit;
        return static_cast<int64_t>(c);
    }
    static uint64_t Key(const glm::vec<D, int64_t, glm::defaultp>& c) {
        uint64_t key = 0;
        for (int k = 0; k < D; ++k)
            key = (key << 21) | (static_cast<uint64_t>(c[k] + kCellLimit) & 0x1FFFFF);
        return key;
    }
    static Range RangeOf(const Box& b) {
        Range r;
        if (!Finite(b)) {
            r.large = true;
            return r;
        }
        r.cells = 1;
        for (int k = 0; k < D; ++k) {
            r.lo[k] = CellOf(b.min[k]);
            r.hi[k] = CellOf(b.max[k]);
            r.cells = std::min(r.cells * (r.hi[k] - r.lo[k] + 1), kManyCells);
        }
        r.large = r.cells > kMaxCellsPerProxy;
        return r;
    }
    template <class F>
    static void ForCells(const Range& r, F&& f) {
        glm::vec<D, int64_t, glm::defaultp> c = r.lo;
        while (true) {
            f(Key(c));
            int k = 0;
            while (k < D && ++c[k] > r.hi[k]) {
                c[k] = r.lo[k];
                ++k;
            }
            if (k == D) return;
        }
    }

    void List(int id) {
        Proxy& p = proxies_[static_cast<size_t>(id)];
        p.range = RangeOf(p.box);
        p.hidden = !Finite(p.box);
        if (p.hidden) return;
        if (p.range.large) {
            large_.push_back(id);
            return;
        }
        ForCells(p.range, [&](uint64_t key) { cells_[key].push_back(id); });
    }
    void Unlist(int id) {
        Proxy& p = proxies_[static_cast<size_t>(id)];
        if (p.hidden) return;
        if (p.range.large) {
            std::erase(large_, id);
            return;
        }
        ForCells(p.range, [&](uint64_t key) {
            auto it = cells_.find(key);
            if (it == cells_.end()) return;
            std::vector<int>& ids = it->second;
            auto at = std::find(ids.begin(), ids.end(), id);
            if (at != ids.end()) {
                *at = ids.back();
                ids.pop_back();
            }
            if (ids.empty()) cells_.erase(it);
        });
    }
    // The box around everything listed. Moves and removals only grow it, which at worst makes a ray walk empty
    // cells; a ray that would walk too far first fits it again.
    void FitBounds() const {
        hasBounds_ = false;
        for (const Proxy& p : proxies_)
            if (p.alive) Grow(p.box);
        boundsLoose_ = false;
    }
    void Grow(const Box& b) const {
        if (!Finite(b)) return;
        if (!hasBounds_) {
            bounds_ = b;
            hasBounds_ = true;
            return;
        }
        bounds_.min = glm::min(bounds_.min, b.min);
        bounds_.max = glm::max(bounds_.max, b.max);
    }

    static bool RayEntry(const Box& b, Vec o, Vec inverse, float maxDistance, float& entry) {
        float leave;
        return RayClip(b, o, inverse, maxDistance, entry, leave);
    }
    // The part [enter, leave] of the ray within maxDistance that lies in the box. For an axis the ray runs
    // along, `inverse` holds a huge finite number, so that a start on the box's side still gives numbers.
    static bool RayClip(const Box& b, Vec o, Vec inverse, float maxDistance, float& enter, float& leave) {
        float lo = 0, hi = maxDistance;
        for (int k = 0; k < D; ++k) {
            float t1 = (b.min[k] - o[k]) * inverse[k];
            float t2 = (b.max[k] - o[k]) * inverse[k];
            lo = std::max(lo, std::min(t1, t2));
            hi = std::min(hi, std::max(t1, t2));
        }
        enter = lo;
        leave = hi;
        return lo <= hi;
    }

    std::vector<Proxy> proxies_;
    int free_ = -1;
    int64_t count_ = 0;
    std::unordered_map<uint64_t, std::vector<int>> cells_;
    std::vector<int> large_;
    mutable Box bounds_;
    mutable bool hasBounds_ = false;
    mutable bool boundsLoose_ = false;
    mutable uint32_t stamp_ = 0;
    mutable bool walking_ = false;
};

} // namespace garrison
