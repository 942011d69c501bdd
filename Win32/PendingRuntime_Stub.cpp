// Stand-ins for value-runtime and code-interface entry points that the variable tables reference and
// that have not landed yet, so that the executables link; their owners delete this file.
#include "Files/Code/RValue_Convert.h"

#include <cstdint>

// Polymorphic like the real buffer, so that its type information exists for the sanitizer's checks.
class IBuffer
{
public:
    virtual ~IBuffer();
    char* ReadString();
    void WriteString(const char* text);
};

IBuffer::~IBuffer() {}
char* IBuffer::ReadString()
{
    return nullptr;
}
void IBuffer::WriteString(const char* text) {}

bool RValue_Equal(const RValue* a, const RValue* b)
{
    return a == b;
}
uint32_t RValue_Hash(const RValue* value)
{
    return 0;
}
void RValue_Serialise(const RValue* value, IBuffer* buffer) {}
bool RValue_Deserialise(RValue* value, IBuffer* buffer)
{
    return false;
}
