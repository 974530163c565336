// The game-server connection: a TCPPeer around this manager as its packet sink. The sample exchanges one
// packet with the chosen server: once connected it sends who is entering, and the server's answer (the local
// server echoes it) must carry the same account back. A connection that fails, is lost or stays silent is
// shown in a message box; the login screen stays, so another server can be tried.
using System;
using System.Collections.Generic;
using System.IO;
using ClientNetwork;

// The one message of the sample: who enters which server.
public class EnterGameRequest : ExtensibleHotMessage {
    [MessageMember(1, Required = true)] public string account { get; set; }
    [MessageMember(2)] public int serverId { get; set; }
}

public class NetworkManager {
    const float AnswerSeconds = 10;

    // Socket threads hand packets in; the main thread takes them out in Update.
    readonly Queue<NetPacket> incoming = new Queue<NetPacket>();
    TCPPeer peer;
    OneServerData server;
    string account;
    long deadline; // in real ticks, whatever the frames' clock does

    public bool Busy { get; private set; }
    // Called once with true after the answer, or with false and the localized reason after a failure.
    public event Action<bool, string> Finished;

    public string Address { get { return server == null ? "" : server.ip + ":" + server.port; } }

    public void Enter(OneServerData target, string accountName) {
        Close();
        server = target;
        account = accountName;
        Busy = true;
        deadline = DateTime.UtcNow.Ticks + (long)(AnswerSeconds * TimeSpan.TicksPerSecond);
        peer = new TCPPeer(new NetworkManagerAdapter(this));
        peer.Connect(server.ip, server.port);
    }

    public void Close() {
        if (peer != null) peer.Close();
        peer = null;
        lock (incoming) incoming.Clear();
        Busy = false;
    }

    // The packet sink, on the client's socket threads.
    public void AddPacket(NetPacket packet) {
        lock (incoming) incoming.Enqueue(packet);
    }

    public void Update() {
        if (!Busy) return;
        while (Busy) {
            NetPacket packet;
            lock (incoming) {
                if (incoming.Count == 0) break;
                packet = incoming.Dequeue();
            }
            Handle(packet);
        }
        if (Busy && DateTime.UtcNow.Ticks > deadline) Fail("no answer", LanguageMgr.Get("txtConnectNoAnswer"));
    }

    void Handle(NetPacket packet) {
        switch (packet.mark) {
        case "OnConnected":
            SendEnter();
            break;
        case "receiveMessage":
            Answered(packet.bodyBytes);
            break;
        case "OnConnectFailed":
            Fail("cannot connect", LanguageMgr.Get("txtConnectFailed"));
            break;
        case "OnLost":
        case "OnNetException":
            Fail("connection lost (" + packet.mark + ")", LanguageMgr.Get("txtConnectLost"));
            break;
        default:
            Debug.Log("sample: game server event " + packet.mark);
            break;
        }
    }

    void SendEnter() {
        var stream = new MemoryStream();
        MessageSerializer.Serialize(stream, new EnterGameRequest { account = account, serverId = server.svrid });
        NetPacket packet = new NetPacket();
        packet.buildProtoPacket(stream.ToArray());
        peer.Send(peer.mSocket, packet);
    }

    void Answered(byte[] body) {
        EnterGameRequest answer;
        try {
            answer = MessageSerializer.Deserialize<EnterGameRequest>(new MemoryStream(body));
        } catch (Exception e) {
            Fail("unreadable answer: " + e.Message, LanguageMgr.Get("txtConnectBadAnswer"));
            return;
        }
        if (answer.account != account) {
            Fail("an answer for another account", LanguageMgr.Get("txtConnectBadAnswer"));
            return;
        }
        Console.WriteLine("sample: game server " + Address + " answered one packet of " + body.Length + " bytes");
        Done(true, null);
    }

    // `reason` goes to standard output, `shown` (localized) into the box.
    void Fail(string reason, string shown) {
        Console.WriteLine("sample: game server " + Address + " failed: " + reason);
        Done(false, shown);
    }

    // One packet is all the sample exchanges: the connection closes after it, or after a failure.
    void Done(bool ok, string why) {
        Close();
        if (Finished != null) Finished(ok, why);
    }
}
