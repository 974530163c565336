// The internal calls every contract member goes through. A member is named by its slot number; the call is
// chosen by the member's shape: how its result and each argument cross (Word: a 64-bit integer; Ref: a
// reference to the bytes of a float, double or plain value type; Obj: an object reference). The shapes that
// carry a Ref are declared beside the members that use them, one overload a concrete type. Game code never
// calls these.
using System;
using System.Runtime.CompilerServices;

namespace Garrison.Interop {

    internal static partial class Native {
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Call_V(int slot, object self);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Call_V_W(int slot, object self, long a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Call_V_O(int slot, object self, object a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Call_V_WW(int slot, object self, long a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Call_V_WO(int slot, object self, long a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Call_V_OW(int slot, object self, object a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Call_V_OO(int slot, object self, object a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Call_W(int slot, object self);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Call_W_W(int slot, object self, long a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Call_W_O(int slot, object self, object a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Call_W_WW(int slot, object self, long a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Call_W_WO(int slot, object self, long a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Call_W_OW(int slot, object self, object a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Call_W_OO(int slot, object self, object a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Call_O(int slot, object self);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Call_O_W(int slot, object self, long a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Call_O_O(int slot, object self, object a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Call_O_WW(int slot, object self, long a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Call_O_WO(int slot, object self, long a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Call_O_OW(int slot, object self, object a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Call_O_OO(int slot, object self, object a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Static_V(int slot);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Static_V_W(int slot, long a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Static_V_O(int slot, object a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Static_V_WW(int slot, long a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Static_V_WO(int slot, long a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Static_V_OW(int slot, object a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Static_V_OO(int slot, object a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Static_W(int slot);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Static_W_W(int slot, long a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Static_W_O(int slot, object a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Static_W_WW(int slot, long a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Static_W_WO(int slot, long a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Static_W_OW(int slot, object a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern long Static_W_OO(int slot, object a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Static_O(int slot);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Static_O_W(int slot, long a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Static_O_O(int slot, object a0);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Static_O_WW(int slot, long a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Static_O_WO(int slot, long a0, object a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Static_O_OW(int slot, object a0, long a1);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Static_O_OO(int slot, object a0, object a1);

        // Three or more arguments, or a ref or out parameter: every argument boxed in `args` (the receiver first
        // for a value type's member, with `self` null), by-reference ones written back into it; the result boxed.
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object CallBoxed(int slot, object self, object[] args);

        // A wrapper's finalizer hands its cell back; the native side frees it on the main thread.
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Release(IntPtr cell);
        // Whether the engine object or record a cell names still exists.
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool IsAlive(IntPtr cell);
        // Whether two cells name one engine object or record, and a hash that agrees with it.
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool SameObject(IntPtr a, IntPtr b);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int ObjectHash(IntPtr cell);

        // Live lists and maps (the cell names the native list or map).
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int List_Count(IntPtr cell);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object List_Get(IntPtr cell, int index);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void List_Set(IntPtr cell, int index, object item);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void List_Insert(IntPtr cell, int index, object item);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void List_RemoveAt(IntPtr cell, int index);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void List_Clear(IntPtr cell);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int Map_Count(IntPtr cell);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Map_TryGet(IntPtr cell, object key, out object value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Map_Set(IntPtr cell, object key, object value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool Map_Remove(IntPtr cell, object key);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Map_Clear(IntPtr cell);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object[] Map_Keys(IntPtr cell);

        // A native callable held by a NativeAction or NativeFunc: its arguments boxed, its result boxed.
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern object Callable_Invoke(IntPtr cell, object[] args);
    }

    // The argument of the constructor that every contract class has for wrappers and subclasses: it runs no
    // native construction (a wrapper's cell is set by the native side).
    internal sealed class Bare {
        internal static readonly Bare Value = new Bare();
        private Bare() {}
    }

    // The hash of the reflection the contract was written from (its assembly version is made of it).
    [AttributeUsage(AttributeTargets.Assembly)]
    public sealed class ContractStampAttribute : Attribute {
        public readonly string Hash;
        public ContractStampAttribute(string hash) { Hash = hash; }
    }
}
