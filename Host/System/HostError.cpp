// Last-error text of the host layer, one per thread.
#include "Host/System/HostError.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{
thread_local std::string t_Error;
}

bool Host_SetError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Measuring uses up a va_list, so it runs on a copy and the writing pass gets the original.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
        t_Error = format;
    else
    {
        // One byte extra for the terminator vsnprintf writes; the resize below drops it.
        t_Error.assign(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(t_Error.data(), t_Error.size(), format, arguments);
        t_Error.resize(static_cast<size_t>(length));
    }
    va_end(arguments);
    return false;
}

const char* Host_GetError()
{
    // The pointer holds only until this thread next sets or clears its error.
    return t_Error.c_str();
}

void Host_ClearError()
{
    t_Error.clear();
}
