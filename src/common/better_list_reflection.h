#pragma once
// How the game code reaches a BetterList<T> by name. Every element type is declared the same way, in the .cpp
// of the library that owns the element type:
//
//     GARRISON_REFLECT_NAMED(BetterList<Handle<Image>>, "BetterList<Image>") { DeclareBetterList(r); }
//
// The buffer and the array from ToArray are the list's own array, as they are natively, and GetEnumerator
// gives an enumerator that keeps the list alive and reads its count at every step.

#include "common/better_list.h"
#include "engine/reflect.h"

#include <stdexcept>
#include <string>

namespace garrison {

// Walks a list reached by name: MoveNext steps while the index is below the list's current count.
template <class T>
class BetterListEnumerator {
public:
    BetterListEnumerator() = default;
    BetterListEnumerator(Value owner, const BetterList<T>* list) : owner_(std::move(owner)), list_(list) {}

    bool MoveNext() {
        if (list_ == nullptr) return false;
        ++index_;
        return Valid();
    }
    T Current() const {
        if (!Valid()) throw std::out_of_range("BetterList enumerator is not on an element");
        return list_->Get(index_);
    }
    [[noreturn]] void Reset() { throw std::logic_error("BetterList enumerator cannot be reset"); }

private:
    bool Valid() const { return list_ != nullptr && index_ >= 0 && index_ < list_->size && index_ < list_->Capacity(); }

    Value owner_; // keeps the list alive while the enumerator is used
    const BetterList<T>* list_ = nullptr;
    int32_t index_ = -1;
};

namespace detail {

// The buffer as the game code sees it: a live view of the array itself.
template <class T>
Value BufferView(const BetterList<T>& list) {
    const TypeInfo& array = TypeOf<std::vector<T>>();
    return list.buffer ? Value::Reference(array, list.buffer.get(), list.buffer) : Value::Null(array);
}

// An array from the game code becomes the buffer itself when it is one (a view of a native array), else a copy.
template <class T>
void SetBuffer(BetterList<T>& list, const Value& array) {
    std::shared_ptr<std::vector<T>> buffer;
    if (array.Type() == &TypeOf<std::vector<T>>() && array.Holder())
        buffer = std::shared_ptr<std::vector<T>>(array.Holder(), static_cast<std::vector<T>*>(array.Ptr()));
    else if (!array.IsVoid() && !array.IsNull())
        buffer = std::make_shared<std::vector<T>>(FromValue<std::vector<T>>(array));
    const int32_t capacity = buffer ? static_cast<int32_t>(buffer->size()) : 0;
    if (list.size > capacity)
        throw std::out_of_range("BetterList buffer of " + std::to_string(capacity) + " cannot hold its " +
                                std::to_string(list.size) + " elements");
    list.buffer = std::move(buffer);
}

template <class T>
void DeclareBetterListEnumerator(Reflector<BetterListEnumerator<T>>& r) {
    r.Method("MoveNext", &BetterListEnumerator<T>::MoveNext);
    r.Property("Current", &BetterListEnumerator<T>::Current);
    r.Method("Reset", &BetterListEnumerator<T>::Reset);
}

} // namespace detail

template <class T>
void DeclareBetterList(Reflector<BetterList<T>>& r) {
    using L = BetterList<T>;
    // Its enumerator is registered beside it, named after it: BetterList<X> has BetterListEnumerator<X>.
    static const std::string enumeratorName =
        "BetterListEnumerator" + ClassType<L>().name.substr(std::string_view("BetterList").size());
    static const detail::Registrar<BetterListEnumerator<T>> enumerator(enumeratorName,
                                                                       &detail::DeclareBetterListEnumerator<T>);

    r.template Constructor<>();
    // A field of the list, reached through accessors so that it is the array itself, not a copy.
    FieldInfo& buffer = r.Property(
        "buffer", [](L& l) { return detail::BufferView(l); }, [](L& l, Value array) { detail::SetBuffer(l, array); });
    buffer.type = &TypeOf<std::vector<T>>();
    buffer.isProperty = false;
    // A count set by name must fit the buffer: every member relies on 0 <= size <= capacity.
    r.Property(
        "size", [](L& l) { return l.size; },
        [](L& l, int32_t v) {
            if (v < 0 || v > l.Capacity())
                throw std::out_of_range("BetterList size " + std::to_string(v) + " outside 0.." +
                                        std::to_string(l.Capacity()));
            l.size = v;
        });
    // The enumerator holds the list's own value, which keeps the list alive, so it is made by the invoker,
    // which sees that value; the declaration gives the signature.
    r.Method("GetEnumerator", [](L& l) { return std::make_shared<BetterListEnumerator<T>>(Value(), &l); }).invoker =
        [](const MethodInfo&, void* list, const Value& self, std::span<Value>) -> Value {
        return ToValue(std::make_shared<BetterListEnumerator<T>>(self, static_cast<const L*>(list)));
    };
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
         l.ToArray();
         return detail::BufferView(l);
     }).result = &TypeOf<std::vector<T>>();
    r.Method("Sort", [](L& l, std::function<int(T, T)> comparer) {
        if (!comparer) return;
        l.Sort([&comparer](const T& a, const T& b) { return comparer(a, b); });
    });
}

} // namespace garrison
