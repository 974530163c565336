// Markers that the stored-field rules of a hot behaviour read, as the first attribute of a field: a field marked
// SerializeField is stored in scenes and templates even when it is private; one marked HideInEditor is not
// stored even when it is public.
[System.AttributeUsage(System.AttributeTargets.Field)]
public sealed class SerializeFieldAttribute : System.Attribute {}

[System.AttributeUsage(System.AttributeTargets.Field)]
public sealed class HideInEditorAttribute : System.Attribute {}
