/*
 * Checks which trigger callbacks arrive, at whom and in what order, running each typed test once
 * in 2D and once in 3D through the matching helpers Flat and Deep. Probe folds repeated stays and
 * writes to heard by label, for tests that run whole frames; StepProbe writes each call to the
 * single list steps, for tests that advance one step at a time. Both lists are globals that
 * outlive a test: SetUp clears heard, while a test that reads steps clears it itself. The largest
 * test compares each step with a search over all pairs of colliders.
 */
#include "physics_scene.h"

#include "engine/physics/spaces.h"

#include <algorithm>
#include <map>
#include <random>

namespace garrison::testing {
namespace {

// What each probe heard, as "phase other". The stays of one contact are folded into one line, as their number
// depends on how many physics steps the frames held.
std::map<std::string, Strings> heard;

// Each of the six callbacks goes to Note, so one class serves both dimensions and a test reads the
// same lines for either.
class Probe : public Behaviour {
public:
    std::string label;
    // Runs after each recorded call, with the phase and the other collider's object.
    std::function<void(Probe&, const std::string& phase, SceneObject& other)> then;

    void OnTriggerEnter2D(Collider2D& o) override { Note("enter", o); }
    void OnTriggerStay2D(Collider2D& o) override { Note("stay", o); }
    void OnTriggerExit2D(Collider2D& o) override { Note("exit", o); }
    void OnTriggerEnter(Collider& o) override { Note("enter", o); }
    void OnTriggerStay(Collider& o) override { Note("stay", o); }
    void OnTriggerExit(Collider& o) override { Note("exit", o); }

private:
    // Looks backwards for the latest line about this name. After "enter a", "stay a", "exit a",
    // "enter a" the latest is an enter, so the next stay is written again. A name without any line
    // also gives false, which is why a stay is recorded anew once heard has been cleared.
    static bool StaysSinceEnter(const Strings& lines, const std::string& name) {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (*it == "stay " + name) return true;
            if (*it == "enter " + name || *it == "exit " + name) return false;
        }
        return false;
    }

    void Note(const std::string& phase, Component& other) {
        Strings& lines = heard[label];
        const std::string& name = other.sceneObject().name;
        std::string line = phase + " " + name;
        if (phase != "stay" || !StaysSinceEnter(lines, name)) lines.push_back(line);
        // Runs for folded stays too, and comes last: the line is already stored if the hook
        // destroys this probe or starts another step.
        if (then) then(*this, phase, other.sceneObject());
    }
};

// Without a label the object's name is used. Two probes on one object need labels of their own, or
// their lines would mix in one list.
Handle<Probe> Listen(Component& c, std::string label = "") {
    Handle<Probe> p = c.sceneObject().AddComponent<Probe>();
    p->label = label.empty() ? c.sceneObject().name : label;
    return p;
}

// The same scenes in 2D and 3D.
struct Flat {
    using Shape = Collider2D;
    // A size of 2 reaches 1 unit from the centre, so a solid of radius 0.5 overlaps while its
    // centre is less than 1.5 away along an axis.
    static Handle<Collider2D> Trigger(std::string name, Vector3 at, float size = 2) {
        Handle<BoxCollider2D> b = Box2D(std::move(name), at, {size, size});
        b->isTrigger = true;
        return b;
    }
    static Handle<Collider2D> Solid(std::string name, Vector3 at) { return Circle2D(std::move(name), at, 0.5f); }
    static Handle<Collider2D> SecondTrigger(SceneObject& object, float size) {
        Handle<BoxCollider2D> b = object.AddComponent<BoxCollider2D>();
        b->SetSize({size, size});
        b->isTrigger = true;
        return b;
    }
    // The cast isn't checked, so it may be given only what Trigger or SecondTrigger made; Solid
    // makes a circle.
    static void Resize(Collider2D& c, float size) { static_cast<BoxCollider2D&>(c).SetSize({size, size}); }
    // Runs exactly one trigger step, whereas the number of steps inside a frame varies. Tests that
    // compare stays one by one need this.
    static void Step() { TheSpace2D().StepTriggers(); }
    static constexpr uint8_t kEnter = Behaviour::kEnter2D, kStay = Behaviour::kStay2D, kExit = Behaviour::kExit2D;
};
// Offers the same names as Flat, since the typed tests reach both only through TypeParam. A member
// that a test uses must exist in both.
struct Deep {
    using Shape = Collider;
    static Handle<Collider> Trigger(std::string name, Vector3 at, float size = 2) {
        Handle<BoxCollider> b = Box3D(std::move(name), at, {size, size, size});
        b->isTrigger = true;
        return b;
    }
    static Handle<Collider> Solid(std::string name, Vector3 at) { return Sphere3D(std::move(name), at, 0.5f); }
    static Handle<Collider> SecondTrigger(SceneObject& object, float size) {
        Handle<BoxCollider> b = object.AddComponent<BoxCollider>();
        b->SetSize({size, size, size});
        b->isTrigger = true;
        return b;
    }
    static void Resize(Collider& c, float size) { static_cast<BoxCollider&>(c).SetSize({size, size, size}); }
    static void Step() { TheSpace3D().StepTriggers(); }
    static constexpr uint8_t kEnter = Behaviour::kEnter3D, kStay = Behaviour::kStay3D, kExit = Behaviour::kExit3D;
};

template <class D>
class Triggers : public WorldTest {
protected:
    // The global list would otherwise carry lines from the previous test, or from the same test in
    // the other dimension.
    void SetUp() override {
        WorldTest::SetUp();
        heard.clear();
    }
};
using Dimensions = ::testing::Types<Flat, Deep>;
TYPED_TEST_SUITE(Triggers, Dimensions);

TYPED_TEST(Triggers, EnterStayExitReachEveryBehaviourOnBothObjects) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0});
    auto unit = TypeParam::Solid("unit", {10, 0, 0});
    Listen(*zone, "zone1");
    Listen(*zone, "zone2");
    Listen(*unit);
    this->Frames(3);
    EXPECT_TRUE(heard.empty());

    // At x = 0.5 the unit spans 0 .. 1 and lies within the zone's -1 .. 1; at x = 10 it is clear
    // again.
    unit->transform().SetPosition({0.5f, 0, 0});
    this->Frames(3);
    unit->transform().SetPosition({10, 0, 0});
    this->Frames(3);
    const Strings zoneHeard{"enter unit", "stay unit", "exit unit"};
    EXPECT_EQ(heard["zone1"], zoneHeard);
    EXPECT_EQ(heard["zone2"], zoneHeard);
    EXPECT_EQ(heard["unit"], (Strings{"enter zone", "stay zone", "exit zone"}));
}

TYPED_TEST(Triggers, OverlapFromCreationAndAfterResizeEnters) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0}, 0.2f);
    auto inside = TypeParam::Solid("inside", {0, 0, 0});
    auto near = TypeParam::Solid("near", {1.5f, 0, 0});
    Listen(*zone);
    this->Frames(3);
    EXPECT_EQ(heard["zone"], (Strings{"enter inside", "stay inside"}));

    // The zone grows from a reach of 0.1 to 1.5 and now meets "near", which begins at x = 1.
    // Neither collider has moved, so the new size alone must bring the enter. The further stays of
    // "inside" fold into its earlier line.
    TypeParam::Resize(*zone, 3);
    this->Frames(3);
    EXPECT_EQ(heard["zone"], (Strings{"enter inside", "stay inside", "enter near", "stay near"}));
}

TYPED_TEST(Triggers, DisablingEitherSideExitsAndEnablingEntersAgain) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0});
    auto unit = TypeParam::Solid("unit", {0, 0, 0});
    Listen(*zone);
    Listen(*unit);
    this->Frames(3);
    // Only the collider is switched off. The unit's probe stays on its active object and hears the
    // exit like the zone's.
    unit->SetEnabled(false);
    this->Frames(3);
    unit->SetEnabled(true);
    this->Frames(3);
    zone->sceneObject().SetActive(false);
    this->Frames(3);
    // The zone's object is inactive, yet its probes hear the exit: the object is still there to hear it.
    EXPECT_EQ(heard["zone"], (Strings{"enter unit", "stay unit", "exit unit", "enter unit", "stay unit", "exit unit"}));
    EXPECT_EQ(heard["unit"], (Strings{"enter zone", "stay zone", "exit zone", "enter zone", "stay zone", "exit zone"}));
}

TYPED_TEST(Triggers, DestroyedColliderExitsOnlyWhereTheObjectLives) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0});
    auto gone = TypeParam::Solid("gone", {0, 0, 0});
    auto stripped = TypeParam::Solid("stripped", {0.1f, 0, 0});
    Listen(*zone);
    Listen(*gone);
    Listen(*stripped);
    this->Frames(3);
    // With the earlier lines gone, the next stay of each contact is written once more. That makes
    // the step before the destruction visible in the lists below.
    heard.clear();

    Destroy(&gone->sceneObject()); // at the end of this frame
    Destroy(stripped.Get());       // only the collider; its object stays
    this->Frames(3);
    EXPECT_EQ(heard["zone"], (Strings{"stay gone", "stay stripped", "exit gone", "exit stripped"}));
    // The object is gone by the time the contact ends, so its probe has no exit to hear. The
    // stripped object lost only its collider and does hear one.
    EXPECT_EQ(heard["gone"], (Strings{"stay zone"}));
    EXPECT_EQ(heard["stripped"], (Strings{"stay zone", "exit zone"}));
    // Telling the exits of destroyed colliders must not have raised errors on the way.
    EXPECT_EQ(World::Get().ErrorCount(), 0);
}

TYPED_TEST(Triggers, CallbacksComeInCreationOrderWhereverTheCollidersLie) {
    // The zone reaches 2 units each way and holds all three solids at once. Their positions 1.5,
    // -1.5 and 0 don't follow the order of creation, so an order by place would show.
    auto zone = TypeParam::Trigger("zone", {0, 0, 0}, 4);
    TypeParam::Solid("first", {1.5f, 0, 0});
    TypeParam::Solid("second", {-1.5f, 0, 0});
    TypeParam::Solid("third", {0, 0, 0});
    Listen(*zone);
    this->Frames(3);
    // Stops the test here if lines are missing, as begin() + 3 would otherwise run past the end.
    ASSERT_GE(heard["zone"].size(), 3u);
    EXPECT_EQ(Strings(heard["zone"].begin(), heard["zone"].begin() + 3),
              (Strings{"enter first", "enter second", "enter third"}));
}

TYPED_TEST(Triggers, PairsNeedATriggerAndAnotherObject) {
    auto a = TypeParam::Solid("a", {0, 0, 0});
    auto b = TypeParam::Solid("b", {0, 0, 0});
    auto own = TypeParam::Trigger("own", {5, 0, 0});
    // A second collider on the trigger's own object, or one of the other dimension: never paired.
    own->sceneObject().template AddComponent<BoxCollider2D>();
    auto t1 = TypeParam::Trigger("t1", {20, 0, 0});
    auto t2 = TypeParam::Trigger("t2", {20, 0, 0});
    for (auto* c : {a.Raw(), b.Raw(), own.Raw(), t1.Raw(), t2.Raw()})
        Listen(*c);
    this->Frames(3);
    // Uses count because heard[...] would create an entry for a label that has heard nothing.
    EXPECT_EQ(heard.count("a") + heard.count("b") + heard.count("own"), 0u);
    // Two triggers make one pair: each hears the other once.
    EXPECT_EQ(heard["t1"], (Strings{"enter t2", "stay t2"}));
    EXPECT_EQ(heard["t2"], (Strings{"enter t1", "stay t1"}));
}

TYPED_TEST(Triggers, DestroyingObjectsInsideACallbackIsSafe) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0}, 4);
    for (const char* name : {"u1", "u2", "u3"}) {
        auto u = TypeParam::Solid(name, {0, 0, 0});
        // Each unit destroys itself while its own enter is being told, so the step has to go on
        // without that receiver.
        Listen(*u)->then = [](Probe& self, const std::string& phase, SceneObject&) {
            if (phase == "enter") DestroyImmediate(&self.sceneObject());
        };
    }
    // The zone destroys the second unit as soon as it hears of the first, then itself on the second enter.
    Listen(*zone)->then = [](Probe& self, const std::string& phase, SceneObject& other) {
        // Later phases are ignored; only the two enters trigger a destruction.
        if (phase != "enter") return;
        if (other.name == "u1")
            DestroyImmediate(SceneObject::Find("u2").Get());
        else
            DestroyImmediate(&self.sceneObject());
    };
    this->Frames(4);
    // The zone hears of u1 and removes u2, whose contact is then dropped before anyone is told.
    // The contact with u3 comes next, and there the zone removes itself.
    EXPECT_EQ(heard["zone"], (Strings{"enter u1", "enter u3"}));
    EXPECT_EQ(heard["u1"], (Strings{"enter zone"}));
    EXPECT_EQ(heard.count("u2"), 0u);
    // u3 heard its enter from the same contact, after the zone had gone.
    EXPECT_EQ(heard["u3"], (Strings{"enter zone"}));
    EXPECT_EQ(World::Get().ErrorCount(), 0);
    EXPECT_FALSE(SceneObject::Find("zone"));
}

// Every physics step's calls, unfolded: "label phase other".
Strings steps;
// Unlike Probe it folds nothing, and all instances write to one list, so the order between
// different receivers can be compared as well.
class StepProbe : public Behaviour {
public:
    std::string label;
    void OnTriggerEnter2D(Collider2D& o) override { Note("enter", o); }
    void OnTriggerStay2D(Collider2D& o) override { Note("stay", o); }
    void OnTriggerExit2D(Collider2D& o) override { Note("exit", o); }
    void OnTriggerEnter(Collider& o) override { Note("enter", o); }
    void OnTriggerStay(Collider& o) override { Note("stay", o); }
    void OnTriggerExit(Collider& o) override { Note("exit", o); }

private:
    void Note(const char* phase, Component& o) { steps.push_back(label + " " + phase + " " + o.sceneObject().name); }
};

Handle<StepProbe> StepListen(SceneObject& object, std::string label) {
    Handle<StepProbe> p = object.AddComponent<StepProbe>();
    p->label = std::move(label);
    return p;
}

// What a step must tell, worked out by testing every pair of enabled colliders: both boxes touch, then the exact
// shapes, the trigger's first and of two triggers the older one's.
template <class C>
std::vector<std::pair<C*, C*>> ContactsByEveryPair(const std::vector<Handle<C>>& colliders) {
    // Plain search over all pairs that serves as the reference for the step. Its cost grows with
    // the square of the number of colliders, which is fine for a crowd of 44.
    std::vector<std::pair<C*, C*>> found;
    for (const Handle<C>& x : colliders)
        for (const Handle<C>& y : colliders) {
            if (!x->isActiveAndEnabled() || !y->isActiveAndEnabled()) continue;
            // Asking for a smaller id on x takes each pair once with the older collider first, and
            // also rules out a collider with itself. Two solids make no trigger contact.
            if (x->CreationId() >= y->CreationId() || (!x->isTrigger && !y->isTrigger)) continue;
            if (&x->sceneObject() == &y->sceneObject()) continue;
            auto boxX = shapes::BoundsOf(x->WorldShape()), boxY = shapes::BoundsOf(y->WorldShape());
            bool touch = true;
            // The comparison is strict, so boxes that share only a face still go on to the exact
            // test. The length is 2 or 3, which lets one loop serve both dimensions.
            for (int k = 0; k < boxX.min.length(); ++k)
                touch = touch && !(boxX.max[k] < boxY.min[k] || boxY.max[k] < boxX.min[k]);
            if (!touch) continue;
            const C& first = (x->isTrigger) ? *x : *y;
            const C& second = (x->isTrigger) ? *y : *x;
            // The exact test takes the trigger first, but the pair is stored older first, as the
            // order of telling goes by creation.
            if (shapes::Overlap(first.WorldShape(), second.WorldShape())) found.emplace_back(x.Get(), y.Get());
        }
    // The comparison of two steps in the test below walks both lists side by side and relies on
    // this order.
    std::sort(found.begin(), found.end(), [](const auto& p, const auto& q) {
        return std::pair(p.first->CreationId(), p.second->CreationId()) <
               std::pair(q.first->CreationId(), q.second->CreationId());
    });
    return found;
}

TYPED_TEST(Triggers, EveryStepTellsWhatTestingEveryPairFinds) {
    using C = typename TypeParam::Shape;
    // A crowd on a grid of half units, so that many boxes just touch: triggers of several sizes, some turned,
    // solids, and objects that carry two colliders.
    std::mt19937 random(5);
    // Gives multiples of 0.5 from -6 to 6.
    auto coordinate = [&] { return std::uniform_int_distribution<int>(-12, 12)(random) * 0.5f; };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    std::vector<Handle<C>> colliders;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "c" + std::to_string(i);
        // Values in braces are drawn from left to right, so the same seed gives the same crowd. In
        // 2D the depth stays 0 and no number is drawn for it.
        const Vector3 at{coordinate(), coordinate(), TypeParam::kEnter == Behaviour::kEnter3D ? coordinate() : 0};
        // About 60 percent become triggers, in six sizes from 0.5 to 3.
        Handle<C> c = chance(60) ? TypeParam::Trigger(name, at, 0.5f + static_cast<float>(i % 6) * 0.5f)
                                 : TypeParam::Solid(name, at);
        if (chance(25)) c->transform().SetRotation(math::Euler(0, 0, static_cast<float>(i * 17)));
        colliders.push_back(c);
        StepListen(c->sceneObject(), name);
    }
    // Second triggers on some objects: never paired with their own object's collider, paired with the rest.
    for (size_t i = 0; i < 4; ++i)
        colliders.push_back(TypeParam::SecondTrigger(colliders[i * 7]->sceneObject(), 1.5f));

    // Holds plain pointers from one step to the next, which works because colliders here are moved
    // and switched but not destroyed.
    std::vector<std::pair<C*, C*>> before;
    int told = 0;
    for (int step = 0; step < 60; ++step) {
        for (Handle<C>& c : colliders) {
            // Keeps the depth of each collider, so that in 2D they stay in one plane.
            if (chance(30)) c->transform().SetPosition({coordinate(), coordinate(), c->transform().position().z});
            // An occasional switch makes contacts begin and end without any movement.
            if (chance(3)) c->SetEnabled(!c->enabled());
        }
        std::vector<std::pair<C*, C*>> now = ContactsByEveryPair(colliders);
        Strings expected;
        auto tell = [&](const std::pair<C*, C*>& p, const char* phase) {
            // Each contact is told twice: first to the object of the older collider, then to that
            // of the younger.
            expected.push_back(p.first->sceneObject().name + " " + phase + " " + p.second->sceneObject().name);
            expected.push_back(p.second->sceneObject().name + " " + phase + " " + p.first->sceneObject().name);
        };
        auto key = [](const std::pair<C*, C*>& p) { return std::pair(p.first->CreationId(), p.second->CreationId()); };
        size_t i = 0, j = 0;
        // Walks both sorted lists together. A pair found only in before has ended, one found only
        // in now is new, and one in both stays. With before (1,2), (1,4) and now (1,3), (1,4) the
        // result is exit (1,2), enter (1,3), stay (1,4): the phases mix, and only the ids set the
        // order.
        while (i < before.size() || j < now.size()) {
            if (j == now.size() || (i < before.size() && key(before[i]) < key(now[j])))
                tell(before[i++], "exit");
            else if (i == before.size() || key(now[j]) < key(before[i]))
                tell(now[j++], "enter");
            else {
                tell(now[j++], "stay");
                ++i;
            }
        }
        steps.clear();
        TypeParam::Step();
        // Compares the complete sequence, so a missing call, an extra one and a wrong order all
        // fail. ASSERT ends the test at the first step that differs, as later ones would build on
        // it.
        ASSERT_EQ(steps, expected) << "step " << step;
        told += static_cast<int>(expected.size());
        before = std::move(now);
    }
    EXPECT_GT(told, 500); // the crowd was in contact enough to tell an order apart
    EXPECT_EQ(World::Get().ErrorCount(), 0);
}

TYPED_TEST(Triggers, BehavioursAddedOrRemovedBetweenStepsHearFromTheNextStep) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0});
    auto unit = TypeParam::Solid("unit", {0, 0, 0});
    StepListen(zone->sceneObject(), "z1");
    steps.clear();
    TypeParam::Step();
    // The unit has no behaviour yet, so its side of the contact tells nobody.
    EXPECT_EQ(steps, (Strings{"z1 enter unit"}));

    // Added between steps: the next step's stay reaches it, after the older one.
    Handle<StepProbe> z2 = StepListen(zone->sceneObject(), "z2");
    Handle<StepProbe> u1 = StepListen(unit->sceneObject(), "u1");
    steps.clear();
    TypeParam::Step();
    // The contact is already known, so the newcomers start with a stay and get no enter for it.
    // The zone's behaviours come before the unit's because the zone is older.
    EXPECT_EQ(steps, (Strings{"z1 stay unit", "z2 stay unit", "u1 stay zone"}));

    // Removed between steps: silent from the next step on, the others unchanged; a new one takes its place last.
    DestroyImmediate(z2.Get());
    StepListen(zone->sceneObject(), "z3");
    steps.clear();
    TypeParam::Step();
    EXPECT_EQ(steps, (Strings{"z1 stay unit", "z3 stay unit", "u1 stay zone"}));

    // With its only behaviour removed, the unit drops out of the exit that follows.
    DestroyImmediate(u1.Get());
    unit->transform().SetPosition({10, 0, 0});
    steps.clear();
    TypeParam::Step();
    EXPECT_EQ(steps, (Strings{"z1 exit unit", "z3 exit unit"}));
    EXPECT_EQ(World::Get().ErrorCount(), 0);
}

TYPED_TEST(Triggers, ABehaviourAddedByACallbackHearsTheRestOfThatStep) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0}, 4);
    TypeParam::Solid("u1", {0, 0, 0});
    TypeParam::Solid("u2", {0, 0, 0});
    auto first = Listen(*zone);
    // Adds a behaviour to the very object whose behaviours are being told. The new one writes to
    // steps and the probe to heard, so the two can be checked apart.
    first->then = [](Probe& self, const std::string& phase, SceneObject& other) {
        if (phase == "enter" && other.name == "u1") StepListen(self.sceneObject(), "late");
    };
    steps.clear();
    // A single step tells both enters, that of u1 before that of u2.
    TypeParam::Step();
    // Added while the enter of u1 was being told: it hears the enter of u2, in the same step.
    EXPECT_EQ(steps, (Strings{"late enter u2"}));
    EXPECT_EQ(heard["zone"], (Strings{"enter u1", "enter u2"}));
}

// Overrides only the exit: the enter and stay it lacks are skipped once they have shown so, the exit still comes.
class ExitOnly : public Behaviour {
public:
    int exits = 0;
    void OnTriggerExit2D(Collider2D&) override { ++exits; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

TYPED_TEST(Triggers, CallbacksAClassLacksAreSkippedAndTheOthersStillCome) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0});
    auto unit = TypeParam::Solid("unit", {0, 0, 0});
    Handle<ExitOnly> exitOnly = zone->sceneObject().template AddComponent<ExitOnly>();
    Handle<Probe> probe = Listen(*zone);
    // The first step tells the enter and the second the stay. A phase shows as unused only after
    // it has been tried, so both steps are needed before the check.
    TypeParam::Step();
    TypeParam::Step();
    // The mask keeps the bits of the dimension under test. The exit bit stays clear because this
    // class overrides it.
    EXPECT_EQ(exitOnly->UnusedTriggers() & (TypeParam::kEnter | TypeParam::kStay | TypeParam::kExit),
              TypeParam::kEnter | TypeParam::kStay);
    // Probe overrides all six callbacks, so no bit may be set, in either dimension.
    EXPECT_EQ(probe->UnusedTriggers(), 0);
    unit->transform().SetPosition({10, 0, 0});
    TypeParam::Step();
    // The exit must arrive although the two phases before it were being skipped.
    EXPECT_EQ(exitOnly->exits, 1);
    EXPECT_EQ(heard["zone"], (Strings{"enter unit", "stay unit", "exit unit"}));
}

TYPED_TEST(Triggers, AnObjectPassedOverForLackingAPhaseHearsItOnceABehaviourTakesIt) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0});
    TypeParam::Solid("unit", {0, 0, 0});
    Handle<ExitOnly> exitOnly = zone->sceneObject().template AddComponent<ExitOnly>();
    for (int i = 0; i < 3; ++i)
        TypeParam::Step(); // the zone's object takes no enter or stay from now on
    // A behaviour that does take stays has to lift the skipping for the whole object. It joins
    // after the enter was told, so a stay is the first thing it hears.
    Listen(*zone);
    TypeParam::Step();
    TypeParam::Step();
    EXPECT_EQ(heard["zone"], (Strings{"stay unit"}));
    // The contact has lasted throughout, so no exit was due.
    EXPECT_EQ(exitOnly->exits, 0);
}

TYPED_TEST(Triggers, AStepRunFromACallbackTellsEveryReceiver) {
    auto zone = TypeParam::Trigger("zone", {0, 0, 0});
    TypeParam::Solid("unit", {0, 0, 0});
    StepListen(zone->sceneObject(), "z1");
    bool nested = false;
    // Sits between z1 and z2 in the order of behaviours, so the inner step starts when z1 has
    // heard the enter and z2 has not.
    Listen(*zone)->then = [&](Probe&, const std::string& phase, SceneObject&) {
        if (phase != "enter" || nested) return;
        nested = true;
        TypeParam::Step(); // while the outer step is telling this object's behaviours
    };
    StepListen(zone->sceneObject(), "z2");
    steps.clear();
    TypeParam::Step();
    // The inner step already knows the contact and tells everyone a stay. Then the outer one
    // resumes with the receiver it had not reached, so z2 hears its enter after a stay.
    EXPECT_EQ(steps, (Strings{"z1 enter unit", "z1 stay unit", "z2 stay unit", "z2 enter unit"}));
    steps.clear();
    TypeParam::Step();
    // The next step tells each receiver once, so the nested run has left nothing doubled or lost.
    EXPECT_EQ(steps, (Strings{"z1 stay unit", "z2 stay unit"}));
    EXPECT_EQ(World::Get().ErrorCount(), 0);
}

} // namespace
} // namespace garrison::testing
