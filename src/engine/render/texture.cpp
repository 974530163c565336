/*
 * Keeps an image as one byte vector of RGBA rows, top row first, while pixel access counts rows
 * from the bottom. Encoded bytes pass a size check, are decoded by SDL_image, converted to RGBA
 * and copied in row by row. Replacing the size or the whole image raises version_, but SetPixel
 * and SetPixels only write bytes and need Apply afterwards.
 */
#include "engine/render/texture.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/render/graphics.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <span>

namespace garrison {

namespace {

uint8_t ToByte(float v) {
    return Vertex::Channel(v);
}

// Images from outside (downloads, bundles) larger than this on a side are refused rather than allocated.
constexpr int kMaxImageSide = 16384;

// The size a PNG or JPEG header declares, read before decoding so that a small file claiming a huge picture
// costs nothing; false for other formats and for headers too short to tell.
bool DeclaredSize(std::span<const uint8_t> b, uint32_t& width, uint32_t& height) {
    // Both formats store numbers high byte first: the bytes 0x01 0x00 read as 256.
    auto be16 = [&](size_t at) { return static_cast<uint32_t>(b[at] << 8 | b[at + 1]); };
    auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature takes 8 bytes and the first chunk's length and type 8 more, so width starts at
    // 16 and height at 20; reading both needs 24 bytes.
    if (b.size() >= 24 && std::memcmp(b.data(), kPng, 8) == 0) {
        width = be32(16);
        height = be32(20);
        return true;
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        // JPEG: walk the marker segments to the first start-of-frame.
        for (size_t at = 2; at + 9 <= b.size();) {
            if (b[at] != 0xFF) return false;
            uint8_t marker = b[at + 1];
            // A marker may be preceded by extra 0xFF fill bytes; step over them one at a time.
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            // C4, C8 and CC lie inside the start-of-frame range but mark other segments, which
            // hold no picture size.
            bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (startOfFrame) {
                // After the two marker bytes come a two-byte length and one byte of sample
                // precision, then height before width. The loop condition guarantees the nine
                // bytes read up to here.
                height = be16(at + 5);
                width = be16(at + 7);
                return true;
            }
            // The stored length counts its own two bytes but not the marker: a segment at 2 with
            // length 16 leads to 20.
            at += 2 + be16(at + 2);
        }
    }
    return false;
}

// Maps any coordinate into 0 to size - 1; size must be positive, since Repeat divides by it. With
// size 4, Clamp turns -1 into 0 and 5 into 3, while Repeat turns them into 3 and 1.
int Wrap(int v, int size, TextureWrapMode mode) {
    if (mode == TextureWrapMode::Clamp) return v < 0 ? 0 : (v >= size ? size - 1 : v);
    int m = v % size;
    // The remainder of a negative number is negative or zero in C++, so it is shifted up by one
    // size.
    return m < 0 ? m + size : m;
}

} // namespace

Texture2D::Texture2D(int width, int height) {
    Resize(width, height);
}

Texture2D::~Texture2D() {
    // Runs while the members still exist, so the backend bookkeeping is intact during the call.
    Graphics::ForgetTexture(*this);
}

void Texture2D::Resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    // Widening before multiplying keeps the byte count from overflowing int. Negative sizes have
    // become 0 by now and give an empty buffer.
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    ++version_;
}

Color Texture2D::GetPixel(int x, int y) const {
    // Must come before Wrap, which would otherwise take a remainder by zero.
    if (width_ == 0 || height_ == 0) return Color::Clear();
    x = Wrap(x, width_, wrapMode);
    y = Wrap(y, height_, wrapMode);
    // Offset flips the row: in a texture 2 wide and 4 high, (0, 0) lies in stored row 3, at byte
    // 24.
    const uint8_t* p = &pixels_[Offset(x, y)];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[Offset(x, y)];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            out.push_back(GetPixel(x, y));
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& colors) {
    if (colors.size() != static_cast<size_t>(width_) * height_) {
        Log::Error("texture {}: {} colours given for {}x{} pixels", name, colors.size(), width_, height_);
        return false;
    }
    size_t i = 0;
    // Consumes the colours in the order GetPixels produces them, bottom row first, so a result of
    // GetPixels can be edited and passed back.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            SetPixel(x, y, colors[i++]);
    return true;
}

void Texture2D::Apply() {
    ++version_;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return false;
    uint32_t declaredWidth = 0, declaredHeight = 0;
    // The declared sizes are unsigned, so a huge value cannot turn negative and slip under the
    // limit.
    if (DeclaredSize(bytes, declaredWidth, declaredHeight) &&
        (declaredWidth > kMaxImageSide || declaredHeight > kMaxImageSide)) {
        Log::Error("texture {}: image of {}x{} refused, larger than {} a side", name, declaredWidth, declaredHeight,
                   kMaxImageSide);
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return false;
    // The 1 makes SDL_image close rw, also when decoding fails, so no path here frees it.
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);
    if (decoded == nullptr) return false;
    // Catches formats whose size DeclaredSize could not tell, and pictures that decode larger than
    // declared.
    if (decoded->w > kMaxImageSide || decoded->h > kMaxImageSide) {
        Log::Error("texture {}: image of {}x{} refused, larger than {} a side", name, decoded->w, decoded->h,
                   kMaxImageSide);
        SDL_FreeSurface(decoded);
        return false;
    }
    // RGBA32 means the byte order R, G, B, A on any platform, matching pixels_. The members change
    // only after this last step that can fail.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (rgba == nullptr) return false;
    width_ = rgba->w;
    height_ = rgba->h;
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    SDL_LockSurface(rgba);
    // Surface rows can be padded, so source rows advance by pitch and destination rows by width *
    // 4.
    for (int row = 0; row < height_; ++row)
        std::memcpy(&pixels_[static_cast<size_t>(row) * width_ * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch,
                    static_cast<size_t>(width_) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    ++version_;
    return true;
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("texture: cannot read {}", path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = std::make_shared<Texture2D>();
    if (!texture->LoadImage(bytes)) {
        Log::Error("texture: {} is not an image", path);
        return nullptr;
    }
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::FromRgba(int width, int height, std::span<const uint8_t> topDownRgba) {
    auto texture = std::make_shared<Texture2D>(width, height);
    // Copies no more than both buffers hold: short input leaves the remaining pixels transparent
    // black, and surplus bytes are ignored.
    size_t n = std::min(texture->pixels_.size(), topDownRgba.size());
    std::memcpy(texture->pixels_.data(), topDownRgba.data(), n);
    return texture;
}

bool Texture2D::SetTopDownRgba(int width, int height, std::span<const uint8_t> topDownRgba) {
    // Checked before anything changes; a 2x2 picture needs exactly 16 bytes.
    if (width <= 0 || height <= 0 || topDownRgba.size() != static_cast<size_t>(width) * height * 4) return false;
    width_ = width;
    height_ = height;
    pixels_.assign(topDownRgba.begin(), topDownRgba.end());
    ++version_;
    return true;
}

GARRISON_ENUM(FilterMode, Point, Bilinear, Trilinear)
GARRISON_ENUM(TextureWrapMode, Repeat, Clamp)

GARRISON_REFLECT(Texture2D) {
    r.Field("name", &Texture2D::name);
    r.Property("filterMode", &Texture2D::filterMode);
    r.Property("wrapMode", &Texture2D::wrapMode);
    // Width and height are registered with their getters alone; Resize is the registered way to
    // set a size.
    r.Property("width", &Texture2D::width);
    r.Property("height", &Texture2D::height);
    r.Method("GetPixel", &Texture2D::GetPixel);
    r.Method("SetPixel", &Texture2D::SetPixel);
    r.Method("GetPixels", &Texture2D::GetPixels);
    // The success flag is dropped here, so a wrong colour count shows only in the log.
    r.Method("SetPixels", [](Texture2D& t, std::vector<Color> c) { t.SetPixels(c); });
    r.Method("Apply", &Texture2D::Apply);
    r.Method("Resize", &Texture2D::Resize);
    r.Method("LoadImage", [](Texture2D& t, std::vector<uint8_t> bytes) { return t.LoadImage(bytes); });
    r.Constructor<>();
    r.Constructor<int, int>();
}

} // namespace garrison
