// A game built against another contract than the client's.
public static class OtherContractGame {
    public static int Version() { return Garrison.Interop.Stale.Version(); }
}
