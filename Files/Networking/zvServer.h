// A listening TCP or UDP socket with the clients it accepted: its poll, the server side of the greeting
// handshake, client limits and refusals, and the routing of debugger packets.
#pragma once

#include "Files/Networking/zvSocket.h"

#include <cstdint>
#include <memory>

constexpr int32_t CLIENT_LIST_SIZE = 1024;
constexpr int32_t SERVER_MAX_CLIENTS = 1014;

struct ClientList
{
    uint32_t capacity = CLIENT_LIST_SIZE;
    uint32_t reserved = 0;
    uint32_t handleCount = 0;
    SOCKET handles[CLIENT_LIST_SIZE] = {};
    zvSocket* sockets[CLIENT_LIST_SIZE] = {};

    int32_t Add(zvSocket* socket);
    bool Remove(zvSocket* socket);
    bool Contains(const zvSocket* socket) const;
};

class zvServer
{
public:
    explicit zvServer(bool raw);
    ~zvServer();
    zvServer(const zvServer&) = delete;
    zvServer& operator=(const zvServer&) = delete;

    int32_t Start(int32_t type, int32_t port, int32_t maximumClients, bool debugger);
    void SetId(int32_t slot);
    void Service();
    void Poll();
    void ServiceUdp();
    void OnClientPacket(zvSocket* socket, const uint8_t* data, int32_t size);
    bool RemoveClient(zvSocket* socket);
    void Shutdown();

    std::unique_ptr<zvSocket> m_pListener;
    std::unique_ptr<ClientList> m_pClients;
    std::unique_ptr<ClientList> m_pScratch;
    uint8_t* m_pDatagram = nullptr;
    int32_t m_DatagramCapacity = 0;
    int32_t m_ReplyBufferSize = 131072;
    int32_t m_Id = -1;
    bool m_Raw = false;
    // Listens on 127.0.0.1 alone and accepts only local peers (the debugger's server).
    bool m_LoopbackOnly = false;
    // Microseconds a greeted client has to answer before it is dropped, 0 for no limit. A client of the game is
    // no socket of the game's until it has answered, so the game can never free the place of one whose peer
    // stays silent or died without a word: past this it goes. A client of this runner answers as soon as the
    // greeting reaches it, and with the default connect time-out gives up on the confirmation after as long.
    uint64_t m_AnswerTimeout = uint64_t(NetworkSettings{}.connectTimeout) * 1000;
    int32_t m_Type = 0;
    int32_t m_MaxClients = SERVER_MAX_CLIENTS;
    int32_t m_ClientCount = 0;
    // Destroyed while its own poll was running; freed when the network work in progress ends.
    bool m_Dead = false;
    // A poll is under way; a poll started from inside it walks a copy of the client list of its own.
    bool m_Polling = false;

private:
    void AcceptClient();
    void Refuse(zvSocket* socket);
    void ClientGone(zvSocket* socket);
    int32_t DropClient(zvSocket* socket);
    void DropOverdueClients();
};

// The debugger link's hooks, set when the link starts its server.
struct DebuggerHooks
{
    // A debugger answered the greeting (true) or went (false).
    void (*onConnect)(bool connected) = nullptr;
    // Called before onConnect(true): the announcement socket goes.
    void (*destroyAnnouncement)() = nullptr;
    // A whole debugger packet from the debugger client.
    void (*onPacket)(zvSocket* socket, IBuffer* reply, const uint8_t* packet, int32_t length) = nullptr;
};
extern DebuggerHooks g_DebuggerHooks;
