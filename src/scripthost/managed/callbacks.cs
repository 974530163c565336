// Native callables handed to C#: a carrier holds the callable's cell, and ToDelegate gives the delegate type
// that the member declares, so game code calls a native callback like any other delegate.
using System;
using Garrison.Interop;

namespace Garrison {

    public sealed class NativeAction : NativeRecord {
        internal NativeAction(Bare bare) : base(bare) {}
        public void Invoke() { Native.Callable_Invoke(cell, new object[0]); }
        public global::System.Action ToDelegate() { return Invoke; }
    }

    public sealed class NativeAction<T1> : NativeRecord {
        internal NativeAction(Bare bare) : base(bare) {}
        public void Invoke(T1 a1) { Native.Callable_Invoke(cell, new object[] { a1 }); }
        public global::System.Action<T1> ToDelegate() { return Invoke; }
    }

    public sealed class NativeAction<T1, T2> : NativeRecord {
        internal NativeAction(Bare bare) : base(bare) {}
        public void Invoke(T1 a1, T2 a2) { Native.Callable_Invoke(cell, new object[] { a1, a2 }); }
        public global::System.Action<T1, T2> ToDelegate() { return Invoke; }
    }

    public sealed class NativeAction<T1, T2, T3> : NativeRecord {
        internal NativeAction(Bare bare) : base(bare) {}
        public void Invoke(T1 a1, T2 a2, T3 a3) { Native.Callable_Invoke(cell, new object[] { a1, a2, a3 }); }
        public global::System.Action<T1, T2, T3> ToDelegate() { return Invoke; }
    }

    public sealed class NativeAction<T1, T2, T3, T4> : NativeRecord {
        internal NativeAction(Bare bare) : base(bare) {}
        public void Invoke(T1 a1, T2 a2, T3 a3, T4 a4) { Native.Callable_Invoke(cell, new object[] { a1, a2, a3, a4 }); }
        public global::System.Action<T1, T2, T3, T4> ToDelegate() { return Invoke; }
    }

    public sealed class NativeFunc<TResult> : NativeRecord {
        internal NativeFunc(Bare bare) : base(bare) {}
        public TResult Invoke() { return (TResult)Native.Callable_Invoke(cell, new object[0]); }
        public global::System.Func<TResult> ToDelegate() { return Invoke; }
    }

    public sealed class NativeFunc<T1, TResult> : NativeRecord {
        internal NativeFunc(Bare bare) : base(bare) {}
        public TResult Invoke(T1 a1) { return (TResult)Native.Callable_Invoke(cell, new object[] { a1 }); }
        public global::System.Func<T1, TResult> ToDelegate() { return Invoke; }
    }

    public sealed class NativeFunc<T1, T2, TResult> : NativeRecord {
        internal NativeFunc(Bare bare) : base(bare) {}
        public TResult Invoke(T1 a1, T2 a2) { return (TResult)Native.Callable_Invoke(cell, new object[] { a1, a2 }); }
        public global::System.Func<T1, T2, TResult> ToDelegate() { return Invoke; }
    }

    public sealed class NativeFunc<T1, T2, T3, TResult> : NativeRecord {
        internal NativeFunc(Bare bare) : base(bare) {}
        public TResult Invoke(T1 a1, T2 a2, T3 a3) { return (TResult)Native.Callable_Invoke(cell, new object[] { a1, a2, a3 }); }
        public global::System.Func<T1, T2, T3, TResult> ToDelegate() { return Invoke; }
    }

    public sealed class NativeFunc<T1, T2, T3, T4, TResult> : NativeRecord {
        internal NativeFunc(Bare bare) : base(bare) {}
        public TResult Invoke(T1 a1, T2 a2, T3 a3, T4 a4) { return (TResult)Native.Callable_Invoke(cell, new object[] { a1, a2, a3, a4 }); }
        public global::System.Func<T1, T2, T3, T4, TResult> ToDelegate() { return Invoke; }
    }

}
