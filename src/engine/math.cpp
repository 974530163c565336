/*
 * Implements colour parsing, box tests and the vector, angle and rotation helpers on top of glm,
 * then lists the value types' fields for reflection. Angles enter and leave in degrees and are
 * converted at the glm calls. Many helpers build on a few others: angle differences on Repeat,
 * lengths on SqrMagnitude, and the clamped forms on Clamp01.
 */
#include "engine/math.h"

#include "engine/reflect.h"

#include <glm/gtx/euler_angles.hpp>

namespace garrison {

bool Color::Parse(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
    // Alpha starts at 255, so the six-digit form is opaque.
    uint8_t bytes[4] = {0, 0, 0, 255};
    // The digits of byte i / 2 sit at i + 1 and i + 2: "#FF8000" runs i = 0, 2, 4 and gives 255,
    // 128, 0.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        uint8_t b = 0;
        for (size_t k = 1; k <= 2; ++k) {
            char c = text[i + k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            b = static_cast<uint8_t>(b * 16 + d);
        }
        bytes[i / 2] = b;
    }
    // Reached only when every digit was valid, so a failed parse leaves the caller's colour
    // untouched.
    out = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
    return true;
}

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // Boxes that merely touch count as intersecting, since the comparisons include equality.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

void Bounds::Encapsulate(Vector3 p) {
    // Grows the box from its corners: x from -1 to 1 with a point at 3 becomes -1 to 3, so center
    // 1 and extents 2. A default box already holds the origin.
    Vector3 lo = glm::min(min(), p), hi = glm::max(max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

namespace math {

float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself avoids overshooting it and swinging back and forth around it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Floor rather than fmod keeps negatives in range: Repeat(-30, 360) is -30 + 360 = 330. The clamp
// catches results that rounding pushes just outside.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float PingPong(float t, float length) {
    // One full cycle is twice the length: PingPong(5, 3) takes |5 - 3| = 2 from 3 and gives 1.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    // From 10 to 350 the raw difference 340 becomes -20; from 350 to 10, -340 wraps to 20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float SqrMagnitude(Vector2 v) { return v.x * v.x + v.y * v.y; }
float SqrMagnitude(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float Magnitude(Vector2 v) { return std::sqrt(SqrMagnitude(v)); }
float Magnitude(Vector3 v) { return std::sqrt(SqrMagnitude(v)); }

Vector2 Normalized(Vector2 v) {
    float m = Magnitude(v);
    return m > kEpsilon ? v / m : Vector2(0);
}

Vector3 Normalized(Vector3 v) {
    float m = Magnitude(v);
    return m > kEpsilon ? v / m : Vector3(0);
}

float Distance(Vector2 a, Vector2 b) { return Magnitude(a - b); }
float Distance(Vector3 a, Vector3 b) { return Magnitude(a - b); }
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    Vector3 delta = target - current;
    float d = Magnitude(delta);
    // The zero test prevents a division by zero when maxDistance is negative; a negative distance
    // otherwise moves away from the target.
    if (d <= maxDistance || d == 0.0f) return target;
    return current + delta / d * maxDistance;
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float sqr = SqrMagnitude(v);
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

float Angle(Vector3 from, Vector3 to) {
    float denominator = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denominator < 1e-15f) return 0;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos would give NaN.
    float c = Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float Angle(Vector2 from, Vector2 to) { return Angle(Vector3(from, 0), Vector3(to, 0)); }

float SignedAngle(Vector2 from, Vector2 to) {
    float unsignedAngle = Angle(from, to);
    // The sign comes from the Z part of the cross product; exactly opposite vectors give zero
    // there and so +180.
    float sign = from.x * to.y - from.y * to.x >= 0 ? 1.0f : -1.0f;
    return unsignedAngle * sign;
}

Quaternion Euler(Vector3 d) {
    // Rotation about Z, then X, then Y, as the content's Euler angles are written.
    Quaternion qx = glm::angleAxis(d.x * kDeg2Rad, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(d.y * kDeg2Rad, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(d.z * kDeg2Rad, Vector3(0, 0, 1));
    // A quaternion product applies its rightmost factor first, so this order must match the YXZ
    // extraction in EulerAngles.
    return qy * qx * qz;
}

Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }

Vector3 EulerAngles(Quaternion q) {
    Matrix4x4 m = glm::mat4_cast(q);
    float x, y, z;
    glm::extractEulerAngleYXZ(m, y, x, z);
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // Snaps angles just under 360 to 0, so a rounding error such as -0.00001 does not read as
        // almost a full turn.
        if (deg >= 360.0f - 1e-4f) deg = 0;
        return deg;
    };
    return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quaternion AngleAxis(float degrees, Vector3 axis) { return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis)); }

Quaternion LookRotation(Vector3 forward, Vector3 up) {
    // The squared length is compared, so directions shorter than about 0.003 give the identity.
    if (SqrMagnitude(forward) < kEpsilon) return Identity();
    return glm::quatLookAtLH(Normalized(forward), up);
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) { return glm::slerp(a, b, Clamp01(t)); }
// The constructor takes w first.
Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace math

GARRISON_REFLECT_NAMED(Vector2, "Vector2") {
    r.Field("x", &Vector2::x);
    r.Field("y", &Vector2::y);
}
GARRISON_REFLECT_NAMED(Vector3, "Vector3") {
    r.Field("x", &Vector3::x);
    r.Field("y", &Vector3::y);
    r.Field("z", &Vector3::z);
}
GARRISON_REFLECT_NAMED(Vector4, "Vector4") {
    r.Field("x", &Vector4::x);
    r.Field("y", &Vector4::y);
    r.Field("z", &Vector4::z);
    r.Field("w", &Vector4::w);
}
GARRISON_REFLECT_NAMED(Quaternion, "Quaternion") {
    r.Field("x", &Quaternion::x);
    r.Field("y", &Quaternion::y);
    r.Field("z", &Quaternion::z);
    r.Field("w", &Quaternion::w);
}
GARRISON_REFLECT(Color) {
    r.Field("r", &Color::r);
    r.Field("g", &Color::g);
    r.Field("b", &Color::b);
    r.Field("a", &Color::a);
}
GARRISON_REFLECT(Rect) {
    r.Field("x", &Rect::x);
    r.Field("y", &Rect::y);
    r.Field("width", &Rect::width);
    r.Field("height", &Rect::height);
}
GARRISON_REFLECT(Bounds) {
    r.Field("center", &Bounds::center);
    r.Field("extents", &Bounds::extents);
}

} // namespace garrison
