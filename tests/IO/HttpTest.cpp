// HTTP requests against a server of the test's own on the loopback address: results, statuses, headers,
// bodies, failures and the limit of eight workers.
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/Http.h"
#include "Files/Support/DS_Map.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>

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
        const std::string script = std::string(SKARNHOLD_SOURCE_DIR) + "/tests/IO/http_test_server.py";
        int out[2];
        if (pipe(out) != 0) return;
        s_Server = fork();
        if (s_Server == 0)
        {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* port = fdopen(out[0], "r");
        char line[32] = {};
        if (port != nullptr && std::fgets(line, sizeof line, port) != nullptr) s_Port = std::atoi(line);
        if (port != nullptr) std::fclose(port);
    }
    static void TearDownTestSuite()
    {
        Http_Shutdown();
        Async_ClearAll();
        Http_SetHeld(true);
        if (s_Server > 0)
        {
            kill(s_Server, SIGTERM);
            waitpid(s_Server, nullptr, 0);
        }
    }
    void SetUp() override
    {
        if (s_Port <= 0) GTEST_SKIP() << "python3 could not start the loopback server";
    }
    static std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(s_Port) + path; }

    // Polls until the request finishes (at most ten seconds), then runs its completion and reads the map.
    static Result Finish(int32_t id)
    {
        Result result;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            LoadSave_PollHttpThreads();
            for (HTTP_REQ_CONTEXT* r = g_pHttpRequests; r != nullptr; r = r->m_pNext)
            {
                if (r->m_ID != id || r->m_Status != ASYNC_STATUS_FINISHED) continue;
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
                if (r->m_pCleanup != nullptr) r->m_pCleanup(r);
                HttpRequest_Remove(r);
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "request " << id << " did not finish";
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
