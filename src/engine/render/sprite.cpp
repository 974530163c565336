/*
 * Cuts sprites out of textures and converts their stored pixel measures into the two forms drawing
 * needs: texture coordinates for sampling and a box in world units for placement. Both conversions
 * are worked out from the public fields on each call, so a changed rect or pivot counts from the
 * next call.
 */
#include "engine/render/sprite.h"

#include "engine/reflect.h"
#include "engine/render/texture.h"

namespace garrison {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 normalizedPivot,
                                       float pixelsPerUnit, Vector4 border) {
    auto sprite = std::make_shared<Sprite>();
    if (texture) sprite->name = texture->name;
    sprite->texture = std::move(texture);
    sprite->rect = rect;
    // The fraction becomes pixels here: (0.5, 0) on a 64 by 32 rect is stored as (32, 0).
    sprite->pivot = {normalizedPivot.x * rect.width, normalizedPivot.y * rect.height};
    sprite->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    sprite->border = border;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
    // The size has to be read before the call below moves `texture` away.
    Rect rect{0, 0, texture ? static_cast<float>(texture->width()) : 0.0f,
              texture ? static_cast<float>(texture->height()) : 0.0f};
    return Create(std::move(texture), rect, {0.5f, 0.5f}, pixelsPerUnit);
}

Rect Sprite::uvRect() const {
    // A missing or zero-sized texture yields the full 0..1 range, which avoids a division by zero.
    if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

Bounds Sprite::bounds() const {
    // Repeats the fallback of Create because the field is public and may have been set to zero
    // since.
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    // A 200 by 100 rect with pivot (100, 50) at 100 pixels per unit gives min (-1, -0.5) and size
    // (2, 1), hence centre (0, 0) and half size (1, 0.5).
    Vector3 min{-pivot.x / ppu, -pivot.y / ppu, 0};
    Vector3 size{rect.width / ppu, rect.height / ppu, 0};
    return {min + size * 0.5f, size * 0.5f};
}

GARRISON_REFLECT(Sprite) {
    r.Field("name", &Sprite::name);
    r.Property("texture", &Sprite::texture);
    r.Property("rect", &Sprite::rect);
    r.Property("pivot", &Sprite::pivot);
    r.Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
    r.Property("border", &Sprite::border);
    r.Property("textureRect", [](Sprite& s) { return s.rect; });
    r.Property("bounds", &Sprite::bounds);
    r.Static("Create",
             [](std::shared_ptr<Texture2D> t, Rect rect, Vector2 pivot) { return Sprite::Create(t, rect, pivot); });
    r.Static("Create", [](std::shared_ptr<Texture2D> t, Rect rect, Vector2 pivot, float ppu) {
        return Sprite::Create(t, rect, pivot, ppu);
    });
}

} // namespace garrison
