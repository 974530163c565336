// The game's side of the game-server client, as a downloaded assembly drives it: a network manager behind the
// packet sink that writes down every packet it is handed, and the calls the game makes on the client.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Threading;
using ClientNetwork;
using Garrison;

public class NetworkManager {
    readonly List<string> seen = new List<string>();
    public TCPPeer peer;
    public string failOn;  // a body whose packet the manager fails on
    public string echoOn;  // a body that the manager answers with "echo:" + body, from inside the sink

    // One line a packet: a body as "receiveMessage:TEXT", an event as "MARK@SOCKET", where SOCKET says whether
    // the packet names no socket, the client's current one or another.
    public static int literalMarks; // bodies whose mark was the very string of this assembly's literal

    public void AddPacket(NetPacket packet) {
        string line;
        if ((object)packet.mark == (object)"receiveMessage") Interlocked.Increment(ref literalMarks);
        if (packet.mark == "receiveMessage") {
            // Read as a game reads its messages: through a stream over the body.
            using (var reader = new StreamReader(new MemoryStream(packet.bodyBytes), Encoding.UTF8))
                line = "receiveMessage:" + reader.ReadToEnd();
        } else {
            string socket = packet.socket == null ? "null" : packet.socket == peer.mSocket ? "current" : "other";
            line = packet.mark + "@" + socket;
        }
        lock (seen) seen.Add(line);
        string body = line.StartsWith("receiveMessage:") ? line.Substring(15) : null;
        if (body != null && body == failOn) throw new InvalidOperationException("the manager refuses " + body);
        if (body != null && body == echoOn) NetGame.Send("echo:" + body);
    }

    public string Take() {
        lock (seen) {
            string all = string.Join(";", seen);
            seen.Clear();
            return all;
        }
    }
    public int Count() { lock (seen) return seen.Count; }
}

public static class NetGame {
    static NetworkManager manager;
    static TCPPeer peer;

    public static void Start() {
        manager = new NetworkManager();
        peer = new TCPPeer(new NetworkManagerAdapter(manager));
        manager.peer = peer;
    }
    public static void Connect(string ip, int port) { peer.Connect(ip, port); }
    public static void Close() { peer.Close(); }
    public static void Reconnect() { peer.Reconnect(); }
    // Forgets the connection without closing it, as a game may by writing mSocket.
    public static void ForgetSocket() { peer.mSocket = null; }
    public static void ReadHeader() { peer.ReceiveHeader(); }
    public static void ReadBody() { peer.ReceiveBody(); }
    public static int ReadLength() { return peer.mPacket.readLength; }
    // Replaces the receive buffers as far as the game can reach them.
    public static string TamperWithReadState() {
        NetPacket state = peer.mPacket;
        state.headBytes = new byte[1];
        state.bodyBytes = new byte[1];
        state.readLength = 7;
        return peer.mPacket.headBytes.Length + "," + peer.mPacket.readLength;
    }
    public static void FailOn(string body) { manager.failOn = body; }
    public static void EchoOn(string body) { manager.echoOn = body; }

    // Built as a game builds its messages: written into a stream, framed from the stream's bytes.
    public static void Send(string body) {
        var stream = new MemoryStream();
        byte[] text = Encoding.UTF8.GetBytes(body);
        stream.Write(text, 0, text.Length);
        NetPacket packet = new NetPacket();
        packet.buildProtoPacket(stream.ToArray());
        peer.Send(peer.mSocket, packet);
    }

    // One packet of `size` bytes, sent `count` times.
    public static void SendMany(int count, int size) {
        NetPacket packet = new NetPacket();
        packet.buildProtoPacket(new byte[size]);
        for (int i = 0; i < count; i++) peer.Send(peer.mSocket, packet);
    }

    // What the manager was handed since the last call, and how many packets that is.
    public static string Take() { return manager.Take(); }
    public static int Count() { return manager.Count(); }
    public static int LiteralMarks() { return Interlocked.CompareExchange(ref NetworkManager.literalMarks, 0, 0); }

    public static string State() {
        return peer.mState + " connected=" + peer.connectSucFlag + " sending=" + peer.isSendSuccess +
               " socket=" + (peer.mSocket == null ? "null" : "set");
    }

    // The framed bytes of a body of `length` bytes, in hex, or the failure's type and whether `bytes` stayed.
    public static string Frame(int length) {
        NetPacket packet = new NetPacket();
        packet.buildProtoPacket(new byte[] {7});
        try {
            packet.buildProtoPacket(new byte[length]);
        } catch (ArgumentException e) {
            return e.GetType().Name + " kept=" + packet.bytes.Length;
        }
        byte[] framed = packet.bytes;
        return framed.Length + ":" + framed[0].ToString("x2") + framed[1].ToString("x2");
    }

    // The byte members are arrays copied at each crossing: writing into one read from the packet, or into one
    // after handing it over, leaves the packet's own bytes as they were; a null array sets no bytes.
    public static string Copies() {
        NetPacket packet = new NetPacket();
        byte[] body = {1, 2, 3};
        packet.buildProtoPacket(body);
        body[0] = 9;
        byte[] read = packet.bytes;
        read[2] = 9;
        packet.headBytes = new byte[] {0, 5};
        byte[] head = packet.headBytes;
        head[1] = 9;
        packet.bodyBytes = body;
        body[1] = 9;
        string same = ReferenceEquals(packet.bytes, packet.bytes) ? "shared" : "fresh";
        string all = Hex(packet.bytes) + " " + Hex(packet.headBytes) + " " + Hex(packet.bodyBytes) + " " + same;
        packet.bytes = null;
        return all + " null->" + Hex(packet.bytes) + "(" + packet.bytes.Length + ")";
    }
    static string Hex(byte[] bytes) { return bytes == null ? "null" : BitConverter.ToString(bytes); }

    public static string IPType(string ip) {
        string newIp;
        AddressFamily family;
        IPv6.getIPType(ip, "12002", out newIp, out family);
        return newIp + " " + family + "=" + (int)family;
    }

    public static string Constants() {
        return NetPacket.headLength + " " + NetPacket.max_body_length + " " + TCPPeer.SendTimeout + " " +
               TCPPeer.ReceiveTimeout + " " + new NetPacket().bodyBytes.Length + " " + (int)TCPPeer.SocketState.Closed;
    }
}

// The receiving benchmark's game: a manager that counts the bodies and their bytes, as a game's queue would
// before its main thread decodes them.
public class PacketCounter {
    public static int packets;
    public static long bytes;
    public void AddPacket(NetPacket packet) {
        if (packet.mark != "receiveMessage") return;
        bytes += packet.bodyBytes.Length;
        Interlocked.Increment(ref packets);
    }
}

public static class BenchGame {
    static TCPPeer peer;
    public static void Connect(string ip, int port) {
        peer = new TCPPeer(new NetworkManagerAdapter(new PacketCounter()));
        peer.Connect(ip, port);
    }
    public static int Received() { return Interlocked.CompareExchange(ref PacketCounter.packets, 0, 0); }
    public static void Close() { peer.Close(); }
}
