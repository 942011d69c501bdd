// The client side of the greeting handshake against a scripted peer, the blocking connect's refusal, and the
// socket layer's console texts.
#include "tests/Networking/NetworkFixture.h"

#include "Platform/Console.h"

#include <poll.h>

#include <cstdarg>

using BuiltinCall::R;
using BuiltinCall::Str;
using namespace NetTest;

namespace
{
// A listening POSIX socket on 127.0.0.1 with the port it got.
int Listen(int32_t* port)
{
    // The port field of the address stays zero, so bind lets the system pick a free port and
    // getsockname reads back which one it was. Tests can then run side by side without agreeing on
    // a port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(fd, 4), 0);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    *port = ntohs(a.sin_port);
    return fd;
}

// Lays the words end to end in the machine's own byte order, four bytes each, so three words make
// a 12-byte message.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out(words.size() * 4);
    size_t at = 0;
    for (uint32_t w : words)
    {
        std::memcpy(out.data() + at, &w, 4);
        at += 4;
    }
    return out;
}

std::vector<uint8_t> Greeting()
{
    return std::vector<uint8_t>(NETWORK_GREETING, NETWORK_GREETING + 18);
}

// Gathers everything written to the console into one string, so a text compares the same whether
// it came in one call or several. A single call keeps at most 511 characters.
struct Collect : tagIConsole
{
    void Output(const char* format, ...) override
    {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
    }
    std::string text;
};
} // namespace

// Plays the server by hand, on the same thread as the client: accept, greet, read the answer,
// confirm, then check the one reported outcome and the state the socket is left in.
TEST_F(Loopback, TheClientHandshakeSucceedsOnlyOnTheExactGreetingAndConfirmation)
{
    const std::vector<uint8_t> confirmation = Words({NETWORK_CONFIRM_WORD_1, NETWORK_CONFIRM_WORD_2, 12});
    std::vector<uint8_t> longGreeting = Greeting();
    // The first 18 bytes are still right, so only the surplus byte can make the client refuse.
    longGreeting.push_back('!');
    std::vector<uint8_t> wrongGreeting = Greeting();
    // Flips one bit and keeps the length at 18, so only a comparison of the contents can tell it
    // from the real greeting.
    wrongGreeting[3] ^= 0x20;
    std::vector<uint8_t> longConfirmation = confirmation;
    longConfirmation.push_back(0);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> greeting;     // sent at once; empty sends nothing
        std::vector<uint8_t> confirmation; // sent after the client's answer was read; empty sends nothing
        int32_t succeeded;
    };
    const Case cases[] = {
        {"the exact exchange", Greeting(), confirmation, 1},
        {"more than the greeting pending", longGreeting, {}, 0},
        {"a greeting with one letter changed", wrongGreeting, {}, 0},
        {"a confirmation with a wrong word", Greeting(), Words({NETWORK_CONFIRM_WORD_1, 0x12345678, 12}), 0},
        // What follows the confirmation is the server's first data, as the blocking connect takes it too.
        {"a confirmation followed at once by more bytes", Greeting(), longConfirmation, 1},
        {"silence until the time-out", {}, {}, 0},
    };
    g_NetworkSettings.nonBlocking = true;
    // Short, because the silent case ends only when this time-out runs out.
    g_NetworkSettings.connectTimeout = 300;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The checks below read the first event, which must belong to this case and not to the one
        // before.
        Events().clear();
        int32_t port = 0;
        const int listener = Listen(&port);
        m_Posix.push_back(listener);
        const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
        Str host("127.0.0.1");
        ASSERT_EQ(Call("network_connect", {R(client), host, R(port)}), 0);
        // This blocks without harm: the connect has been started, and the kernel completes it into
        // the listener's queue without the client being polled.
        const int peer = accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        m_Posix.push_back(peer);
        // Reads on the peer give up after two seconds, so a missing answer fails the test instead
        // of hanging it.
        timeval t{2, 0};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        if (!c.greeting.empty()) SendAll(peer, c.greeting);
        // Only the exact greeting earns an answer. The cases with a longer, changed or absent
        // greeting skip this exchange and go straight to the outcome.
        if (c.greeting == Greeting())
        {
            // The client answers a good greeting with its two words and 16, in 16 bytes.
            ASSERT_TRUE(PollUntil([&] {
                pollfd p{peer, POLLIN, 0};
                // A wait of zero only looks, so control returns to PollUntil between looks.
                return poll(&p, 1, 0) == 1;
            }));
            const std::vector<uint8_t> answer = ReadN(peer, 16);
            ASSERT_EQ(answer.size(), 16u);
            // The three words fill 12 of the 16 bytes. The last four must arrive but their value
            // is not checked.
            EXPECT_EQ(std::vector<uint8_t>(answer.begin(), answer.begin() + 12),
                      Words({NETWORK_ANSWER_WORD_1, NETWORK_ANSWER_WORD_2, 16}));
            if (!c.confirmation.empty()) SendAll(peer, c.confirmation);
        }
        ASSERT_TRUE(PollForEvents(1)) << "the outcome is always reported";
        EXPECT_EQ(Events()[0].type, 4);
        EXPECT_EQ(Events()[0].socket, client);
        EXPECT_EQ(Events()[0].succeeded, c.succeeded);
        // Compares two truths, so it checks both ways: success keeps the handle open, and failure
        // closes it while the slot and its socket object remain.
        EXPECT_EQ(g_NetworkSlots[client].socket->m_Handle == INVALID_SOCKET, c.succeeded == 0);
        EXPECT_FALSE(g_NetworkSlots[client].socket->m_Handshaking);
        Call("network_destroy", {R(client)});
    }
}

TEST_F(Loopback, ABlockingConnectThatIsRefusedFailsAndTheNextConnectOpensANewHandle)
{
    // A server opened on port 0 and destroyed at once yields a port number on which nothing
    // listens any more.
    const int32_t probe = int32_t(Call("network_create_server_raw", {R(0), R(0), R(1)}));
    const int32_t deadPort = ServerPort(probe);
    Call("network_destroy", {R(probe)});
    const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
    Str host("127.0.0.1");
    EXPECT_EQ(Call("network_connect_raw", {R(client), host, R(deadPort)}), -1);
    EXPECT_EQ(g_NetworkSlots[client].socket->m_Handle, INVALID_SOCKET);

    const int32_t server = int32_t(Call("network_create_server", {R(0), R(0), R(2)}));
    // The same client id is used again. Its handle was invalid just above, so a valid one
    // afterwards must have been opened by this connect.
    EXPECT_EQ(Call("network_connect", {R(client), host, R(ServerPort(server))}), 0);
    EXPECT_NE(g_NetworkSlots[client].socket->m_Handle, INVALID_SOCKET);
    EXPECT_EQ(g_NetworkSlots[client].socket->m_State, SOCKET_STATE_CONNECTED);
}

TEST(SocketTexts, ErrorNumbersAndHexDumpsReadAsTheConsoleShowsThem)
{
    // A null text marks a number for which no text is given, as with 10050 and 0.
    const std::pair<int32_t, const char*> errors[] = {
        {10004, "Error (WSAEINTR): interrupted system call\n"},
        {10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
        {10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
        {10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
        {10108, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
        {10050, nullptr},
        {0, nullptr},
    };
    for (const auto& [code, text] : errors)
    {
        const char* got = Winsock_ErrorText(code);
        EXPECT_EQ(got != nullptr ? std::string(got) : "<none>", text != nullptr ? std::string(text) : "<none>") << code;
    }

    Collect console;
    // Eighteen bytes make one full row of 16 and a short row of two.
    std::vector<uint8_t> bytes(18);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t("Ab9 \n\xff-zZ0123456789"[i]);
    Network_HexDump(&console, bytes.data(), int32_t(bytes.size()));
    // The offset is in hex, so the second row starts at 10. Letters and digits show as themselves,
    // while the space, the newline, 0xff and the hyphen become dots. The short row is not padded
    // before its tab.
    EXPECT_EQ(console.text, "00000000 ::  41 62 39 20 0a ff 2d 7a 5a 30 31 32 33 34 35 36\t A b 9 . . . . z Z 0 1 2 3 4 5 6\n"
                            "00000010 ::  37 38\t 7 8\n");
}

// A peer that can no longer greet or confirm (a full server's "VT:BYE", a closed connection, a reply of another
// protocol) fails a non-blocking connect at its next polls, long before the connect time-out.
TEST_F(Loopback, AHandshakeThatCannotCompleteFailsWithoutWaitingOutTheTimeOut)
{
    // Six bytes without a closing zero, and the HTTP line is 14. Both fall short of the 18 of a
    // greeting, so a client waiting for the full length would never judge them.
    const std::vector<uint8_t> bye = {'V', 'T', ':', 'B', 'Y', 'E'};
    const std::string http = "HTTP/1.0 400\r\n";
    struct Case
    {
        const char* what;
        bool greet; // the exact greeting first, then the reply below once the answer is read
        std::vector<uint8_t> reply;
    };
    // The cut-short cases send a correct beginning, 9 of 18 greeting bytes or 4 of 12 confirmation
    // bytes, so there the close must decide and not a wrong byte.
    const Case cases[] = {
        {"refused by a full server", false, bye},
        {"closed before the greeting", false, {}},
        {"another protocol's reply", false, std::vector<uint8_t>(http.begin(), http.end())},
        {"a greeting cut short by the close", false, std::vector<uint8_t>(NETWORK_GREETING, NETWORK_GREETING + 9)},
        {"closed before the confirmation", true, {}},
        {"a wrong start of the confirmation", true, Words({0x12345678})},
        {"a confirmation cut short by the close", true, Words({NETWORK_CONFIRM_WORD_1})},
    };
    g_NetworkSettings.nonBlocking = true;
    // Long enough that a client which merely waits it out is caught by PollForEvents below.
    g_NetworkSettings.connectTimeout = 50000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Events().clear();
        int32_t port = 0;
        const int listener = Listen(&port);
        m_Posix.push_back(listener);
        const int32_t client = int32_t(Call("network_create_socket", {R(0)}));
        Str host("127.0.0.1");
        ASSERT_EQ(Call("network_connect", {R(client), host, R(port)}), 0);
        const int peer = accept(listener, nullptr, nullptr);
        // The peer is not added to m_Posix, since the loop closes it itself.
        ASSERT_GE(peer, 0);
        timeval t{2, 0};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        if (c.greet)
        {
            SendAll(peer, Greeting());
            ASSERT_TRUE(PollUntil([&] {
                pollfd p{peer, POLLIN, 0};
                return poll(&p, 1, 0) == 1;
            }));
            // The answer has to be read before the close: TCP resets a connection closed with
            // unread data, and a reset could discard the reply still pending at the client.
            ASSERT_EQ(ReadN(peer, 16).size(), 16u);
        }
        if (!c.reply.empty()) SendAll(peer, c.reply);
        // The reply stays pending at the client, the connection closed behind it.
        close(peer);
        ASSERT_TRUE(PollForEvents(1)) << "the failure waited for the connect time-out";
        EXPECT_EQ(Events()[0].type, 4);
        EXPECT_EQ(Events()[0].socket, client);
        // No case here may succeed, and each failure must also leave the handle closed.
        EXPECT_EQ(Events()[0].succeeded, 0);
        EXPECT_EQ(g_NetworkSlots[client].socket->m_Handle, INVALID_SOCKET);
        Call("network_destroy", {R(client)});
    }
}
