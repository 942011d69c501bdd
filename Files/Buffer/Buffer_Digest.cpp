// MD5 and SHA-1 of a buffer range, as lowercase hexadecimal text.
#include "Files/Buffer/IBuffer.h"

#include "Files/Base/Digest.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int64_t kBlockBytes = 64 * 1024;

// Feeds the range to the digest: a wrap buffer continues at 0 after its end (as often as the size asks),
// any other buffer stops there.
template <typename Feed> void ForRange(const IBuffer* buffer, int32_t offset, int32_t size, Feed feed)
{
    const int64_t total = buffer->m_Size;
    int64_t left = size < 0 ? total : size;
    if (buffer->m_Type == BUFFER_WRAP)
    {
        int64_t at = ((int64_t(offset) % total) + total) % total;
        // A small buffer gone round many times is fed in blocks of whole turns from where the range starts,
        // not a turn at a time: each block ends where it began, and the range's last bytes are a block's first.
        if (total < kBlockBytes && left > total)
        {
            std::vector<uint8_t> block(size_t(kBlockBytes / total * total));
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = buffer->m_pData[(at + int64_t(i)) % total];
            while (left > 0)
            {
                const int64_t n = std::min<int64_t>(left, int64_t(block.size()));
                feed(block.data(), size_t(n));
                left -= n;
            }
            return;
        }
        while (left > 0)
        {
            const int64_t n = std::min(left, total - at);
            feed(buffer->m_pData + at, size_t(n));
            left -= n;
            at = 0;
        }
        return;
    }
    // A range past the end digests no byte, where holding the offset at the last byte digested that byte.
    const int64_t at = std::clamp<int64_t>(offset, 0, total);
    feed(buffer->m_pData + at, size_t(std::min(left, total - at)));
}
} // namespace

void Buffer_Digest(IBuffer* buffer, RValue* out, int32_t offset, int32_t size, bool sha1)
{
    ZV_ASSERT(buffer != nullptr && out != nullptr, "a digest is asked of a buffer, with somewhere to put it");
    if (buffer->m_Size <= 0 || buffer->m_pData == nullptr) return;
    if (sha1)
    {
        Sha1Context context;
        Sha1_Reset(&context);
        ForRange(buffer, offset, size, [&](const uint8_t* bytes, size_t n) { Sha1_Input(&context, bytes, n); });
        char hex[41] = {};
        if (Sha1_Result(&context)) Sha1_Hex(&context, hex);
        ZVSetString(out, hex);
        return;
    }
    Md5Context context;
    Md5_Init(&context);
    ForRange(buffer, offset, size, [&](const uint8_t* bytes, size_t n) { Md5_Update(&context, bytes, n); });
    Md5_Final(&context);
    char hex[33] = {};
    Md5_Hex(&context, hex);
    ZVSetString(out, hex);
}
