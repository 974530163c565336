// Images in the built-in resources and asset bundles decode into textures; asking for a sprite gives one made
// of the whole texture.

#include "engine/platform/resources.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <filesystem>

namespace garrison {

[[maybe_unused]] static const bool kImageLoaders = [] {
    Resources::RegisterLoader(ClassType<Texture2D>(), {"png", "jpg", "jpeg", "svg"},
                              [](std::span<const uint8_t> bytes, const std::string& path) -> Value {
                                  auto texture = std::make_shared<Texture2D>();
                                  if (!texture->LoadImage(bytes)) throw std::runtime_error("not an image: " + path);
                                  texture->name = std::filesystem::path(path).stem().string();
                                  return ToValue(texture);
                              });
    Resources::RegisterConverter(
        ClassType<Texture2D>(),
        [](const Value& asset, const TypeInfo& wanted) -> Value {
            auto texture = FromValue<std::shared_ptr<Texture2D>>(asset);
            if (!texture) return Value::Null(wanted);
            return ToValue(Sprite::Create(texture));
        },
        &ClassType<Sprite>());
    return true;
}();

} // namespace garrison
