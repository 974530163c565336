#pragma once
// CollisionSpace: the enabled colliders of one dimension, their broad phase, and their trigger contacts.
//
// A collider joins when it is enabled and leaves when it is disabled or destroyed, so the space never holds a
// collider that is gone. Moves reach it through the transforms' change listener and shape changes through
// MarkDirty; both only queue the collider, and Sync, which every query and step runs first, brings the queued
// ones up to date. The trigger step finds the overlapping pairs afresh each time and compares them with the
// step before; the pairs are kept sorted by creation ids, which fixes the order of the callbacks.

#include "engine/layers.h"
#include "engine/physics/spatial_grid.h"
#include "engine/scene_object.h"
#include "engine/world.h"

#include <algorithm>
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
        std::vector<Pair> now = std::move(spareNow_);
        now.clear();
        for (C* t : colliders_) {
            if (!t->isTrigger) continue;
            grid_.Query(Traits::BoxOf(t->shape_), [&](void* user) {
                C* o = static_cast<C*>(user);
                if (o == t || &o->sceneObject() == &t->sceneObject()) return;
                if (o->isTrigger && o->creationId_ < t->creationId_) return; // that trigger's own pass finds it
                if (!Traits::Overlap(t->shape_, o->shape_)) return;
                now.push_back(MakePair(*t, *o));
            });
        }
        std::sort(now.begin(), now.end(), [](const Pair& x, const Pair& y) { return x.Key() < y.Key(); });

        std::vector<Event> events = std::move(spareEvents_);
        events.clear();
        size_t i = 0, j = 0;
        while (i < previous_.size() || j < now.size()) {
            if (j == now.size() || (i < previous_.size() && previous_[i].Key() < now[j].Key()))
                events.push_back({TriggerPhase::Exit, previous_[i++]});
            else if (i == previous_.size() || now[j].Key() < previous_[i].Key())
                events.push_back({TriggerPhase::Enter, now[j++]});
            else {
                events.push_back({TriggerPhase::Stay, now[j++]});
                ++i;
            }
        }
        std::vector<Pair> ended = std::exchange(previous_, std::move(now));
        ended.clear();
        spareNow_ = std::move(ended);
        for (const Event& e : events)
            Deliver(e);
        events.clear();
        spareEvents_ = std::move(events);
    }

private:
    struct Pair {
        uint64_t idA, idB;
        Handle<C> a, b;
        std::tuple<uint64_t, uint64_t> Key() const { return {idA, idB}; }
    };
    struct Event {
        TriggerPhase phase;
        Pair pair;
    };

    static Pair MakePair(C& x, C& y) {
        if (y.creationId_ < x.creationId_) return {y.creationId_, x.creationId_, Handle<C>(&y), Handle<C>(&x)};
        return {x.creationId_, y.creationId_, Handle<C>(&x), Handle<C>(&y)};
    }

    static void Deliver(const Event& e) {
        C* a = e.pair.a.Raw();
        C* b = e.pair.b.Raw();
        if (a == nullptr || b == nullptr) return; // reclaimed by a scene load: nothing left to tell
        if (e.phase != TriggerPhase::Exit) {
            // A callback earlier in this step may have switched one off; its exit comes with the next step.
            if (!e.pair.a || !e.pair.b || a->proxy_ < 0 || b->proxy_ < 0) return;
        }
        DeliverTo(e.pair.a, *b, e.phase);
        DeliverTo(e.pair.b, *a, e.phase);
    }

    // Calls the phase's callback on every behaviour of `self`'s object, with `other`, while the object lives.
    // The behaviours are those the object has at this call, read again only when its components changed; one
    // that lacks the callback is skipped once it has shown so.
    static void DeliverTo(const Handle<C>& selfHandle, C& other, TriggerPhase phase) {
        C* self = selfHandle.Raw();
        if (self == nullptr) return;
        Handle<SceneObject> object = self->sceneObjectHandle();
        if (!object) return;
        TriggerReceivers& cache = self->receivers_;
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
        }
        cache.busy = true;
        CallReceivers(object, cache.entries, other, phase);
        // A callback may have had the collider's memory reclaimed; the handle tells.
        if (C* still = selfHandle.Raw()) still->receivers_.busy = false;
    }

    static void ReadReceivers(const SceneObject& object, std::vector<TriggerReceivers::Entry>& entries) {
        entries.clear();
        for (Component* c : object.Components())
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                Handle<Behaviour> h(b);
                entries.push_back({b, h.Slot(), h.GenerationNumber()});
            }
    }

    static void CallReceivers(const Handle<SceneObject>& object, const std::vector<TriggerReceivers::Entry>& entries,
                              C& other, TriggerPhase phase) {
        const uint8_t bit = Traits::TriggerBit(phase);
        // The object first: while it lives, so do `entries`, which may belong to one of its colliders.
        for (size_t k = 0; object && k < entries.size(); ++k) {
            const TriggerReceivers::Entry& r = entries[k];
            if (!HandleTable::IsAlive(r.slot, r.generation)) continue;
            Behaviour* behaviour = r.behaviour;
            if (behaviour->UnusedTriggers() & bit) continue;
            World::Get().Guard(behaviour, Traits::StepName(phase), [&] { Traits::Call(*behaviour, other, phase); });
        }
    }

    Grid grid_;
    std::vector<C*> colliders_;
    std::vector<C*> dirty_;
    std::unordered_map<const Transform*, std::vector<C*>> byTransform_; // looked up only, never walked
    std::vector<Pair> previous_;
    std::vector<Pair> spareNow_;
    std::vector<Event> spareEvents_;
};

} // namespace garrison
