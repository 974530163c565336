#pragma once
// BattleLittleMap: the mini-map. The spawner announces every unit to the game, which adds it here: each unit
// gets a pooled coloured dot (green for the player, red for the enemy) under `unitParent`, placed every second
// frame at the unit's position relative to `mapCamera`. A unit's death hands its dot back; its entry goes once
// its object is gone, and an entry that outlives its object gives its dot back then. When the pool's 200 dots
// are all on the map, a further unit gets none.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ordered_map.h"
#include "engine/scene_object.h"

#include <memory>
#include <string>
#include <vector>

namespace garrison {

class Transform;

class BattleLittleMap : public Behaviour {
public:
    enum class UnitType : int32_t { Player = 0, Enemy = 1 };

    // One unit on the map: its scene object and its side.
    class MapUnitGameObj {
    public:
        Handle<SceneObject> go;
        UnitType unitType = UnitType::Player;
    };

    // The pool's creation limit for dots.
    static constexpr int kDotLimit = 200;

    const std::string unitPrefabName = "UnitPrefab";
    Handle<Transform> mapCamera;
    float scale = 1;
    float s = 360;
    float hws = 1;
    Handle<Transform> unitParent;
    // Unit object (by instance id, in insertion order) -> its dot.
    OrderedMap<int, Handle<SceneObject>> dicUnitGo;
    std::vector<std::shared_ptr<MapUnitGameObj>> list;

    // Gives the unit a dot unless it has one; nothing when the pool has no dot left.
    void Add(std::shared_ptr<MapUnitGameObj> mapUnit);
    // Hands the unit's dot back to the pool; nothing when it has none.
    void Delete(Handle<SceneObject> go);
    void SetMapPos(const std::shared_ptr<MapUnitGameObj>& mapUnit);
    void MapPos(Handle<SceneObject> dot, Vector3 p);

    void Awake() override;
    void Update() override;
};

} // namespace garrison
