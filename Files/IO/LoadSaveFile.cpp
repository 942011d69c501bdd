// The buffered file layer over one growing buffer per open file.
#include "Files/IO/LoadSaveFile.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Runtime/LoadSave.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace
{
// The file's length is the buffer's high-water mark: the buffer itself grows ahead of what is written.
int32_t Length(const LoadSaveFile* file)
{
    return file->buffer->m_UsedSize;
}

// Null when no buffer can hold the bytes (a file of nearly 2 GiB leaves no room for the buffer's alignment).
LoadSaveFile* NewFile(const void* bytes, int32_t length)
{
    auto* file = new LoadSaveFile{std::make_unique<Buffer_Standard>(length, BUFFER_GROW, 1), false, nullptr, false};
    if (file->buffer->m_Size < length)
    {
        delete file;
        return nullptr;
    }
    if (length > 0) std::memcpy(file->buffer->m_pData, bytes, size_t(length));
    return file;
}
} // namespace

LoadSaveFile* LoadSave_fopen(const char* path, const char* mode)
{
    if (path == nullptr || path[0] == 0 || mode == nullptr) return nullptr;
    const bool text = std::strchr(mode, 't') != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    const bool read = std::strchr(mode, 'r') != nullptr || append;
    const bool write = std::strchr(mode, 'w') != nullptr || std::strchr(mode, '+') != nullptr || append;
    LoadSaveFile* file = nullptr;
    if (read)
    {
        int32_t length = 0;
        // The caller mapped the name already (save area first, then bundle): read that very file.
        void* bytes = LoadSave_ReadWholeFile(path, &length);
        const bool found = bytes != nullptr;
        if (found)
        {
            file = NewFile(bytes, length);
            MemoryManager::Free(bytes);
            // Too long to hold: it opens for nothing, and is not replaced by an empty file at a close.
            if (file == nullptr)
            {
                errno = EFBIG;
                return nullptr;
            }
            if (text && length > 2 && std::memcmp(file->buffer->m_pData, "\xEF\xBB\xBF", 3) == 0)
                file->buffer->m_Position = 3;
        }
        // Something is at the name but could not be read (a pipe, a link, a file too long or unreadable): a
        // file also to be written would start empty and replace it at the close, so it does not open.
        struct stat entry;
        if (!found && write && lstat(path, &entry) == 0)
        {
            errno = EACCES;
            return nullptr;
        }
    }
    if (write)
    {
        if (file == nullptr)
            file = NewFile(nullptr, 0);
        else if (append)
            file->buffer->m_Position = file->buffer->m_UsedSize;
        file->path = ZVStrDup(path);
        file->write = true;
    }
    if (file != nullptr) file->text = text;
    return file;
}

LoadSaveFile* LoadSave_fopenFromText(const char* text)
{
    const char* source = text != nullptr ? text : "";
    LoadSaveFile* file = NewFile(source, int32_t(std::strlen(source)));
    if (file != nullptr) file->text = true;
    return file;
}

bool LoadSave_fclose(LoadSaveFile* file)
{
    if (file == nullptr) return false;
    bool saved = true;
    if (file->write && file->path != nullptr)
        saved = LoadSave_WriteFile(file->path, file->buffer->m_pData, Length(file));
    // The caller reports a failed save with the reason the write left.
    const int error = errno;
    MemoryManager::Free(file->path);
    delete file;
    errno = error;
    return saved;
}

int32_t LoadSave_ftell(LoadSaveFile* file)
{
    return file->buffer->m_Position;
}

int32_t LoadSave_fseek(LoadSaveFile* file, int32_t offset, int32_t origin)
{
    IBuffer* b = file->buffer.get();
    int64_t position = b->m_Position;
    switch (origin)
    {
    case 0:
        position = offset;
        break;
    case 1:
        position += offset;
        break;
    case 2:
        position = int64_t(Length(file)) - std::max<int64_t>(offset, 0);
        break;
    default:
        return b->m_Position;
    }
    b->m_Position = int32_t(std::clamp<int64_t>(position, 0, INT32_MAX - 1024));
    return b->m_Position;
}

int32_t LoadSave_fsize(LoadSaveFile* file)
{
    return Length(file);
}

bool LoadSave_feof(LoadSaveFile* file)
{
    return file->buffer->m_Position >= Length(file);
}

bool LoadSave_feoln(LoadSaveFile* file)
{
    if (LoadSave_feof(file)) return true;
    const uint8_t c = file->buffer->m_pData[file->buffer->m_Position];
    return c == '\r' || c == '\n';
}

int32_t LoadSave_fgetc(LoadSaveFile* file)
{
    IBuffer* b = file->buffer.get();
    if (b->m_Position < 0 || b->m_Position >= Length(file))
    {
        if (b->m_Position < INT32_MAX - 1024) b->m_Position += 1;
        return 255;
    }
    return b->m_pData[b->m_Position++];
}

int32_t LoadSave_freadreal(LoadSaveFile* file, double* value)
{
    IBuffer* b = file->buffer.get();
    *value = 0.0;
    const int32_t start = b->m_Position;
    const int32_t length = Length(file);
    while (b->m_Position >= 0 && b->m_Position < length && std::isspace(b->m_pData[b->m_Position]))
        b->m_Position += 1;
    if (b->m_Position < 0 || b->m_Position >= length) return b->m_Position - start;
    // Read within the file's bytes, never past its end.
    b->m_Position += int32_t(Text_ReadDecimal(reinterpret_cast<const char*>(b->m_pData + b->m_Position),
                                              size_t(length - b->m_Position), value));
    return b->m_Position - start;
}

int32_t LoadSave_fread(void* memory, int32_t size, int32_t count, LoadSaveFile* file)
{
    IBuffer* b = file->buffer.get();
    const int64_t wanted = int64_t(size) * count;
    ZV_ASSERT(memory != nullptr, "a read has somewhere to put what it reads");
    if (wanted <= 0 || b->m_Position < 0) return 0;
    const int32_t take = int32_t(std::min<int64_t>(wanted, std::max(Length(file) - b->m_Position, 0)));
    if (take > 0) std::memcpy(memory, b->m_pData + b->m_Position, size_t(take));
    b->m_Position += take;
    return take;
}

int32_t LoadSave_fwrite(const void* memory, int32_t size, int32_t count, LoadSaveFile* file)
{
    IBuffer* b = file->buffer.get();
    const int64_t total = int64_t(size) * count;
    ZV_ASSERT(memory != nullptr, "a write has bytes to write");
    if (total <= 0) return 0;
    // Files written a byte at a time grow by doubling, not by a copy per byte.
    const int64_t needed = int64_t(std::max(b->m_Position, 0)) + total;
    if (needed > b->m_Size && needed <= INT32_MAX - 1024)
        b->Resize(int32_t(std::min<int64_t>(std::max<int64_t>(needed, int64_t(b->m_Size) * 2), INT32_MAX - 1024)));
    return b->WriteBytes(memory, size, count);
}

int32_t LoadSave_fputs(LoadSaveFile* file, const char* text)
{
    if (text == nullptr || text[0] == 0) return 0;
    std::string out;
    for (const char* p = text; *p != 0; ++p)
    {
        if (*p == '\n' && (p == text || p[-1] != '\r')) out += '\r';
        out += *p;
    }
    return LoadSave_fwrite(out.data(), 1, int32_t(out.size()), file);
}
