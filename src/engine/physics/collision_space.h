#pragma once
// CollisionSpace: the enabled colliders of one dimension, their broad phase, and their trigger contacts.
//
// A collider joins when it is enabled and leaves when it is disabled or destroyed, so the space never holds a
// collider that is gone. Moves reach it through the transforms' change listener and shape changes through
// MarkDirty; both only queue the collider, and Sync, which every query and step runs first, brings the queued
// ones up to date. The trigger step finds the overlapping pairs afresh each time (by a sweep of its own rather
// than one grid query a trigger) and compares them with the step before; the pairs are kept sorted by creation
// ids, which fixes the order of the callbacks.

#include "engine/layers.h"
#include "engine/physics/spatial_grid.h"
#include "engine/scene_object.h"
#include "engine/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace garrison {

// The bit of an object layer in a layer mask; none for a layer out of range.
inline uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < Layers::kCount ? 1u << layer : 0u;
}

// Tells both spaces that a transform with colliders changed.
void OnColliderTransformChanged(Transform& changed);

enum class TriggerPhase { Enter, Stay, Exit };

template <class Traits>
class CollisionSpace {
public:
    using C = typename Traits::Collider;
    using Shape = typename Traits::Shape;
    using Grid = SpatialGrid<Traits::kDim>;
    using Box = typename Grid::Box;

    void Add(C& c) {
        if (c.proxy_ >= 0) return;
        c.shape_ = c.WorldShape();
        c.proxy_ = grid_.Create(Traits::BoxOf(c.shape_), &c);
        c.slot_ = static_cast<int>(colliders_.size());
        colliders_.push_back(&c);
        ++members_;
        Transform& t = c.transform();
        t.SetChangeListener(&OnColliderTransformChanged);
        byTransform_[&t].push_back(&c);
    }

    void Remove(C& c) {
        if (c.proxy_ < 0) return;
        grid_.Destroy(c.proxy_);
        c.proxy_ = -1;
        C* last = colliders_.back();
        colliders_[static_cast<size_t>(c.slot_)] = last;
        last->slot_ = c.slot_;
        colliders_.pop_back();
        c.slot_ = -1;
        ++members_;
        auto it = byTransform_.find(&c.transform());
        if (it != byTransform_.end()) {
            std::erase(it->second, &c);
            if (it->second.empty()) byTransform_.erase(it);
        }
        if (c.queued_) {
            std::erase(dirty_, &c);
            c.queued_ = false;
        }
    }

    void MarkDirty(C& c) {
        if (c.proxy_ < 0 || c.queued_) return;
        c.queued_ = true;
        dirty_.push_back(&c);
    }

    void Moved(const Transform& t) {
        auto it = byTransform_.find(&t);
        if (it == byTransform_.end()) return;
        for (C* c : it->second)
            MarkDirty(*c);
    }

    // Brings every queued collider's world shape and broad-phase box up to date.
    void Sync() {
        for (C* c : dirty_) {
            c->queued_ = false;
            c->shape_ = c->WorldShape();
            grid_.Move(c->proxy_, Traits::BoxOf(c->shape_));
        }
        dirty_.clear();
    }

    // Calls visit(collider) for the colliders in `mask` whose broad-phase box overlaps `box`. Sync first.
    template <class F>
    void Candidates(const Box& box, uint32_t mask, F&& visit) const {
        grid_.Query(box, [&](void* user) {
            C* c = static_cast<C*>(user);
            if (LayerBit(c->sceneObject().layer) & mask) visit(*c);
        });
    }

    // Calls visit(collider, maxDistance&) for the colliders in `mask` whose box the ray meets. Sync first.
    template <class V, class F>
    void RayCandidates(V origin, V direction, float maxDistance, uint32_t mask, F&& visit) const {
        grid_.RayCast(origin, direction, maxDistance, [&](void* user, float& max) {
            C* c = static_cast<C*>(user);
            if (LayerBit(c->sceneObject().layer) & mask) visit(*c, max);
        });
    }

    static const Shape& ShapeOf(const C& c) { return c.shape_; }

    // One physics step's trigger contacts: enter for new pairs, stay for lasting ones, exit for ended ones.
    void StepTriggers() {
        Sync();
        // The lists are kept between steps for their memory; a step run from a callback takes fresh ones.
        std::vector<Contact> now = std::move(spareNow_);
        FindContacts(now);
        std::vector<Pair> kept = std::move(spareKept_);
        kept.clear();
        std::vector<Pair> ended; // holds the ended pairs' colliders until their exits are told
        std::vector<Event> events = std::move(spareEvents_);
        events.clear();
        size_t i = 0, j = 0;
        while (i < previous_.size() || j < now.size()) {
            if (j == now.size() || (i < previous_.size() && previous_[i].Key() < now[j].Key())) {
                events.push_back({TriggerPhase::Exit, Ref::Of(previous_[i].a), Ref::Of(previous_[i].b)});
                ended.push_back(std::move(previous_[i++]));
            } else if (i == previous_.size() || now[j].Key() < previous_[i].Key()) {
                const Contact& c = now[j++];
                kept.push_back({c.idA, c.idB, Handle<C>(c.a), Handle<C>(c.b)});
                events.push_back({TriggerPhase::Enter, Ref::Of(kept.back().a), Ref::Of(kept.back().b)});
            } else {
                // A lasting pair keeps the handles it was entered with.
                events.push_back({TriggerPhase::Stay, Ref::Of(previous_[i].a), Ref::Of(previous_[i].b)});
                kept.push_back(std::move(previous_[i++]));
                ++j;
            }
        }
        previous_.clear();
        spareKept_ = std::exchange(previous_, std::move(kept));
        spareNow_ = std::move(now);
        for (const Event& e : events)
            Deliver(e);
        events.clear();
        spareEvents_ = std::move(events);
    }

private:
    // A pair of colliders in contact since an earlier step; a before b in creation order. The handles keep both
    // colliders readable until the pair's exit has been told.
    struct Pair {
        uint64_t idA, idB;
        Handle<C> a, b;
        std::tuple<uint64_t, uint64_t> Key() const { return {idA, idB}; }
    };
    // A pair found in contact by this step.
    struct Contact {
        uint64_t idA, idB;
        C* a;
        C* b;
        std::tuple<uint64_t, uint64_t> Key() const { return {idA, idB}; }
    };
    // A collider by pointer, slot and generation, as a pair's handle named it; it holds no memory, which the
    // pair lists do.
    struct Ref {
        C* collider;
        uint32_t slot, generation;
        static Ref Of(const Handle<C>& h) { return {h.Raw(), h.Slot(), h.GenerationNumber()}; }
        // Readable: not reclaimed since (a scene load reclaims what handles still name).
        C* Raw() const { return slot != 0 && HandleTable::IsValid(slot, generation) ? collider : nullptr; }
        bool Alive() const { return slot != 0 && HandleTable::IsAlive(slot, generation); }
    };
    struct Event {
        TriggerPhase phase;
        Ref a, b;
    };
    // A collider's box on the sweep, with its collider.
    struct Extent {
        float min, max;
        Box box;
        C* c;
    };

    // Every overlapping pair of colliders of which one at least is a trigger, on different objects, into `now`
    // in creation order of the pairs. A box that is not finite takes part in nothing.
    //
    // Sweep and prune: the boxes sorted by their lower edge along the axis where the colliders spread most, so
    // that each box meets only those that start before it ends on that axis. The order is kept from step to
    // step, where little moves, and mended by insertion. The exact test takes the trigger first, and of two
    // triggers the older.
    void FindContacts(std::vector<Contact>& now) {
        now.clear();
        std::vector<Extent>& sweep = sweep_;
        if (sweptMembers_ != members_) {
            sweep.clear();
            for (C* c : colliders_)
                sweep.push_back({0, 0, {}, c});
            sweptMembers_ = members_;
            sweptAxis_ = -1;
        }
        Vec lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
        bool anyTrigger = false;
        for (Extent& e : sweep) {
            e.box = grid_.BoxOf(e.c->proxy_);
            if (!FiniteBox(e.box)) continue;
            anyTrigger = anyTrigger || e.c->isTrigger;
            lo = glm::min(lo, e.box.min);
            hi = glm::max(hi, e.box.max);
        }
        if (!anyTrigger) return;
        int axis = 0;
        for (int k = 1; k < Traits::kDim; ++k)
            if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
        for (Extent& e : sweep) {
            const bool finite = FiniteBox(e.box);
            e.min = finite ? e.box.min[axis] : std::numeric_limits<float>::infinity(); // last, meeting nothing
            e.max = finite ? e.box.max[axis] : -std::numeric_limits<float>::infinity();
        }
        auto byLowerEdge = [](const Extent& x, const Extent& y) { return x.min < y.min; };
        if (axis == sweptAxis_) {
            for (size_t i = 1; i < sweep.size(); ++i)
                for (size_t k = i; k > 0 && byLowerEdge(sweep[k], sweep[k - 1]); --k)
                    std::swap(sweep[k], sweep[k - 1]);
        } else {
            std::sort(sweep.begin(), sweep.end(), byLowerEdge);
            sweptAxis_ = axis;
        }
        for (size_t i = 0; i < sweep.size(); ++i) {
            const Extent& x = sweep[i];
            for (size_t k = i + 1; k < sweep.size() && sweep[k].min <= x.max; ++k) {
                const Extent& y = sweep[k];
                if (!x.c->isTrigger && !y.c->isTrigger) continue;
                if (!Grid::Overlaps(x.box, y.box)) continue;
                if (&x.c->sceneObject() == &y.c->sceneObject()) continue;
                C* t = x.c;
                C* o = y.c;
                if (!t->isTrigger || (o->isTrigger && o->creationId_ < t->creationId_)) std::swap(t, o);
                if (!Traits::Overlap(t->shape_, o->shape_)) continue;
                if (o->creationId_ < t->creationId_) std::swap(t, o);
                now.push_back({t->creationId_, o->creationId_, t, o});
            }
        }
        std::sort(now.begin(), now.end(), [](const Contact& x, const Contact& y) { return x.Key() < y.Key(); });
    }

    using Vec = typename Grid::Vec;
    static bool FiniteBox(const Box& b) {
        for (int k = 0; k < Traits::kDim; ++k)
            if (!std::isfinite(b.min[k]) || !std::isfinite(b.max[k])) return false;
        return true;
    }

    static void Deliver(const Event& e) {
        C* a = e.a.Raw();
        C* b = e.b.Raw();
        if (a == nullptr || b == nullptr) return; // reclaimed by a scene load: nothing left to tell
        if (e.phase != TriggerPhase::Exit) {
            // A callback earlier in this step may have switched one off; its exit comes with the next step.
            if (!e.a.Alive() || !e.b.Alive() || a->proxy_ < 0 || b->proxy_ < 0) return;
        }
        DeliverTo(e.a, *b, e.phase);
        DeliverTo(e.b, *a, e.phase);
    }

    // Calls the phase's callback on every behaviour of `self`'s object, with `other`, while the object lives.
    // The behaviours are those the object has at this call, read again only when its components changed; one
    // that lacks the callback is skipped once it has shown so, and an object none of whose behaviours takes
    // the phase is passed over without walking them.
    static void DeliverTo(const Ref& selfRef, C& other, TriggerPhase phase) {
        C* self = selfRef.Raw();
        if (self == nullptr) return;
        // A readable component's object is readable too.
        SceneObject& owner = self->sceneObject();
        if (!owner.IsAlive()) return;
        TriggerReceivers& cache = self->receivers_;
        const uint8_t bit = Traits::TriggerBit(phase);
        if (!cache.busy && cache.version == owner.ComponentsVersion() && (cache.silent & bit)) return;
        Handle<SceneObject> object(&owner);
        if (cache.busy) {
            // A step run from one of this object's callbacks: the outer call is walking the cached list.
            std::vector<TriggerReceivers::Entry> entries;
            ReadReceivers(*object, entries);
            CallReceivers(object, entries, other, phase);
            return;
        }
        if (cache.version != object->ComponentsVersion()) {
            ReadReceivers(*object, cache.entries);
            cache.version = object->ComponentsVersion();
            cache.silent = 0;
        }
        cache.busy = true;
        const uint64_t version = cache.version;
        std::optional<uint8_t> silent = CallReceivers(object, cache.entries, other, phase);
        // A callback may have had the collider's memory reclaimed; the reference tells.
        if (C* still = selfRef.Raw()) {
            TriggerReceivers& after = still->receivers_;
            after.busy = false;
            if (silent && after.version == version) after.silent = *silent;
        }
    }

    static void ReadReceivers(const SceneObject& object, std::vector<TriggerReceivers::Entry>& entries) {
        entries.clear();
        for (Component* c : object.Components())
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                Handle<Behaviour> h(b);
                entries.push_back({b, h.Slot(), h.GenerationNumber()});
            }
    }

    // Returns the phases that none of the listed behaviours takes, as far as they have shown so, when the walk
    // went through to the end; a behaviour that has gone takes none.
    static std::optional<uint8_t> CallReceivers(const Handle<SceneObject>& object,
                                                const std::vector<TriggerReceivers::Entry>& entries, C& other,
                                                TriggerPhase phase) {
        const uint8_t bit = Traits::TriggerBit(phase);
        uint8_t silent = 0xFF;
        // The object first: while it lives, so do `entries`, which may belong to one of its colliders.
        for (size_t k = 0; k < entries.size(); ++k) {
            if (!object) return std::nullopt;
            const TriggerReceivers::Entry& r = entries[k];
            if (!HandleTable::IsAlive(r.slot, r.generation)) continue;
            Behaviour* behaviour = r.behaviour;
            if (!(behaviour->UnusedTriggers() & bit))
                World::Get().Guard(behaviour, Traits::StepName(phase), [&] { Traits::Call(*behaviour, other, phase); });
            if (!object) return std::nullopt;
            if (HandleTable::IsAlive(r.slot, r.generation)) silent &= behaviour->UnusedTriggers();
        }
        return silent;
    }

    Grid grid_;
    std::vector<C*> colliders_;
    std::vector<C*> dirty_;
    std::unordered_map<const Transform*, std::vector<C*>> byTransform_; // looked up only, never walked
    std::vector<Pair> previous_;
    std::vector<Pair> spareKept_;
    std::vector<Contact> spareNow_;
    std::vector<Event> spareEvents_;
    std::vector<Extent> sweep_; // every collider, in the order of the last sweep
    uint64_t members_ = 0;      // counts joins and leaves
    uint64_t sweptMembers_ = ~uint64_t{0};
    int sweptAxis_ = -1;
};

} // namespace garrison
