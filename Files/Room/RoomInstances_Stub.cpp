// Stand-ins until the instance module provides the instance id counter and the instances' saved form:
// rooms with instances cannot be saved through these, and a saved form holding instances is refused.
#include "Files/Buffer/IBuffer.h"
#include "Files/Room/Room_Class.h"

int32_t g_InstanceLastId = 100000;

int32_t Instance_NewId()
{
    return ++g_InstanceLastId;
}

void RoomInstances_Serialise(CRoom* room, IBuffer* buffer)
{
    (void)room;
    RValue zero{};
    zero.kind = VALUE_REAL;
    buffer->Write(BUFFER_S32, &zero);
    buffer->Write(BUFFER_S32, &zero);
}

bool RoomInstances_Deserialise(CRoom* room, IBuffer* buffer, bool isCurrentRoom)
{
    (void)room;
    (void)isCurrentRoom;
    for (int i = 0; i < 2; ++i)
    {
        RValue count{};
        if (buffer->Read(BUFFER_S32, &count) != 0 || count.val != 0.0) return false;
    }
    return true;
}
