// The HTTP transfer over libcurl.
#include "Host/WinINet/WinINet.h"

#include <curl/curl.h>

#include <cstring>
#include <strings.h>
#include <mutex>

namespace
{
std::mutex s_Lock;
bool s_Open = false;
std::string s_Agent;
std::string s_Bundle;

// Trailer lines past this many bytes end the transfer: the library limits a block of headers, not the
// trailers after a chunked body.
constexpr size_t kMaxTrailers = 300u * 1024u;

struct TransferState
{
    const HttpTransfer* transfer;
    std::string headers;
    bool headersSent = false;
    CURL* curl;
    // The empty line that ends a block of headers has come: what follows is a new block or trailers.
    bool blockEnded = false;
    size_t trailerBytes = 0;
    bool trailersTooLarge = false;
    // A request made with a method of its own ends at a 303 answer, which asks for a GET elsewhere.
    bool endAtSeeOther = false;
    bool seeOther = false;
    bool seeOtherLocation = false;
};

// Header lines arrive one by one; a redirect or an interim response starts a new block. Lines after the
// last block (trailers, after the body) are no part of the response's headers and are not kept.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0)
    {
        state->headers.clear();
        state->blockEnded = false;
        const size_t blank = line.find(' ');
        state->seeOther = state->endAtSeeOther && blank != std::string::npos && line.compare(blank + 1, 3, "303") == 0;
        state->seeOtherLocation = false;
    }
    else if (state->blockEnded)
    {
        state->trailerBytes += n;
        if (state->trailerBytes <= kMaxTrailers) return n;
        state->trailersTooLarge = true;
        return 0;
    }
    state->headers += line;
    if (strncasecmp(line.c_str(), "Location:", 9) == 0) state->seeOtherLocation = state->seeOther;
    if (line == "\r\n" || line == "\n")
    {
        state->blockEnded = true;
        // Its headers are whole: the answer is reported as it is, and not followed.
        if (state->seeOtherLocation) return 0;
    }
    return n;
}

void SendHeaders(TransferState* state)
{
    if (state->headersSent) return;
    state->headersSent = true;
    long status = 0;
    curl_easy_getinfo(state->curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(state->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (state->transfer->onHeaders != nullptr)
        state->transfer->onHeaders(state->transfer->user, int32_t(status), state->headers, int64_t(length));
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t n = size * count;
    SendHeaders(state);
    if (state->transfer->onData != nullptr &&
        !state->transfer->onData(state->transfer->user, reinterpret_cast<const uint8_t*>(data), n))
        return 0;
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* state = static_cast<TransferState*>(user);
    return state->transfer->cancel != nullptr && state->transfer->cancel->load() ? 1 : 0;
}
} // namespace

std::string HttpWireAddress(const char* url)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = url; *p != 0; ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        if (c > 0x20 && c != 0x7F)
        {
            out += char(c);
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    // A password written in the address is never used: the user name alone goes with the request.
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos && out.find_first_of("/?#") > scheme)
    {
        const size_t from = scheme + 3;
        const size_t to = out.find_first_of("/?#", from);
        const size_t at = out.rfind('@', to == std::string::npos ? std::string::npos : to - 1);
        if (at != std::string::npos && at >= from)
        {
            const size_t colon = out.find(':', from);
            const size_t userEnd = colon < at ? colon : at;
            if (colon < at) out.erase(colon, at - colon);
            // An empty user name is none: the library would send empty credentials for it.
            if (userEnd == from) out.erase(from, 1);
        }
    }
    // The port of the secure service is spoken to securely whatever the scheme says.
    constexpr const char kPlain[] = "http://";
    if (out.compare(0, sizeof kPlain - 1, kPlain) != 0) return out;
    const size_t start = sizeof kPlain - 1;
    const size_t end = out.find_first_of("/?#", start);
    const std::string authority = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t at = authority.rfind('@');
    const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    const size_t close = !host.empty() && host[0] == '[' ? host.find(']') : 0;
    const size_t colon = close == std::string::npos ? std::string::npos : host.find(':', close);
    if (colon == std::string::npos) return out;
    const std::string port = host.substr(colon + 1);
    const size_t digits = port.find_first_not_of('0');
    if (port.find_first_not_of("0123456789") != std::string::npos || digits == std::string::npos ||
        port.compare(digits, std::string::npos, "443") != 0)
        return out;
    return "https://" + out.substr(start);
}

bool InternetOpenSession(const char* agent, std::string& error)
{
    std::lock_guard<std::mutex> hold(s_Lock);
    if (s_Open) return true;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        error = "InternetOpen: the HTTP library could not start";
        return false;
    }
    s_Agent = agent != nullptr ? agent : "";
    s_Open = true;
    return true;
}

void InternetCloseSession()
{
    std::lock_guard<std::mutex> hold(s_Lock);
    if (!s_Open) return;
    curl_global_cleanup();
    s_Open = false;
}

void HttpSetCertificateBundle(const char* path)
{
    std::lock_guard<std::mutex> hold(s_Lock);
    s_Bundle = path != nullptr ? path : "";
}

bool HttpPerformTransfer(const HttpTransfer& transfer, std::string& error)
{
    std::string agent, bundle;
    {
        std::lock_guard<std::mutex> hold(s_Lock);
        agent = s_Agent;
        bundle = s_Bundle;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
    {
        error = "InternetConnect: no transfer could be made";
        return false;
    }
    TransferState state{&transfer, std::string(), false, curl};
    curl_slist* lines = nullptr;
    if (transfer.headers != nullptr)
    {
        const char* p = transfer.headers;
        while (*p != 0)
        {
            const char* end = std::strpbrk(p, "\r\n");
            std::string line = end != nullptr ? std::string(p, size_t(end - p)) : std::string(p);
            // The library drops a header whose value is blank (and with it its own header of that name): an
            // empty header is written in its form for one, the name and a semicolon.
            const size_t colon = line.find(':');
            if (colon != std::string::npos && line.find_first_not_of(" \t", colon + 1) == std::string::npos)
                line = line.substr(0, colon) + ";";
            if (!line.empty()) lines = curl_slist_append(lines, line.c_str());
            if (end == nullptr) break;
            p = end + 1;
        }
    }
    // The request carries the caller's header lines and nothing of the library's own choosing: no
    // form content type and no wait for a "continue" answer.
    bool hasContentType = false;
    for (curl_slist* l = lines; l != nullptr; l = l->next)
        if (strncasecmp(l->data, "Content-Type", 12) == 0 && (l->data[12] == ':' || l->data[12] == ';'))
            hasContentType = true;
    if (!hasContentType) lines = curl_slist_append(lines, "Content-Type:");
    lines = curl_slist_append(lines, "Expect:");
    char message[CURL_ERROR_SIZE] = {};
    const std::string url = HttpWireAddress(transfer.url != nullptr ? transfer.url : "");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // HTTP/1.1 only, as the platform's requests speak it: over HTTP/2 every response header's name would come in
    // lower case, and the game looks its headers up by the names servers write.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // A request made over TLS is never sent on in the clear: a redirect from https to http ends it.
    const bool secure = strncasecmp(url.c_str(), "https://", 8) == 0;
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A peer that sends nothing for a minute has gone.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!bundle.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    if (lines != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);

    const std::string method = transfer.method != nullptr ? transfer.method : "GET";
    // The library sends a method named here on every redirect, and drops a body on a 301 or 302 as it turns a POST
    // into a GET: a request of its own method keeps its body there, and is not sent on by a 303.
    const bool ownMethod = method != "GET" && method != "POST" && method != "HEAD";
    state.endAtSeeOther = ownMethod;
    if (ownMethod) curl_easy_setopt(curl, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    if (method == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else if (transfer.body != nullptr || method == "POST")
    {
        static const char kNothing[] = "";
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS,
                         transfer.body != nullptr ? reinterpret_cast<const char*>(transfer.body) : kNothing);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         curl_off_t(transfer.body != nullptr ? transfer.bodyLength : 0));
        // The body makes the library's request a POST: any other method is named as it was asked for.
        if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    else if (method == "GET")
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    else
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());

    const CURLcode result = curl_easy_perform(curl);
    // A server that sent its status and headers and then broke off has answered: they are reported with the
    // failure. Redirects followed too often end at no answer of their own.
    long answered = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answered);
    if (result == CURLE_OK || (result != CURLE_TOO_MANY_REDIRECTS && answered > 0 && !state.headers.empty()))
        SendHeaders(&state);
    curl_slist_free_all(lines);
    curl_easy_cleanup(curl);
    if (state.trailersTooLarge)
    {
        error = "InternetReadFile: the response's trailers are larger than 300 KiB";
        return state.headersSent;
    }
    if (state.seeOtherLocation)
    {
        error = "HttpSendRequest: a 303 answer to a " + method + " request is not followed";
        return state.headersSent;
    }
    if (result != CURLE_OK)
    {
        error = std::string("InternetReadFile: ") + (message[0] != 0 ? message : curl_easy_strerror(result));
        return state.headersSent;
    }
    return true;
}
