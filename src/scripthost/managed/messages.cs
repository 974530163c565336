using Garrison.Interop;

// What a game's message classes are made of: the attribute that numbers their members for the Protocol Buffers
// serializer and the base class that keeps the fields a message carries but its class does not declare; and the
// entry of the JSON object mapper.

// Numbers a property (or a public field) of a message class. The options say how a number goes on the wire:
// Required fields are written even when they hold their default; ZigZag writes a signed integer as sint32 or
// sint64, Fixed as fixed32/fixed64 (sfixed for signed types); Packed writes a repeated number field as one block.
[System.AttributeUsage(System.AttributeTargets.Property | System.AttributeTargets.Field)]
public sealed class MessageMemberAttribute : System.Attribute {
    public readonly int Number;
    public bool Required;
    public bool ZigZag;
    public bool Fixed;
    public bool Packed;

    public MessageMemberAttribute(int number) {
        Number = number;
    }
}

// A message class that keeps the fields it does not declare, so that they are written back as they were read.
public abstract class ExtensibleHotMessage : IExtensibleMessage {
    private MessageExtension extension;

    public MessageExtension GetExtensionObject(bool createIfMissing) {
        if (extension == null && createIfMissing) extension = new MessageExtension();
        return extension;
    }
}

// The engine's message base keeps its undeclared fields too, so a game message deriving from it is an extensible
// message like any other: native code holds it through the same adaptor.
public partial class ExtensibleMessage : IExtensibleMessage {
}

// The JSON object mapper: the game's classes, lists, arrays and dictionaries to JSON text and back, members
// matched by name.
public partial class JsonObjectMapper {
    public static T ToObject<T>(string json) {
        return (T)Native.Static_O_OO(Slots.JsonObjectMapper_ToObject_T, typeof(T), json);
    }
    public static T ToObject<T>(System.IO.TextReader reader) {
        return (T)Native.Static_O_OO(Slots.JsonObjectMapper_ToObject_T_Reader, typeof(T), reader);
    }
    public static string ToJson(object obj) {
        return (string)Native.Static_O_O(Slots.JsonObjectMapper_ToJson, obj);
    }
    public static string ToJson(object obj, bool prettyPrint) {
        return (string)Native.CallBoxed(Slots.JsonObjectMapper_ToJson_Pretty, null,
                                                         new object[] { obj, prettyPrint });
    }
}
