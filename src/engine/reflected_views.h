#pragma once
// ReflectedViews: the views that a mapping (the message codec, the JSON mapper) builds of reflected types, each
// built once and kept for the run.
//
// A view refers to the views of its members' types, which may refer back to it, so a view is entered before it
// is built. When a build fails, every view inserted by the outermost build still running is dropped with it:
// they may already refer to the one that failed. Callers hold `mutex` around Resolve.

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace garrison {

struct TypeInfo;

// `View` derives from `Interface` and has a constructor taking the type and a Build(resolve) that fills it.
template <class View, class Interface>
class ReflectedViews {
public:
    using Resolver = const Interface& (*)(const TypeInfo&);

    std::recursive_mutex mutex;

    // The view of `type`; `resolve` is handed to Build for the views of the members' types.
    const Interface& Resolve(const TypeInfo& type, Resolver resolve) {
        if (auto it = views_.find(&type); it != views_.end()) return *it->second;
        auto view = std::make_unique<View>(type);
        View& built = *view;
        views_.emplace(&type, std::move(view));
        building_.push_back(&type);
        ++depth_;
        try {
            built.Build(resolve);
        } catch (...) {
            views_.erase(&type);
            if (--depth_ == 0) {
                for (const TypeInfo* t : building_)
                    views_.erase(t);
                building_.clear();
            }
            throw;
        }
        if (--depth_ == 0) building_.clear();
        return built;
    }

private:
    std::map<const TypeInfo*, std::unique_ptr<View>> views_;
    std::vector<const TypeInfo*> building_;
    int depth_ = 0;
};

} // namespace garrison
