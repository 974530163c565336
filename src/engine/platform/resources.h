#pragma once
// Resources: the built-in assets shipped under <content>/Resources, loaded by path without extension.
//
//     auto text = Resources::Load<TextAsset>("Fix/FixLocalization");   // Resources/Fix/FixLocalization.txt
//
// Each asset type registers a loader with the file extensions it decodes; a load picks the file whose
// extension has a loader of the wanted type (or of any type, untyped). Loaded assets are cached by file and
// type until UnloadUnusedAssets finds nobody else holding them. A converter turns an asset of one type into
// another (a template gives its components), so loading a component type from a template works.
//
// A file that fails to decode is logged once per load, naming the file, and gives a null result. Paths are
// relative to the Resources folder and cannot leave it.

#include "engine/reflect.h"
#include "engine/routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace garrison {

// A text or binary file: its bytes as they are, and the same bytes as text.
struct TextAsset {
    std::string name;
    std::string text;
    std::vector<uint8_t> bytes;
};

// How a loaded asset of type T is held: engine objects by handle, everything else by shared pointer.
template <class T>
using AssetRef = std::conditional_t<std::is_base_of_v<Object, T>, Handle<T>, std::shared_ptr<T>>;

// A loading operation that finishes in a later frame; a routine waits for it with co_await or WaitFor.
class ResourceRequest : public Waitable, public std::enable_shared_from_this<ResourceRequest> {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    // The asset, or a null value when there is none; void until done.
    const Value& asset() const { return asset_; }
    bool keepWaiting() const override { return !done_; }

    // Marks the request done with `asset` and resumes the routines waiting on it.
    void Finish(Value asset);

    // co_await support: resumes the awaiting routine as soon as the request finishes.
    struct Awaiter {
        std::shared_ptr<ResourceRequest> request;
        bool await_ready() const noexcept { return request->done_; }
        void await_suspend(std::coroutine_handle<Routine::promise_type> h);
        void await_resume() const noexcept {}
    };

private:
    bool done_ = false;
    Value asset_;
    std::vector<std::shared_ptr<std::function<void()>>> wakes_;
};

inline ResourceRequest::Awaiter operator co_await(std::shared_ptr<ResourceRequest> request) {
    return {std::move(request)};
}

class Resources {
public:
    // `path` names the asset: its resource path (or bundle entry) without the extension, e.g. "Units/Hero".
    using Loader = std::function<Value(std::span<const uint8_t> bytes, const std::string& path)>;
    using Converter = std::function<Value(const Value& asset, const TypeInfo& wanted)>;

    // `extensions` without the leading dot, compared without case; an extension may hold dots
    // ("template.json"). A loader throws (or returns a void or null value) when the bytes do not decode.
    static void RegisterLoader(const TypeInfo& type, std::vector<std::string> extensions, Loader loader);
    // Turns assets of `assetType` into other types; returns a null or void value when it has none of `wanted`.
    // With `produces`, it is only asked for types derived from that one (a template: components), so loads of
    // other types need not decode such assets.
    static void RegisterConverter(const TypeInfo& assetType, Converter converter, const TypeInfo* produces = nullptr);

    // The asset at `path` of any type; a null value when there is none. Several files with the same path
    // and different extensions: the first by file name.
    static Value Load(const std::string& path);
    // The asset at `path` of `type` (or a type derived from it); a null value of `type` when there is none.
    static Value Load(const std::string& path, const TypeInfo& type);
    template <class T>
    static AssetRef<T> Load(const std::string& path) {
        return FromValue<AssetRef<T>>(Load(path, TypeOf<AssetRef<T>>()));
    }

    // Every asset of `type` under the folder `path` and its sub-folders, ordered by file path; "" is the
    // whole Resources folder.
    static std::vector<Value> LoadAll(const std::string& path, const TypeInfo& type);
    static std::vector<Value> LoadAll(const std::string& path);
    template <class T>
    static std::vector<AssetRef<T>> LoadAll(const std::string& path) {
        std::vector<AssetRef<T>> out;
        for (const Value& v : LoadAll(path, TypeOf<AssetRef<T>>()))
            out.push_back(FromValue<AssetRef<T>>(v));
        return out;
    }

    // Loads in a later frame; `type` null loads any type. Requests finish in the order they were made.
    static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& path, const TypeInfo* type = nullptr);
    // Requests not yet finished.
    static size_t PendingCount();

    // Forgets cached assets that nothing else holds; returns how many were dropped.
    static size_t UnloadUnusedAssets();

    // Decodes `bytes` of the file `fileName` (whose extension picks the loader) as `type` (null: any type).
    // A null value when no loader fits; logs the error, naming `origin` (default: the file name), and gives a
    // null value when decoding fails. Asset bundles and downloaded files decode through this too.
    static Value Decode(std::span<const uint8_t> bytes, const std::string& fileName, const TypeInfo* type,
                        const std::string& origin = "");
    // Whether some loader handles the extension of `fileName`, for `type` (null: any type).
    static bool CanDecode(const std::string& fileName, const TypeInfo* type);
    // Converts a decoded asset to `type`: the asset itself when it is one, else through a converter.
    static Value Convert(const Value& asset, const TypeInfo& type);
    // `fileName` without its extension: the longest registered one, else the text from its last dot.
    static std::string StripExtension(const std::string& fileName);
    // Runs `load` in a later frame, like LoadAsync, and answers the request with its result.
    static std::shared_ptr<ResourceRequest> LoadLater(std::function<Value()> load);

    // Registers the frame hook that finishes asynchronous loads. It is registered before main runs; calling
    // it again does nothing.
    static void Install();
    // Finishes due asynchronous loads; the hook calls it each frame. Exposed for tests.
    static void Update();
    // Forgets the cache and pending requests (loaders stay): for tests and content switches.
    static void Clear();
};

} // namespace garrison
