#pragma once
// The engine's value types and the vector rules the game code expects: normalising a near-zero vector gives
// zero, Lerp clamps its factor, angles are in degrees. All arithmetic is 32-bit float in the written order.

#include "engine/value_type.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <string_view>

namespace garrison {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color White() { return {1, 1, 1, 1}; }
    static Color Black() { return {0, 0, 0, 1}; }
    static Color Clear() { return {0, 0, 0, 0}; }
    static Color Red() { return {1, 0, 0, 1}; }
    static Color Green() { return {0, 1, 0, 1}; }
    static Color Blue() { return {0, 0, 1, 1}; }
    static Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    // Parses "#RRGGBB" or "#RRGGBBAA"; false when malformed.
    static bool Parse(std::string_view text, Color& out);
};

// A screen or texture rectangle: position of the lower left corner and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(Vector3 p) const;
    bool Intersects(const Bounds& o) const;
    void Encapsulate(Vector3 p);
};

namespace math {

constexpr float kEpsilon = 1e-5f;
constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
float MoveTowards(float current, float target, float maxDelta);
// Shortest difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
float PingPong(float t, float length);
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1.1754944e-38f * 8);
}

float Magnitude(Vector2 v);
float Magnitude(Vector3 v);
float SqrMagnitude(Vector2 v);
float SqrMagnitude(Vector3 v);
Vector2 Normalized(Vector2 v); // zero when the length is below 1e-5
Vector3 Normalized(Vector3 v);
float Distance(Vector2 a, Vector2 b);
float Distance(Vector3 a, Vector3 b);
float Dot(Vector3 a, Vector3 b);
Vector3 Cross(Vector3 a, Vector3 b);
Vector2 Lerp(Vector2 a, Vector2 b, float t);
Vector3 Lerp(Vector3 a, Vector3 b, float t);
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
Vector3 ClampMagnitude(Vector3 v, float maxLength);
// Unsigned angle between two directions in degrees.
float Angle(Vector3 from, Vector3 to);
float Angle(Vector2 from, Vector2 to);
// Signed angle from `from` to `to` in degrees, counter-clockwise positive.
float SignedAngle(Vector2 from, Vector2 to);

Quaternion Euler(Vector3 degrees);
Quaternion Euler(float x, float y, float z);
Vector3 EulerAngles(Quaternion q); // each in [0, 360)
Quaternion AngleAxis(float degrees, Vector3 axis);
Quaternion LookRotation(Vector3 forward, Vector3 up = {0, 1, 0});
Quaternion Slerp(Quaternion a, Quaternion b, float t);
Quaternion Identity();

Color Lerp(Color a, Color b, float t);

} // namespace math

template <>
inline constexpr bool kValueType<Vector2> = true;
template <>
inline constexpr bool kValueType<Vector3> = true;
template <>
inline constexpr bool kValueType<Vector4> = true;
template <>
inline constexpr bool kValueType<Quaternion> = true;
template <>
inline constexpr bool kValueType<Color> = true;
template <>
inline constexpr bool kValueType<Rect> = true;
template <>
inline constexpr bool kValueType<Bounds> = true;

} // namespace garrison
