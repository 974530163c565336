// The value types' constructors, operators and helpers, in C# so that arithmetic never crosses into native
// code. Their stored fields are declared by the generated half, in native order.
using System;

public partial struct Vector2 : IEquatable<Vector2> {
    public Vector2(float x, float y) { this.x = x; this.y = y; }

    public static Vector2 zero { get { return new Vector2(0, 0); } }
    public static Vector2 one { get { return new Vector2(1, 1); } }
    public static Vector2 up { get { return new Vector2(0, 1); } }
    public static Vector2 down { get { return new Vector2(0, -1); } }
    public static Vector2 left { get { return new Vector2(-1, 0); } }
    public static Vector2 right { get { return new Vector2(1, 0); } }

    public float sqrMagnitude { get { return x * x + y * y; } }
    public float magnitude { get { return (float)Math.Sqrt(sqrMagnitude); } }
    public Vector2 normalized {
        get { float m = magnitude; return m > 1e-5f ? this / m : zero; }
    }

    public static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    public static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude; }
    public static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        return new Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }

    public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
    public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
    public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
    public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
    public static Vector2 operator *(float d, Vector2 a) { return new Vector2(a.x * d, a.y * d); }
    public static Vector2 operator /(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }
    public static bool operator ==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
    public static bool operator !=(Vector2 a, Vector2 b) { return !(a == b); }
    public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0); }
    public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }

    public bool Equals(Vector2 other) { return this == other; }
    public override bool Equals(object other) { return other is Vector2 && this == (Vector2)other; }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }
    public override string ToString() { return "(" + x + ", " + y + ")"; }
}

public partial struct Vector3 : IEquatable<Vector3> {
    public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
    public Vector3(float x, float y) { this.x = x; this.y = y; this.z = 0; }

    public static Vector3 zero { get { return new Vector3(0, 0, 0); } }
    public static Vector3 one { get { return new Vector3(1, 1, 1); } }
    public static Vector3 up { get { return new Vector3(0, 1, 0); } }
    public static Vector3 down { get { return new Vector3(0, -1, 0); } }
    public static Vector3 left { get { return new Vector3(-1, 0, 0); } }
    public static Vector3 right { get { return new Vector3(1, 0, 0); } }
    public static Vector3 forward { get { return new Vector3(0, 0, 1); } }
    public static Vector3 back { get { return new Vector3(0, 0, -1); } }

    public float sqrMagnitude { get { return x * x + y * y + z * z; } }
    public float magnitude { get { return (float)Math.Sqrt(sqrMagnitude); } }
    public Vector3 normalized {
        get { float m = magnitude; return m > 1e-5f ? this / m : zero; }
    }

    public static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    public static Vector3 Cross(Vector3 a, Vector3 b) {
        return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    public static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude; }
    public static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        return new Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    public static Vector3 Scale(Vector3 a, Vector3 b) { return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }

    public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
    public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
    public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
    public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
    public static Vector3 operator *(float d, Vector3 a) { return new Vector3(a.x * d, a.y * d, a.z * d); }
    public static Vector3 operator /(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }
    public static bool operator ==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    public static bool operator !=(Vector3 a, Vector3 b) { return !(a == b); }

    public bool Equals(Vector3 other) { return this == other; }
    public override bool Equals(object other) { return other is Vector3 && this == (Vector3)other; }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2); }
    public override string ToString() { return "(" + x + ", " + y + ", " + z + ")"; }
}

public partial struct Vector4 : IEquatable<Vector4> {
    public Vector4(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

    public static Vector4 zero { get { return new Vector4(0, 0, 0, 0); } }
    public static Vector4 one { get { return new Vector4(1, 1, 1, 1); } }

    public static Vector4 operator +(Vector4 a, Vector4 b) { return new Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    public static Vector4 operator -(Vector4 a, Vector4 b) { return new Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
    public static Vector4 operator *(Vector4 a, float d) { return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
    public static Vector4 operator /(Vector4 a, float d) { return new Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
    public static bool operator ==(Vector4 a, Vector4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
    public static bool operator !=(Vector4 a, Vector4 b) { return !(a == b); }

    public bool Equals(Vector4 other) { return this == other; }
    public override bool Equals(object other) { return other is Vector4 && this == (Vector4)other; }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
    public override string ToString() { return "(" + x + ", " + y + ", " + z + ", " + w + ")"; }
}

public partial struct Quaternion : IEquatable<Quaternion> {
    public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

    public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }

    public static Quaternion operator *(Quaternion a, Quaternion b) {
        return new Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                              a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                              a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                              a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }
    // Rotates a point.
    public static Vector3 operator *(Quaternion q, Vector3 v) {
        Vector3 u = new Vector3(q.x, q.y, q.z);
        Vector3 t = 2f * Vector3.Cross(u, v);
        return v + q.w * t + Vector3.Cross(u, t);
    }
    public static bool operator ==(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
    public static bool operator !=(Quaternion a, Quaternion b) { return !(a == b); }

    public bool Equals(Quaternion other) { return this == other; }
    public override bool Equals(object other) { return other is Quaternion && this == (Quaternion)other; }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
    public override string ToString() { return "(" + x + ", " + y + ", " + z + ", " + w + ")"; }
}

public partial struct Color : IEquatable<Color> {
    public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
    public Color(float r, float g, float b) { this.r = r; this.g = g; this.b = b; this.a = 1; }

    public static Color white { get { return new Color(1, 1, 1, 1); } }
    public static Color black { get { return new Color(0, 0, 0, 1); } }
    public static Color clear { get { return new Color(0, 0, 0, 0); } }
    public static Color red { get { return new Color(1, 0, 0, 1); } }
    public static Color green { get { return new Color(0, 1, 0, 1); } }
    public static Color blue { get { return new Color(0, 0, 1, 1); } }

    public static Color Lerp(Color a, Color b, float t) {
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        return new Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }

    public static Color operator +(Color x, Color y) { return new Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
    public static Color operator -(Color x, Color y) { return new Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
    public static Color operator *(Color x, Color y) { return new Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
    public static Color operator *(Color x, float d) { return new Color(x.r * d, x.g * d, x.b * d, x.a * d); }
    public static bool operator ==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
    public static bool operator !=(Color x, Color y) { return !(x == y); }
    public static implicit operator Color(Color32 c) { return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f); }

    public bool Equals(Color other) { return this == other; }
    public override bool Equals(object other) { return other is Color && this == (Color)other; }
    public override int GetHashCode() { return r.GetHashCode() ^ (g.GetHashCode() << 2) ^ (b.GetHashCode() >> 2) ^ (a.GetHashCode() >> 1); }
    public override string ToString() { return "RGBA(" + r + ", " + g + ", " + b + ", " + a + ")"; }
}

public partial struct Color32 : IEquatable<Color32> {
    public Color32(byte r, byte g, byte b, byte a) { this.r = r; this.g = g; this.b = b; this.a = a; }

    // Rounds each channel to the nearest of 0..255, clamping outside 0..1.
    public static implicit operator Color32(Color c) {
        return new Color32(Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
    }
    static byte Channel(float v) {
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        return (byte)Math.Round(v * 255f);
    }
    public static bool operator ==(Color32 x, Color32 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
    public static bool operator !=(Color32 x, Color32 y) { return !(x == y); }

    public bool Equals(Color32 other) { return this == other; }
    public override bool Equals(object other) { return other is Color32 && this == (Color32)other; }
    public override int GetHashCode() { return r | (g << 8) | (b << 16) | (a << 24); }
    public override string ToString() { return "RGBA(" + r + ", " + g + ", " + b + ", " + a + ")"; }
}

public partial struct Rect : IEquatable<Rect> {
    public Rect(float x, float y, float width, float height) { this.x = x; this.y = y; this.width = width; this.height = height; }

    public float xMin { get { return x; } }
    public float yMin { get { return y; } }
    public float xMax { get { return x + width; } }
    public float yMax { get { return y + height; } }
    public Vector2 center { get { return new Vector2(x + width / 2, y + height / 2); } }
    public Vector2 size { get { return new Vector2(width, height); } }

    public bool Contains(Vector2 point) { return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height; }
    public bool Overlaps(Rect other) {
        return other.x < x + width && other.x + other.width > x && other.y < y + height && other.y + other.height > y;
    }

    public static bool operator ==(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
    public static bool operator !=(Rect a, Rect b) { return !(a == b); }

    public bool Equals(Rect other) { return this == other; }
    public override bool Equals(object other) { return other is Rect && this == (Rect)other; }
    public override int GetHashCode() { return x.GetHashCode() ^ (width.GetHashCode() << 2) ^ (y.GetHashCode() >> 2) ^ (height.GetHashCode() >> 1); }
    public override string ToString() { return "(x:" + x + ", y:" + y + ", width:" + width + ", height:" + height + ")"; }
}

public partial struct Bounds : IEquatable<Bounds> {
    public Bounds(Vector3 center, Vector3 size) { this.center = center; this.extents = size * 0.5f; }

    public Vector3 size { get { return extents * 2f; } }
    public Vector3 min { get { return center - extents; } }
    public Vector3 max { get { return center + extents; } }

    public bool Contains(Vector3 point) {
        Vector3 lo = min, hi = max;
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z && point.z <= hi.z;
    }

    public static bool operator ==(Bounds a, Bounds b) { return a.center == b.center && a.extents == b.extents; }
    public static bool operator !=(Bounds a, Bounds b) { return !(a == b); }

    public bool Equals(Bounds other) { return this == other; }
    public override bool Equals(object other) { return other is Bounds && this == (Bounds)other; }
    public override int GetHashCode() { return center.GetHashCode() ^ (extents.GetHashCode() << 2); }
    public override string ToString() { return "Center: " + center + ", Extents: " + extents; }
}

// A layer mask converts to and from its integer, the form the physics queries take.
public partial struct LayerMask {
    public static implicit operator int(LayerMask mask) { return mask.value; }
    public static implicit operator LayerMask(int value) { LayerMask mask; mask.value = value; return mask; }
}
