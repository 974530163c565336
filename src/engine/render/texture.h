#pragma once
// Texture2D: an image in memory with per-pixel access, drawn through the backend.
//
// Pixels are 8-bit RGBA. (0, 0) is the lower left pixel. Pixel changes become visible in drawing after Apply;
// the backend uploads its copy lazily, the first time the texture is drawn after a change.

#include "engine/math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace garrison {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture2D {
public:
    Texture2D() = default;
    // A texture of the given size, every pixel transparent black.
    Texture2D(int width, int height);
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;
    ~Texture2D();

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    int width() const { return width_; }
    int height() const { return height_; }

    // Out-of-range coordinates are clamped (wrap Clamp) or repeated (wrap Repeat); an empty texture gives clear.
    Color GetPixel(int x, int y) const;
    // Out-of-range coordinates are ignored.
    void SetPixel(int x, int y, Color color);
    // All pixels, row by row from the bottom row up.
    std::vector<Color> GetPixels() const;
    // Replaces all pixels; false (nothing changed) unless exactly width × height colours are given.
    bool SetPixels(const std::vector<Color>& colors);
    // Changes the size; the content becomes transparent black.
    void Resize(int width, int height);
    // Makes pixel changes visible to drawing.
    void Apply();

    // Decodes a PNG, JPEG or SVG image, taking its size. False when the bytes are not an image or one larger
    // than 16384 pixels a side; the texture is then left as it was.
    bool LoadImage(std::span<const uint8_t> bytes);
    // Reads and decodes an image file; null when it cannot be read or decoded.
    static std::shared_ptr<Texture2D> FromFile(const std::string& path);
    // A texture holding a copy of 8-bit RGBA rows given top row first, as decoders and font rasterisers produce.
    static std::shared_ptr<Texture2D> FromRgba(int width, int height, std::span<const uint8_t> topDownRgba);
    // Replaces size and pixels with 8-bit RGBA rows given top row first, as a movie's pictures come; false
    // (nothing changed) unless exactly width × height × 4 bytes are given.
    bool SetTopDownRgba(int width, int height, std::span<const uint8_t> topDownRgba);

    // Bumped by Apply and by every size or image change; the backend re-uploads when it differs.
    uint64_t version() const { return version_; }
    // The pixels as the backend uploads them: RGBA bytes, top row first.
    const std::vector<uint8_t>& TopDownRgba() const { return pixels_; }

    // Backend bookkeeping.
    void* backendTexture = nullptr;
    uint64_t backendVersion = 0;
    int backendGeneration = 0;

private:
    size_t Offset(int x, int y) const { return (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4; }
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

} // namespace garrison
