// The bases of every wrapped native type. A wrapper holds a cell that names its native object or record; the
// native side keeps one wrapper per native object and frees the cell when the wrapper's finalizer hands it back.
using System;
using Garrison.Interop;

// The engine-object base. An engine object can be destroyed while wrappers of it live on: such a wrapper
// compares equal to null, and calling a member on it raises an error naming the object. A hot class deriving
// from one of these (a behaviour) has its cell set to the native object that stands for it.
//
// No ToString override: the runtime's own text is the full class name, which hot classes keep.
public partial class Object {
    internal IntPtr cell;

    internal Object(Bare bare) {}
    protected Object() {}

    ~Object() {
        if (cell != IntPtr.Zero) Native.Release(cell);
    }

    // Null, never bound to a native object, or destroyed.
    static bool IsGone(Object o) {
        return (object)o == null || o.cell == IntPtr.Zero || !Native.IsAlive(o.cell);
    }

    // Two wrappers stand for one native object: a hot behaviour and a wrapper of its adapter taken before the
    // hot object was bound do.
    static bool Same(Object a, Object b) {
        if ((object)a == (object)b) return true;
        return a.cell != IntPtr.Zero && b.cell != IntPtr.Zero && Native.SameObject(a.cell, b.cell);
    }

    public static bool operator ==(Object a, Object b) {
        bool aGone = IsGone(a), bGone = IsGone(b);
        if (aGone || bGone) return aGone && bGone;
        return Same(a, b);
    }

    public static bool operator !=(Object a, Object b) { return !(a == b); }

    // The identity of the native object, as the operators compare live objects; so the runtime's own searches
    // (an untyped list's IndexOf) find a hot behaviour by its adapter and its adapter by it.
    public override bool Equals(object other) {
        Object o = other as Object;
        return (object)o != null && Same(this, o);
    }
    public override int GetHashCode() { return cell == IntPtr.Zero ? base.GetHashCode() : Native.ObjectHash(cell); }
}

namespace Garrison {
    // The base of every wrapped native record (plain native data shared by pointer) and of the live views of
    // native lists and maps.
    public abstract class NativeRecord {
        internal IntPtr cell;

        internal NativeRecord(Bare bare) {}
        protected NativeRecord() {}

        ~NativeRecord() {
            if (cell != IntPtr.Zero) Native.Release(cell);
        }
    }
}
