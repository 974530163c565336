#include "common/better_list.h"

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

#include <stdexcept>
#include <string>

namespace garrison {
namespace {

// The members the game code reaches, the same for every element type. The array ToArray gives is handed over
// as a list of the elements.
template <class T>
void DeclareBetterList(Reflector<BetterList<T>>& r) {
    using L = BetterList<T>;
    // A count set by name must fit the buffer: every member relies on 0 <= size <= capacity.
    r.Property("size", [](L& l) { return l.size; }, [](L& l, int32_t v) {
        if (v < 0 || v > l.Capacity())
            throw std::out_of_range("BetterList size " + std::to_string(v) + " outside 0.." +
                                    std::to_string(l.Capacity()));
        l.size = v;
    });
    r.Method("get_Item", [](L& l, int32_t i) { return l.Get(i); });
    r.Method("set_Item", [](L& l, int32_t i, T v) { l.Set(i, std::move(v)); });
    r.Method("AllocateMore", &L::AllocateMore);
    r.Method("Trim", &L::Trim);
    r.Method("Clear", &L::Clear);
    r.Method("Release", &L::Release);
    r.Method("Add", [](L& l, T item) { l.Add(std::move(item)); });
    r.Method("Insert", [](L& l, int32_t index, T item) { l.Insert(index, std::move(item)); });
    r.Method("Contains", [](L& l, T item) { return l.Contains(item); });
    r.Method("IndexOf", [](L& l, T item) { return l.IndexOf(item); });
    r.Method("Remove", [](L& l, T item) { return l.Remove(item); });
    r.Method("RemoveAt", &L::RemoveAt);
    r.Method("Pop", &L::Pop);
    r.Method("ToArray", [](L& l) {
        auto array = l.ToArray();
        return array ? *array : std::vector<T>();
    });
    r.Method("Sort", [](L& l, std::function<int(T, T)> comparer) {
        if (!comparer) return;
        l.Sort([&comparer](const T& a, const T& b) { return comparer(a, b); });
    });
}

} // namespace

GARRISON_REFLECT_NAMED(BetterList<Handle<SceneObject>>, "BetterList<SceneObject>") { DeclareBetterList(r); }
GARRISON_REFLECT_NAMED(BetterList<Handle<Transform>>, "BetterList<Transform>") { DeclareBetterList(r); }
GARRISON_REFLECT_NAMED(BetterList<Vector2>, "BetterList<Vector2>") { DeclareBetterList(r); }
GARRISON_REFLECT_NAMED(BetterList<Vector3>, "BetterList<Vector3>") { DeclareBetterList(r); }

} // namespace garrison
