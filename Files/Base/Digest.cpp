/*
 * Wraps the Nettle hashes so that a message goes through reset, any number of inputs and one
 * finish before its digest is turned into hex. The SHA-1 context adds a bit count and two flags to
 * the library's state, and these decide whether more input or a result is accepted. The hex
 * routines read only the stored digest, so they must come after the finishing call.
 */
#include "Files/Base/Digest.h"

#include <cstdint>

void Sha1_Reset(Sha1Context* context)
{
    sha1_init(&context->state);
    for (uint32_t& word : context->digest)
        word = 0;
    context->lengthLow = 0;
    context->lengthHigh = 0;
    context->computed = 0;
    context->corrupted = 0;
}

void Sha1_Input(Sha1Context* context, const void* bytes, size_t length)
{
    // An empty piece leaves before the flag test, so it does not corrupt a context that already
    // has its result.
    if (length == 0) return;
    if (context->computed != 0 || context->corrupted != 0)
    {
        context->corrupted = 1;
        return;
    }
    const uint64_t bits = (uint64_t(context->lengthHigh) << 32) | context->lengthLow;
    const uint64_t added = uint64_t(length) << 3;
    // From 2^61 bytes on, the shift to bits would lose the top bits; a sum smaller than the old
    // count means the 64-bit total wrapped.
    if ((length >> 61) != 0 || bits + added < bits)
    {
        context->corrupted = 1;
        return;
    }
    context->lengthLow = uint32_t(bits + added);
    context->lengthHigh = uint32_t((bits + added) >> 32);
    sha1_update(&context->state, length, static_cast<const uint8_t*>(bytes));
}

bool Sha1_Result(Sha1Context* context)
{
    if (context->corrupted != 0) return false;
    // Nettle restarts its state once the digest is taken, so a second pass would store the digest
    // of an empty message.
    if (context->computed == 0)
    {
        uint8_t bytes[SHA1_DIGEST_SIZE];
        sha1_digest(&context->state, sizeof bytes, bytes);
        // Words are built high byte first: bytes 01 02 03 04 become 0x01020304, which Sha1_Hex
        // prints as 01020304.
        for (int i = 0; i < 5; ++i)
            context->digest[i] = (uint32_t(bytes[4 * i]) << 24) | (uint32_t(bytes[4 * i + 1]) << 16) |
                                 (uint32_t(bytes[4 * i + 2]) << 8) | bytes[4 * i + 3];
        context->computed = 1;
    }
    return true;
}

namespace
{
// Formatting the digits one by one through the C library cost several times the digest of a short text.
constexpr char kHexDigits[] = "0123456789abcdef";
} // namespace

void Sha1_Hex(const Sha1Context* context, char out[41])
{
    for (int i = 0; i < 5; ++i)
        for (int d = 0; d < 8; ++d)
            out[8 * i + d] = kHexDigits[(context->digest[i] >> (28 - 4 * d)) & 15];
    out[40] = 0;
}

void Md5_Init(Md5Context* context)
{
    md5_init(&context->state);
    for (uint8_t& b : context->digest)
        b = 0;
}

void Md5_Update(Md5Context* context, const void* bytes, size_t length)
{
    md5_update(&context->state, length, static_cast<const uint8_t*>(bytes));
}

void Md5_Final(Md5Context* context)
{
    md5_digest(&context->state, sizeof context->digest, context->digest);
}

void Md5_Hex(const Md5Context* context, char out[33])
{
    for (int i = 0; i < 16; ++i)
    {
        out[2 * i] = kHexDigits[context->digest[i] >> 4];
        out[2 * i + 1] = kHexDigits[context->digest[i] & 15];
    }
    out[32] = 0;
}
