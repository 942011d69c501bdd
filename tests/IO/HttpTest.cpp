// HTTP requests against a server of the test's own on the loopback address: results, statuses, headers,
// bodies, failures and the limit of eight workers.
#include "Files/Base/Code_Function.h"
#include "Files/Base/ObjectBase.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/ZVError.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Http.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Map.h"
#include "Host/WinINet/WinINet.h"
#include "tests/fixtures/LoopbackHttp.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

using Fixture::CSaveArea;

namespace
{
struct Result
{
    std::map<std::string, std::string> texts;
    std::map<std::string, double> reals;
    std::map<std::string, std::string> headers;
};

class Http : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Http_SetHeld(false);
        s_Server = Fixture::StartHttpServer({}, &s_Port);
    }
    static void TearDownTestSuite()
    {
        Http_Shutdown();
        Async_ClearAll();
        Http_SetHeld(true);
        Fixture::StopHttpServer(s_Server);
        s_Server = -1;
    }
    void SetUp() override
    {
        if (s_Port <= 0) GTEST_SKIP() << "python3 could not start the loopback server";
    }
    static std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(s_Port) + path; }

    // Polls until the request finishes (for a minute at most), then runs its completion and reads the map.
    static Result Finish(int32_t id)
    {
        Result result;
        HTTP_REQ_CONTEXT* r = Fixture::AwaitHttpRequest(id);
        if (r == nullptr)
        {
            ADD_FAILURE() << "request " << id << " did not finish";
            return result;
        }
        int32_t map = -1;
        EXPECT_EQ(r->m_pResult(r, r->m_pContext, &map), 62);
        if (CDS_Map* m = DsMap_FromIndex(map))
        {
            for (DsMapEntry* e = m->FindFirst(); e != nullptr; e = m->FindNext(&e->m_Key))
            {
                const std::string key = RValueStringPtr(&e->m_Key);
                if (e->m_Value.Kind() == VALUE_STRING)
                    result.texts[key] = RValueStringPtr(&e->m_Value);
                else
                    result.reals[key] = e->m_Value.val;
            }
        }
        if (CDS_Map* h = DsMap_FromIndex(r->m_ResponseHeaders))
            for (DsMapEntry* e = h->FindFirst(); e != nullptr; e = h->FindNext(&e->m_Key))
                result.headers[RValueStringPtr(&e->m_Key)] = RValueStringPtr(&e->m_Value);
        if (map >= 0) DsMap_Destroy(map);
        HttpRequest_Remove(r);
        return result;
    }

    static pid_t s_Server;
    static int s_Port;
};
pid_t Http::s_Server = -1;
int Http::s_Port = 0;
} // namespace

TEST_F(Http, GetAndPostReportBodiesStatusesAndHeaders)
{
    Result hello = Finish(Http_GetBuiltin(Url("/hello").c_str()));
    EXPECT_EQ(hello.texts["result"], "hello");
    EXPECT_EQ(hello.reals["http_status"], 200);
    EXPECT_EQ(hello.reals["status"], 0);
    EXPECT_EQ(hello.texts["url"], Url("/hello"));
    EXPECT_EQ(hello.headers["Content-Length"], "5");

    Result missing = Finish(Http_GetBuiltin(Url("/missing").c_str()));
    EXPECT_EQ(missing.reals["http_status"], 404);
    EXPECT_EQ(missing.texts["result"], "not here");
    EXPECT_EQ(missing.reals["status"], 0) << "an error status with a body is still a transfer";

    Result empty = Finish(Http_GetBuiltin(Url("/empty").c_str()));
    EXPECT_EQ(empty.texts["result"], "");
    EXPECT_EQ(empty.reals["status"], -1);

    Result dup = Finish(Http_GetBuiltin(Url("/dup").c_str()));
    EXPECT_EQ(dup.headers["X-Dup"], "one") << "a repeated header keeps its first value";

    Result post = Finish(Http_PostBuiltin(Url("/echo").c_str(), "a=1&b=2"));
    EXPECT_EQ(post.texts["result"], "POST|application/x-www-form-urlencoded||a=1&b=2");

    Result full = Finish(Http_RequestBuiltin(Url("/echo").c_str(), "PUT", "X-Game: yes\r\n", "body", -1, -1));
    EXPECT_EQ(full.texts["result"], "PUT||yes|body");
}

TEST_F(Http, RefusedAddressesAndFailedConnectionsReportNoSuccess)
{
    for (const char* url : {"HTTP://127.0.0.1/", "ftp://127.0.0.1/", "file:///etc/passwd", ""})
        EXPECT_EQ(Http_GetBuiltin(url), -1) << url;
    EXPECT_EQ(Http_GetBuiltin(nullptr), -1);

    // A port nobody listens on: the connection is refused.
    Result refused = Finish(Http_GetBuiltin("http://127.0.0.1:1/"));
    EXPECT_EQ(refused.reals["http_status"], 0) << "no server answered, so there is no HTTP status";
    EXPECT_EQ(refused.reals["status"], -1);
}

TEST_F(Http, BuffersReceiveAndFilesAreReplacedOnlyOnSuccess)
{
    CSaveArea area;
    const int32_t buffer = Buffer_Create(1, BUFFER_GROW, 1);
    Buffer_GetFromIndex(buffer)->Seek(0, 0);
    Result intoBuffer = Finish(Http_RequestBuiltin(Url("/big").c_str(), "GET", "", nullptr, -1, buffer));
    EXPECT_EQ(intoBuffer.reals["sizeDownloaded"], 300000);
    EXPECT_EQ(intoBuffer.reals["result"], 300000) << "the buffer's position after the bytes";
    EXPECT_EQ(Buffer_GetFromIndex(buffer)->m_Size, 300000);
    Buffer_Delete(buffer);

    // The game deletes the receiving buffer while the request runs and makes another that takes its slot.
    const int32_t gone = Buffer_Create(1, BUFFER_GROW, 1);
    const int32_t id = Http_RequestBuiltin(Url("/hello").c_str(), "GET", "", nullptr, -1, gone);
    Buffer_Delete(gone);
    const int32_t other = Buffer_Create(2, BUFFER_FIXED, 1);
    ASSERT_EQ(other, gone);
    Result late = Finish(id);
    EXPECT_EQ(late.reals["result"], -1) << "no buffer received the bytes";
    EXPECT_EQ(Buffer_GetFromIndex(other)->m_Size, 2);
    EXPECT_EQ(Buffer_GetFromIndex(other)->m_pData[0], 0);
    Buffer_Delete(other);

    CSaveArea::Write(area.save + "ad.txt", "old");
    Result failed = Finish(Http_GetFileBuiltin(Url("/missing").c_str(), "ad.txt"));
    EXPECT_EQ(failed.reals["status"], -1);
    EXPECT_EQ(CSaveArea::Read(area.save + "ad.txt"), "old") << "an error page does not replace the file";
    Result ok = Finish(Http_GetFileBuiltin(Url("/hello").c_str(), "ads/ad.txt"));
    EXPECT_EQ(ok.reals["status"], 0);
    EXPECT_EQ(ok.texts["result"], area.save + "ads/ad.txt");
    EXPECT_EQ(CSaveArea::Read(area.save + "ads/ad.txt"), "hello");
    Result empty = Finish(Http_GetFileBuiltin(Url("/empty").c_str(), "ad.txt"));
    EXPECT_EQ(empty.reals["status"], 0);
    EXPECT_EQ(CSaveArea::Read(area.save + "ad.txt"), "") << "an empty success still writes the file";
    EXPECT_EQ(Http_GetFileBuiltin(Url("/hello").c_str(), "../escape.txt"), -1);
}

TEST_F(Http, NineRequestsUseEightWorkersAndTheOldestWaitingStartsFirst)
{
    int32_t ids[9];
    for (int i = 0; i < 9; ++i)
        ids[i] = Http_GetBuiltin(Url("/slow" + std::to_string(i)).c_str());
    EXPECT_EQ(Http_RunningCount(), 8);
    int32_t waiting = 0;
    for (HTTP_REQ_CONTEXT* r = g_pHttpRequests; r != nullptr; r = r->m_pNext)
        if (r->m_Status == ASYNC_STATUS_WAIT_GET)
        {
            waiting += 1;
            EXPECT_EQ(r->m_ID, ids[8]);
        }
    EXPECT_EQ(waiting, 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Finish(ids[i]).texts["result"], "/slow" + std::to_string(i));
    EXPECT_EQ(Http_RunningCount(), 0);
}

TEST_F(Http, ProgressIsSeenWhileTheBodyArrives)
{
    // The server holds the rest of the body until it is asked for it.
    const int32_t id = Http_GetBuiltin(Url("/progress").c_str());
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen && std::chrono::steady_clock::now() < deadline)
    {
        LoadSave_PollHttpThreads();
        for (HTTP_REQ_CONTEXT* r = g_pHttpRequests; r != nullptr; r = r->m_pNext)
            if (r->m_ID == id && r->m_Status == ASYNC_STATUS_RECEIVING && r->m_ReceivedSize > 0 &&
                r->m_ReceivedSize < 200000)
            {
                EXPECT_EQ(r->m_TotalSize, 200000) << "the announced length";
                seen = true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(seen) << "the request was never seen with part of its body";
    EXPECT_EQ(Finish(Http_GetBuiltin(Url("/progress-rest").c_str())).texts["result"], "sent");
    Result done = Finish(id);
    EXPECT_EQ(done.texts["result"], std::string(200000, 'p'));
}

TEST_F(Http, RequestBuiltinSendsItsHeaderMapAndABufferBody)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    const int32_t headers = CreateDsMapFromPairs(1, "X-Game", 0.0, "skarnhold");
    const int32_t buffer = Buffer_Create(16, BUFFER_GROW, 1);
    Buffer_GetFromIndex(buffer)->WriteBytes("payload", 1, 7);
    const double id = Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()), Fixture::Arg("POST"),
                                                             Fixture::Arg(headers), Fixture::Arg(buffer)})
                          .real;
    ASSERT_GE(id, 0);
    EXPECT_EQ(Finish(int32_t(id)).texts["result"], "POST||skarnhold|payload");

    // A stated length caps the body; one beyond the 32-bit range caps nothing rather than wrapping round.
    for (const auto& [stated, sent] : {std::pair<const char*, const char*>{"3", "pay"}, {"4294967297", "payload"}})
    {
        const int32_t lengths = CreateDsMapFromPairs(1, "Content-Length", 0.0, stated);
        const double request = Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()),
                                                                     Fixture::Arg("POST"), Fixture::Arg(lengths),
                                                                     Fixture::Arg(buffer)})
                                   .real;
        ASSERT_GE(request, 0);
        EXPECT_EQ(Finish(int32_t(request)).texts["result"], std::string("POST|||") + sent) << stated;
        DsMap_Destroy(lengths);
    }

    // Every header of the map is sent, also one after a NaN key, which ds_map_find_next cannot name.
    DsMap_Destroy(headers);
    // One bucket, so that the NaN key comes first.
    auto* single = new CDS_Map(1);
    const RValue nanKey = ZVReal(std::nan("")), one = ZVReal(1);
    single->Add(&nanKey, &one);
    single->AddCString("X-Game", 0.0, "walked");
    const int32_t walked = DsMap_AllocSlot();
    g_DsMaps.Store(walked, single);
    const double afterNaN = Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()),
                                                                   Fixture::Arg("POST"), Fixture::Arg(walked),
                                                                   Fixture::Arg(buffer)})
                                .real;
    ASSERT_GE(afterNaN, 0);
    EXPECT_EQ(Finish(int32_t(afterNaN)).texts["result"], "POST||walked|payload");
    DsMap_Destroy(walked);

    // A line break inside a header would add a header of the game's making: the request is refused.
    const int32_t bad = CreateDsMapFromPairs(1, "X-Game", 0.0, "a\r\nX-Admin: 1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()), Fixture::Arg("POST"),
                                                     Fixture::Arg(bad), Fixture::Arg("body")})
                  .real,
              -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("holds a line break"), std::string::npos);
    DsMap_Destroy(bad);
    Buffer_Delete(buffer);
}

// A header map or body buffer named by NaN, an infinity or a 64-bit integer past 32 bits is none, where the getter
// read it as 0: map 0's entries went out as headers and buffer 0's bytes as the body.
TEST_F(Http, AHeaderMapOrBodyBufferNamedByANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    if (DsMap_FromIndex(0) != nullptr || Buffer_GetFromIndex(0) != nullptr)
        GTEST_SKIP() << "map 0 or buffer 0 is held by another test";
    const int32_t headers = CreateDsMapFromPairs(1, "X-Game", 0.0, "map zero");
    const int32_t buffer = Buffer_Create(16, BUFFER_GROW, 1);
    ASSERT_EQ(headers, 0);
    ASSERT_EQ(buffer, 0);
    Buffer_GetFromIndex(buffer)->WriteBytes("buffer zero", 1, 11);
    for (const RValue& bad : {Fixture::Arg(std::nan("")), Fixture::Arg(INFINITY),
                              Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        const double id = Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()), Fixture::Arg("POST"),
                                                                 bad, Fixture::Arg("body")})
                              .real;
        ASSERT_GE(id, 0);
        EXPECT_EQ(Finish(int32_t(id)).texts["result"], "POST|||body") << "no header of map 0";
        EXPECT_EQ(Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()), Fixture::Arg("POST"),
                                                         Fixture::Arg(-1), bad})
                      .real,
                  -1)
            << "no body from buffer 0";
    }
    DsMap_Destroy(headers);
    Buffer_Delete(buffer);
}

namespace
{
// A certificate authority made by the test and an https server whose certificate it signed for 127.0.0.1 (the
// loopback server, or with bothVersions one that also speaks HTTP/2); port is 0 when openssl or the server could
// not make them.
struct TestAuthority
{
    std::string folder;
    int port = 0;
    pid_t server = -1;

    explicit TestAuthority(bool bothVersions = false)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "skarnhold-tls-XXXXXX").string();
        folder = std::string(mkdtemp(pattern.data())) + "/";
        auto run = [](std::vector<std::string> words) {
            const pid_t child = fork();
            if (child == 0)
            {
                const int quiet = open("/dev/null", O_WRONLY);
                dup2(quiet, 1);
                dup2(quiet, 2);
                std::vector<char*> argv;
                for (std::string& word : words)
                    argv.push_back(word.data());
                argv.push_back(nullptr);
                execvp(argv[0], argv.data());
                _exit(127);
            }
            int status = 0;
            waitpid(child, &status, 0);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        };
        const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        std::vector<std::string> ca = {"openssl", "req", "-x509"};
        ca.insert(ca.end(), ec.begin(), ec.end());
        ca.insert(ca.end(), {"-keyout", folder + "ca.key", "-out", folder + "ca.pem", "-days", "1", "-subj",
                             "/CN=Skarnhold test authority"});
        std::vector<std::string> request = {"openssl", "req"};
        request.insert(request.end(), ec.begin(), ec.end());
        request.insert(request.end(),
                       {"-keyout", folder + "server.key", "-out", folder + "server.csr", "-subj", "/CN=127.0.0.1"});
        std::ofstream(folder + "ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
        const std::vector<std::string> sign = {"openssl", "x509", "-req", "-in", folder + "server.csr", "-CA",
                                               folder + "ca.pem", "-CAkey", folder + "ca.key", "-CAcreateserial",
                                               "-out", folder + "server.pem", "-days", "1", "-extfile",
                                               folder + "ext.cnf"};
        if (!run(ca) || !run(request) || !run(sign)) return;
        if (bothVersions)
            server = Fixture::StartServer({"node", std::string(SKARNHOLD_SOURCE_DIR) + "/tests/IO/http2_test_server.js",
                                           folder + "server.pem", folder + "server.key"},
                                          &port);
        else
            server = Fixture::StartHttpServer({folder + "server.pem", folder + "server.key"}, &port);
    }
    ~TestAuthority()
    {
        HttpSetCertificateBundle("");
        Fixture::StopHttpServer(server);
        std::filesystem::remove_all(folder);
    }
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;
    std::string Bundle() const { return folder + "ca.pem"; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
};
} // namespace

// https against a server whose certificate a certificate authority made by the test has signed; peers are
// verified, so the same server is refused without that authority or under another name.
TEST_F(Http, HttpsIsVerifiedAgainstTheAuthorityGiven)
{
    TestAuthority authority;
    if (authority.port <= 0) GTEST_SKIP() << "openssl could not make the test certificates";
    const std::string url = authority.Url("/hello");

    HttpSetCertificateBundle(authority.Bundle().c_str());
    Result trusted = Finish(Http_GetBuiltin(url.c_str()));
    EXPECT_EQ(trusted.reals["http_status"], 200);
    EXPECT_EQ(trusted.texts["result"], "hello");

    Result otherName = Finish(Http_GetBuiltin(("https://localhost:" + std::to_string(authority.port) + "/hello").c_str()));
    EXPECT_EQ(otherName.reals["http_status"], 0) << "the certificate names 127.0.0.1 only";

    HttpSetCertificateBundle("");
    Result untrusted = Finish(Http_GetBuiltin(url.c_str()));
    EXPECT_EQ(untrusted.reals["http_status"], 0) << "the system's authorities do not know the test's";
    EXPECT_EQ(untrusted.reals["status"], -1);
}

// A request made over https stays on https: a redirect to a plain address would carry the request and its
// answer in the clear, so it ends the transfer with the redirect's status. A plain request may be sent on to
// https, and a secure one to another secure address.
TEST_F(Http, AnHttpsRequestIsNotRedirectedToPlainHttp)
{
    TestAuthority authority;
    if (authority.port <= 0) GTEST_SKIP() << "openssl could not make the test certificates";
    HttpSetCertificateBundle(authority.Bundle().c_str());
    struct Case
    {
        std::string url;
        bool followed;
    };
    const Case cases[] = {
        {authority.Url("/redirect?" + Url("/hello")), false},
        {authority.Url("/redirect?" + authority.Url("/redirect?" + Url("/hello"))), false},
        {authority.Url("/redirect?" + authority.Url("/hello")), true},
        {Url("/redirect?" + authority.Url("/hello")), true},
        {Url("/redirect?" + Url("/hello")), true},
    };
    for (const Case& c : cases)
    {
        Result r = Finish(Http_GetBuiltin(c.url.c_str()));
        EXPECT_EQ(r.texts["result"], c.followed ? "hello" : "") << c.url;
        EXPECT_EQ(r.reals["status"], c.followed ? 0 : -1) << c.url;
        EXPECT_EQ(r.reals["http_status"], c.followed ? 200 : 302) << c.url;
    }
}

// A transfer speaks HTTP/1.1, as the platform's requests do, also to a server that offers HTTP/2: over HTTP/2 every
// response header's name comes in lower case, and the game finds "Content-Type" and its like in the response
// headers map by the names a server writes in HTTP/1.1.
TEST_F(Http, AnHttpsRequestSpeaksHttp11AndItsHeadersKeepTheirNames)
{
    TestAuthority authority(true);
    if (authority.port <= 0) GTEST_SKIP() << "openssl or node could not make the test server";
    HttpSetCertificateBundle(authority.Bundle().c_str());
    Result r = Finish(Http_GetBuiltin(authority.Url("/version").c_str()));
    EXPECT_EQ(r.reals["http_status"], 200);
    EXPECT_EQ(r.texts["result"], "HTTP/1.1");
    EXPECT_EQ(r.headers["X-Spoken-As"], "HTTP/1.1");
}

TEST_F(Http, OnlyAMethodNameOpensTheRequestLine)
{
    // A method text that would write the rest of the request line and a header of its own, and others that
    // are no method name.
    testing::internal::CaptureStdout();
    for (const char* method : {"PUT /echo HTTP/1.1\r\nX-Game: injected\r\nX-Pad:", "", "GE T", "GET\n", "PUT\r"})
        EXPECT_EQ(Http_RequestBuiltin(Url("/echo").c_str(), method, "", "body", -1, -1), -1) << method;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is no method name"), std::string::npos);
    EXPECT_EQ(
        Finish(Http_RequestBuiltin(Url("/echo").c_str(), "PATCH", "X-Game: named\r\n", "b", -1, -1)).texts["result"],
        "PATCH||named|b");
}

// An address holding blanks or control characters reaches the server with them escaped, as a canonicalised
// address has them; a line break in it so never ends the request line.
TEST_F(Http, BlanksAndControlCharactersOfAnAddressGoEscaped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/path/my banner.png", "/path/my%20banner.png"},
        {"/path?q=a b\tc", "/path?q=a%20b%09c"},
        {"/path\r\nX-Game: injected", "/path%0D%0AX-Game:%20injected"},
        {"/path/\x7F", "/path/%7F"},
    };
    for (const auto& [path, seen] : cases)
    {
        Result r = Finish(Http_GetBuiltin(Url(path).c_str()));
        EXPECT_EQ(r.reals["http_status"], 200) << seen;
        EXPECT_EQ(r.texts["result"], seen);
        EXPECT_EQ(r.texts["url"], Url(path)) << "the result names the address as the game gave it";
    }
}

// A request with a body goes with the method it was made with: a GET with a body is no POST.
TEST_F(Http, ARequestWithABodyKeepsItsMethod)
{
    for (const char* method : {"GET", "DELETE", "PUT", "POST"})
    {
        Result r = Finish(Http_RequestBuiltin(Url("/echo").c_str(), method, "", "x=1", -1, -1));
        EXPECT_EQ(r.texts["result"], std::string(method) + "|||x=1");
    }
    EXPECT_EQ(Finish(Http_RequestBuiltin(Url("/echo").c_str(), "GET", "", "", -1, -1)).texts["result"], "GET|||");
}

// A redirect of a request made with a method of its own: 307 and 308 keep the method and the body, 301 and 302
// keep them too for any method but POST (which turns into a GET), and 303 asks for a GET of another address, which
// is not made with the request's method. A PUT sent on by a 301 or 302 went without its body, so the server stored
// nothing in place of what was sent, and a PUT or DELETE answered with a 303 was sent again, body or not, to the
// address the server named for a GET.
TEST_F(Http, ARedirectKeepsTheMethodOnlyWithItsBody)
{
    struct Case
    {
        const char* code;
        const char* method;
        const char* body;
        double httpStatus;
        const char* seen; // what the address redirected to saw
    };
    const Case cases[] = {
        {"301", "PUT", "x=1", 200, "PUT|||x=1"},       {"302", "PUT", "x=1", 200, "PUT|||x=1"},
        {"307", "PUT", "x=1", 200, "PUT|||x=1"},       {"308", "DELETE", nullptr, 200, "DELETE|||"},
        {"301", "DELETE", nullptr, 200, "DELETE|||"}, {"302", "POST", "x=1", 200, "GET|||"},
        {"303", "POST", "x=1", 200, "GET|||"},         {"303", "PUT", "x=1", 303, ""},
        {"303", "DELETE", nullptr, 303, ""},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.code) + " " + c.method;
        Result r = Finish(Http_RequestBuiltin(Url(std::string("/moved") + c.code + "?" + Url("/echo")).c_str(), c.method,
                                              "", c.body, -1, -1));
        EXPECT_EQ(r.reals["http_status"], c.httpStatus) << label;
        EXPECT_EQ(r.texts["result"], c.seen) << label;
        EXPECT_EQ(r.reals["status"], c.httpStatus == 200 ? 0 : -1) << label;
        if (c.httpStatus == 303)
        {
            EXPECT_EQ(r.headers["Location"], Url("/echo")) << label;
        }
    }
}

// A server that answers with its status and headers and then breaks off answered all the same: the result
// tells its status and headers, and that no body came.
TEST_F(Http, AStatusAndHeadersWithoutTheirBodyAreReported)
{
    Result r = Finish(Http_GetBuiltin(Url("/headers-only").c_str()));
    EXPECT_EQ(r.reals["http_status"], 503);
    EXPECT_EQ(r.headers["Retry-After"], "120");
    EXPECT_EQ(r.reals["status"], -1);
    EXPECT_EQ(r.texts["result"], "");
}

// A body that breaks off before its end is a failed transfer: the bytes that came are handed over, and the
// status says that they are not the whole answer, into a string or into a buffer.
TEST_F(Http, ABodyThatBreaksOffIsReportedAsFailed)
{
    Result text = Finish(Http_GetBuiltin(Url("/truncated").c_str()));
    EXPECT_EQ(text.reals["http_status"], 200);
    EXPECT_EQ(text.texts["result"], "hello");
    EXPECT_EQ(text.reals["status"], -1);

    const int32_t buffer = Buffer_Create(1, BUFFER_GROW, 1);
    Result intoBuffer = Finish(Http_RequestBuiltin(Url("/truncated").c_str(), "GET", "", nullptr, -1, buffer));
    EXPECT_EQ(intoBuffer.reals["sizeDownloaded"], 5);
    EXPECT_EQ(intoBuffer.reals["result"], 5);
    EXPECT_EQ(intoBuffer.reals["status"], -1);
    Buffer_Delete(buffer);
}

// Trailer lines after a chunked body are no response headers (those of an empty body went into the headers
// map), and their number is the server's to choose: a server that sends them without end held the worker for as
// long as it went on and kept every line in memory, where a body is given up past its limit.
TEST_F(Http, TrailersAreNoHeadersAndCannotRunOnWithoutEnd)
{
    for (const auto& [path, body] : {std::pair<const char*, const char*>{"/trailers?3", "ok"}, {"/trailers-only?3", ""}})
    {
        Result few = Finish(Http_GetBuiltin(Url(path).c_str()));
        EXPECT_EQ(few.texts["result"], body) << path;
        EXPECT_EQ(few.headers.count("X-Trailer"), 0u) << path;
        EXPECT_EQ(few.headers["Transfer-Encoding"], "chunked") << path;
    }
    EXPECT_EQ(Finish(Http_GetBuiltin(Url("/trailers?3").c_str())).reals["status"], 0);

    // A million lines of a hundred bytes.
    Result endless = Finish(Http_GetBuiltin(Url("/trailers?1000000").c_str()));
    EXPECT_EQ(endless.reals["http_status"], 200);
    EXPECT_EQ(endless.texts["result"], "ok");
    EXPECT_EQ(endless.reals["status"], -1) << "the answer did not end";
}

// A fatal error ends the process: a transfer under way is stopped and its worker joined first, as the sound
// module's threads are, where the worker went on in the library while the process ran its exit handlers and
// tore down what the transfer used.
TEST_F(Http, AFatalErrorStopsTheTransfersBeforeTheProcessEnds)
{
    EXPECT_EXIT(
        {
            g_HeadlessNoDialogs = true;
            // The server holds the rest of this body until it is asked for it.
            const int32_t id = Http_GetBuiltin(Url("/progress").c_str());
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            bool receiving = false;
            while (!receiving && std::chrono::steady_clock::now() < deadline)
            {
                for (HTTP_REQ_CONTEXT* r = g_pHttpRequests; r != nullptr; r = r->m_pNext)
                    receiving = receiving || (r->m_ID == id && r->m_ReceivedSize > 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!receiving || Http_RunningCount() != 1) _exit(3);
            // Runs after the fatal path's own work, at the exit itself: no worker may be left.
            std::atexit([] { _exit(Http_RunningCount() == 0 ? 1 : 5); });
            ZVError("broken");
        },
        ::testing::ExitedWithCode(1), "");
    // Let the server's held answer go.
    Finish(Http_GetBuiltin(Url("/progress-rest").c_str()));
}

// Port 443 is the secure service's: an http address that names it is spoken to as https, as one with the
// https scheme is; the port written anywhere else, or another port, changes nothing.
TEST(HttpWireAddress, AnHttpAddressOfPort443IsSpokenToSecurely)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:443/ads.txt", "https://127.0.0.1:443/ads.txt"},
        {"http://example.org:443", "https://example.org:443"},
        {"http://user@example.org:0443?q=1", "https://user@example.org:0443?q=1"},
        {"http://[::1]:443/", "https://[::1]:443/"},
        {"https://example.org:443/", "https://example.org:443/"},
        {"http://example.org:4430/", "http://example.org:4430/"},
        {"http://example.org/a:443", "http://example.org/a:443"},
        {"http://[::443]/", "http://[::443]/"},
        {"http://example.org:443x/", "http://example.org:443x/"},
        {"http://example.org/my banner.png", "http://example.org/my%20banner.png"},
    };
    for (const auto& [url, sent] : cases)
        EXPECT_EQ(HttpWireAddress(url), sent) << url;
}

// A password written in an address is never used: the user name alone goes with the request, none when it is
// empty (no empty credentials), and an "@" or a colon past the host is the path's.
TEST(HttpWireAddress, APasswordInTheAddressIsLeftOut)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://player:secret@example.org/scores", "http://player@example.org/scores"},
        {"https://player:s:e:c@example.org:8443", "https://player@example.org:8443"},
        {"http://player:secret@example.org:443/", "https://player@example.org:443/"},
        {"http://player@example.org/", "http://player@example.org/"},
        {"http://example.org/who:me@there", "http://example.org/who:me@there"},
        {"http://example.org:8080?u=a:b@c", "http://example.org:8080?u=a:b@c"},
        {"http://:secret@example.org/scores", "http://example.org/scores"},
        {"http://@example.org/", "http://example.org/"},
        {"http://:secret@example.org:443/", "https://example.org:443/"},
    };
    for (const auto& [url, sent] : cases)
        EXPECT_EQ(HttpWireAddress(url), sent) << url;
}

namespace
{
// A script object whose "toString" runs the given code while it lives, then answers "obj".
class ToStringObject
{
public:
    explicit ToStringObject(void (*action)()) : m_Saved(g_pObjectToString)
    {
        static const bool registered = (Function_File_Init(), true);
        (void)registered;
        s_Action = action;
        m_Value = Fixture::Kind(VALUE_OBJECT, 0);
        m_Value.pObj = m_Object;
        g_pObjectToString = [](ZVObjectBase*, RValue* result)
        {
            s_Action();
            ZVCreateString(result, "obj");
        };
    }
    ~ToStringObject()
    {
        g_pObjectToString = m_Saved;
        delete m_Object;
    }
    ToStringObject(const ToStringObject&) = delete;
    ToStringObject& operator=(const ToStringObject&) = delete;
    const RValue& Value() const { return m_Value; }

private:
    static inline void (*s_Action)() = nullptr;
    ZVObjectBase* m_Object = new ZVObjectBase(0, VALUE_UNDEFINED);
    RValue m_Value{};
    void (*m_Saved)(ZVObjectBase*, RValue*);
};

// The header map that the next test's "toString" destroys.
int32_t s_DestroyedHeaders = -1;
} // namespace

// A header whose value is a script object whose "toString" destroys the header map, or deletes the entries of
// the walk, leaves the request the headers the map held when it was called.
TEST_F(Http, AHeaderMapThatAToStringDestroysIsReadAsItWasCalled)
{
    ToStringObject object([] { DsMap_Destroy(s_DestroyedHeaders); });
    RValue held = object.Value();
    // One bucket, so that the object comes first and the other header after it.
    auto* map = new CDS_Map(1);
    RValue key = Fixture::Arg("X-Game");
    map->Add(&key, &held);
    RValue_Free(&key);
    map->AddCString("X-Pad", 0.0, "after");
    s_DestroyedHeaders = DsMap_AllocSlot();
    g_DsMaps.Store(s_DestroyedHeaders, map);
    const double id = Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()), Fixture::Arg("POST"),
                                                            Fixture::Arg(s_DestroyedHeaders), Fixture::Arg("body")})
                          .real;
    EXPECT_EQ(DsMap_FromIndex(s_DestroyedHeaders), nullptr);
    ASSERT_GE(id, 0);
    EXPECT_EQ(Finish(int32_t(id)).texts["result"], "POST||obj|body");
}

namespace
{
// Texts that the next test's "toString" frees while the built-in that was given bare copies of them runs.
RValue s_FreedUrl, s_FreedMethod, s_FreedBody;
} // namespace

// A built-in is given bare copies of the game's variables: a header or body whose "toString" frees the texts
// of the address, the method or the body leaves the request the texts it was called with.
TEST_F(Http, TextsThatAToStringFreesAreTakenAsTheyWereCalled)
{
    ToStringObject object(
        []
        {
            RValue_Free(&s_FreedUrl);
            RValue_Free(&s_FreedMethod);
            RValue_Free(&s_FreedBody);
        });
    RValue held = object.Value();
    auto call = [](const char* name, std::vector<RValue> arguments)
    {
        int32_t function = -1;
        EXPECT_TRUE(Code_Function_Find(name, &function));
        RValue result = Fixture::Undefined();
        g_pCurrentFunction = &g_pFunctions[function];
        g_pFunctions[function].m_pFunction(&result, nullptr, nullptr, int32_t(arguments.size()), arguments.data());
        return result.Kind() == VALUE_REAL ? result.val : -2.0;
    };
    const int32_t headers = CreateDsMapFromPairs(0);
    RValue key = Fixture::Arg("X-Game");
    DsMap_FromIndex(headers)->Add(&key, &held);
    RValue_Free(&key);
    // Texts made at run time, each held by its variable alone.
    const std::string url = Url("/echo"), body = std::string("body of ") + "the request";
    s_FreedUrl = Fixture::Arg(url.c_str());
    s_FreedMethod = Fixture::Arg((std::string("PU") + "T").c_str());
    s_FreedBody = Fixture::Arg(body.c_str());
    const double request = call("http_request", {s_FreedUrl, s_FreedMethod, Fixture::Arg(headers), s_FreedBody});
    ASSERT_GE(request, 0);
    EXPECT_EQ(Finish(int32_t(request)).texts["result"], "PUT||obj|" + body);

    s_FreedUrl = Fixture::Arg(url.c_str());
    const double post = call("http_post_string", {s_FreedUrl, held});
    ASSERT_GE(post, 0);
    EXPECT_EQ(Finish(int32_t(post)).texts["result"], "POST|application/x-www-form-urlencoded||obj");

    DsMap_Destroy(headers);
}

// The transfer states the length of the body it sends. A length header of the game's written in another case
// ("content-length") is the same header to a server, and one that disagreed with the body cut the body short,
// the rest read as the start of another request on the connection: it is left out as the exact name is.
TEST_F(Http, ALengthHeaderInAnyCaseLeavesTheBodyWhole)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    const int32_t buffer = Buffer_Create(16, BUFFER_GROW, 1);
    Buffer_GetFromIndex(buffer)->WriteBytes("payload", 1, 7);
    for (const char* name : {"content-length", "CONTENT-LENGTH", "Content-length"})
    {
        const int32_t headers = CreateDsMapFromPairs(2, name, 0.0, "3", "X-Game", 0.0, "yes");
        for (const RValue& body : {Fixture::Arg("payload"), Fixture::Arg(buffer)})
        {
            const double id = Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()),
                                                                     Fixture::Arg("POST"), Fixture::Arg(headers), body})
                                  .real;
            ASSERT_GE(id, 0) << name;
            EXPECT_EQ(Finish(int32_t(id)).texts["result"], "POST||yes|payload") << name;
        }
        DsMap_Destroy(headers);
    }
    Buffer_Delete(buffer);
}

// A header of the map with an empty value goes with the request as that header with nothing after its colon, as
// the game named it, also one the transfer would otherwise write itself.
TEST_F(Http, AHeaderWithAnEmptyValueIsSent)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    for (const char* name : {"X-Game", "User-Agent", "Accept", "Content-Type"})
        for (const char* value : {"", " "})
        {
            const int32_t headers = CreateDsMapFromPairs(1, name, 0.0, value);
            const double id =
                Fixture::CallBuiltin("http_request", {Fixture::Arg(Url(std::string("/has?") + name).c_str()),
                                                      Fixture::Arg("POST"), Fixture::Arg(headers), Fixture::Arg("body")})
                    .real;
            ASSERT_GE(id, 0) << name;
            EXPECT_EQ(Finish(int32_t(id)).texts["result"], "yes:") << "[" << name << "] [" << value << "]";
            DsMap_Destroy(headers);
        }
}

// An empty body is a body: a request that carries one says its length is 0, as one with a longer body says its
// length, so that a server that asks a PUT for its length takes it. A GET's empty body (what a game passes for
// none) and a request without a body say no length, apart from a POST.
TEST_F(Http, AnEmptyBodyIsSentWithItsLength)
{
    struct Case
    {
        const char* method;
        const char* withEmptyBody;
        const char* withoutBody;
    };
    const Case cases[] = {
        {"PUT", "yes:0", "no"}, {"PATCH", "yes:0", "no"}, {"DELETE", "yes:0", "no"},
        {"POST", "yes:0", "yes:0"}, {"GET", "no", "no"},
    };
    for (const Case& c : cases)
    {
        const std::string url = Url("/has?Content-Length");
        EXPECT_EQ(Finish(Http_RequestBuiltin(url.c_str(), c.method, "", "", -1, -1)).texts["result"], c.withEmptyBody)
            << c.method;
        EXPECT_EQ(Finish(Http_RequestBuiltin(url.c_str(), c.method, "", nullptr, -1, -1)).texts["result"], c.withoutBody)
            << c.method;
    }
}

// An address whose user name is empty carries no credentials: the request goes without an Authorization header,
// where an empty name and password were sent, which a server may refuse even for a page anyone may read.
TEST_F(Http, AnAddressWithAnEmptyUserNameSendsNoCredentials)
{
    const std::string port = std::to_string(s_Port);
    for (const char* user : {":secret@", "@"})
        EXPECT_EQ(Finish(Http_GetBuiltin((std::string("http://") + user + "127.0.0.1:" + port + "/has?Authorization").c_str()))
                      .texts["result"],
                  "no")
            << user;
}

// A header's name is one token: a name holding a colon, a blank or another mark that no name holds (a "Content-Length "
// with a blank before its colon, one that carries a value of its own) would write a header other than the one named,
// which a server can read as the body's length; the request is refused, as one whose header holds a line break is.
TEST_F(Http, AHeaderNameThatIsNoTokenIsRefused)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    for (const char* name : {"Content-Length ", "Content-Length: 3\tX", "X Game", "", "X-G\xC3\xA9me", "X-Game:"})
    {
        const int32_t headers = CreateDsMapFromPairs(1, name, 0.0, "3");
        testing::internal::CaptureStdout();
        const double id = Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()), Fixture::Arg("POST"),
                                                                 Fixture::Arg(headers), Fixture::Arg("payload")})
                              .real;
        const std::string console = testing::internal::GetCapturedStdout();
        if (id >= 0) Finish(int32_t(id));
        EXPECT_EQ(id, -1) << "[" << name << "]";
        EXPECT_NE(console.find("is no header name"), std::string::npos) << console;
        DsMap_Destroy(headers);
    }
    const int32_t fine = CreateDsMapFromPairs(1, "X-Game", 0.0, "a: b; c=\"d\"");
    const double id = Fixture::CallBuiltin("http_request", {Fixture::Arg(Url("/echo").c_str()), Fixture::Arg("POST"),
                                                             Fixture::Arg(fine), Fixture::Arg("payload")})
                          .real;
    ASSERT_GE(id, 0);
    EXPECT_EQ(Finish(int32_t(id)).texts["result"], "POST||a: b; c=\"d\"|payload") << "a value may hold any of them";
    DsMap_Destroy(fine);
}

