// SHA-1 and MD5 over byte runs fed in any number of pieces, with the usual lowercase hexadecimal forms.
#pragma once

#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <cstddef>
#include <cstdint>

struct Sha1Context
{
    sha1_ctx state;
    uint32_t digest[5];
    uint32_t lengthLow;  // message length in bits, low half
    uint32_t lengthHigh; // and high half
    int32_t computed;
    // Set by input after the result, or by a message past 2^64 bits; the result then fails.
    int32_t corrupted;
};

void Sha1_Reset(Sha1Context* context);
void Sha1_Input(Sha1Context* context, const void* bytes, size_t length);
// False for a corrupted context; the first call finishes the digest, later calls change nothing.
bool Sha1_Result(Sha1Context* context);
// 40 lowercase hexadecimal digits and a zero into out.
void Sha1_Hex(const Sha1Context* context, char out[41]);

struct Md5Context
{
    md5_ctx state;
    uint8_t digest[16];
};

void Md5_Init(Md5Context* context);
void Md5_Update(Md5Context* context, const void* bytes, size_t length);
void Md5_Final(Md5Context* context);
// 32 lowercase hexadecimal digits and a zero into out.
void Md5_Hex(const Md5Context* context, char out[33]);
