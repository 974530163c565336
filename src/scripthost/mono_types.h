#pragma once
// The runtime's opaque handle types, declared so that headers need not include the runtime. Only the sources
// of the script host include the runtime's own headers.
//
// A MonoObject* lives only in locals between two runtime calls (the collector moves young objects; locals are
// safe because the native stack is scanned); anything kept longer is a ManagedRef.

extern "C" {
typedef struct _MonoDomain MonoDomain;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoImage MonoImage;
typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoObject MonoObject;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoProperty MonoProperty;
typedef struct _MonoType MonoType;
typedef struct _MonoReflectionType MonoReflectionType;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoException MonoException;
typedef struct MonoVTable MonoVTable;
}
