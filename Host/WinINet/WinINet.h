// HTTP transfers for the runner's request workers: one blocking transfer per call on the calling thread,
// reporting the response headers and the body as they arrive. Built on libcurl: TLS peers are verified,
// proxies come from the environment, only http and https are spoken.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

struct HttpTransfer
{
    const char* url = nullptr;
    const char* method = "GET";
    // Extra request header lines, each ending in CR LF; may be null.
    const char* headers = nullptr;
    const uint8_t* body = nullptr;
    size_t bodyLength = 0;
    void* user = nullptr;
    // Called once, before the first body byte, with the status code, the raw header lines (CR LF ended)
    // and the announced length (-1 when none).
    void (*onHeaders)(void* user, int32_t status, const std::string& rawHeaders, int64_t contentLength) = nullptr;
    // Returns false to abort the transfer.
    bool (*onData)(void* user, const uint8_t* bytes, size_t count) = nullptr;
    // Set by the owner to stop the transfer at the next chance.
    const std::atomic<bool>* cancel = nullptr;
};

// The address a transfer sends for the game's address: blanks and control characters, which no request line
// may hold, written as %XX escapes (a line break so stays inside the address), and an http address of port 443
// spoken to as https, as a canonicalised address has them.
std::string HttpWireAddress(const char* url);
// Opens the shared session state once (InternetOpen); false with the reason when it cannot.
bool InternetOpenSession(const char* agent, std::string& error);
// Ends the session state (after every transfer has ended).
void InternetCloseSession();
// Runs one transfer. True when a response arrived (whatever its status); false with the reason otherwise.
bool HttpPerformTransfer(const HttpTransfer& transfer, std::string& error);
// The certificate bundle used to verify peers; empty for the system's.
void HttpSetCertificateBundle(const char* path);
