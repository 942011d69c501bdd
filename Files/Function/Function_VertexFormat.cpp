// The vertex-format built-ins: argument checks around building, ending and deleting formats.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/VertexFormat.h"

#include <string>

namespace
{
// The text reads like "vertex_format_end(): Illegal argument count". Callers return by themselves
// after a report, and only vertex_format_delete passes fatal as true.
void Report(const char* name, const char* message, bool fatal = false)
{
    const std::string text = std::string(name) + "(): " + message;
    Error_ShowAction(text.c_str(), fatal);
}

// The checks every element-adding built-in shares; true when an element may be added.
bool CanAdd(const char* name, int32_t count, int32_t expected)
{
    // The count must match exactly. F_VertexFormatAddCustom relies on this before it reads
    // arguments[0] and arguments[1].
    if (count != expected)
    {
        Report(name, "Illegal argument count");
        return false;
    }
    return true;
}

// Tests the shared build state, not the call's arguments. Whether a build is open is asked first,
// so fullness is only asked of a format under construction, and one call gives at most one report.
bool CanAddToFormat(const char* name)
{
    if (!VertexFormat_IsBuilding())
    {
        Report(name, "haven't started a new format.");
        return false;
    }
    if (VertexFormat_BuildingIsFull())
    {
        Report(name, "Too many elements");
        return false;
    }
    return true;
}

// Shared body of the adders whose type and usage are fixed. The result is -1 whether the element
// was added or refused, so a script cannot tell the two apart by it. Type comes before usage, and
// both are plain integers, so the compiler would not notice a swap.
void AddFixed(RValue* result, int32_t count, const char* name, int32_t type, int32_t usage)
{
    ZVSetReal(result, -1.0);
    if (!CanAdd(name, count, 0) || !CanAddToFormat(name)) return;
    VertexFormat_AddBuildElement(type, usage);
}

void F_VertexFormatBegin(RValue* result, CInstance*, CInstance*, int32_t count, RValue*)
{
    // Set before any check, so every early return leaves -1 as the answer.
    ZVSetReal(result, -1.0);
    if (count != 0)
    {
        Report("vertex_format_begin", "Illegal argument count");
        return;
    }
    // One format is built at a time, and the adders take no handle to say which. A second begin is
    // refused and leaves the open build as it was.
    if (VertexFormat_IsBuilding())
    {
        Report("vertex_format_begin", "Can't start a new format, still creating another one.");
        return;
    }
    VertexFormat_BeginBuild();
}

void F_VertexFormatAddPosition(RValue* result, CInstance*, CInstance*, int32_t count, RValue*)
{
    AddFixed(result, count, "vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
}

void F_VertexFormatAddPosition3D(RValue* result, CInstance*, CInstance*, int32_t count, RValue*)
{
    AddFixed(result, count, "vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION);
}

void F_VertexFormatAddColour(RValue* result, CInstance*, CInstance*, int32_t count, RValue*)
{
    AddFixed(result, count, "vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
}

void F_VertexFormatAddNormal(RValue* result, CInstance*, CInstance*, int32_t count, RValue*)
{
    AddFixed(result, count, "vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL);
}

void F_VertexFormatAddTexcoord(RValue* result, CInstance*, CInstance*, int32_t count, RValue*)
{
    // The name is spelled as it is registered below, so a report shows the name the script called.
    AddFixed(result, count, "vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
}

void F_VertexFormatAddCustom(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = "vertex_format_add_custom";
    ZVSetReal(result, -1.0);
    if (!CanAdd(name, count, 2)) return;
    if (!ZVIsNumber(arguments[0]) || !ZVIsNumber(arguments[1]))
    {
        Report(name, "incorrect formats.");
        return;
    }
    if (!CanAddToFormat(name)) return;
    // A number that is no whole number of 32 bits is no type or usage, where the getter would take its low bits.
    const int32_t type = ZVFitsInt32(arguments, 0) ? ZVGetInt32(arguments, 0) : 0;
    // For example, 4294967297 has 1 as its low 32 bits; here it becomes 0, which the usage test
    // below refuses.
    const int32_t usage = ZVFitsInt32(arguments, 1) ? ZVGetInt32(arguments, 1) : 0;
    // A type constant numbered outside these two ends would be refused here, so a new one must lie
    // between them or widen the test.
    if (type < VERTEX_TYPE_FLOAT1 || type > VERTEX_TYPE_UBYTE4)
    {
        Report(name, "illegal types");
        return;
    }
    if (usage < 1 || usage > VERTEX_USAGE_MAX)
    {
        Report(name, "illegal usage");
        return;
    }
    VertexFormat_AddBuildElement(type, usage);
}

void F_VertexFormatEnd(RValue* result, CInstance*, CInstance*, int32_t count, RValue*)
{
    ZVSetReal(result, -1.0);
    if (count != 0)
    {
        Report("vertex_format_end", "Illegal argument count");
        return;
    }
    if (!VertexFormat_IsBuilding())
    {
        Report("vertex_format_end", "Can't end format, you haven't started one yet.");
        return;
    }
    // The one success in these built-ins that replaces the -1 result.
    ZVSetReal(result, VertexFormat_EndBuild());
}

void F_VertexFormatDelete(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (count != 1)
    {
        Report("vertex_format_delete", "Illegal argument count", true);
        return;
    }
    if (!ZVIsNumber(arguments[0]))
    {
        Report("vertex_format_delete", "Illegal argument type", true);
        return;
    }
    // A number that is no whole number of 32 bits is the id of no format.
    if (!ZVFitsInt32(arguments, 0)) return;
    const int32_t id = ZVGetInt32(arguments, 0);
    // The id is matched against each format's own id, not used as an index. Slot 3, for instance,
    // is looked up as 3 combined with the flag bits. An id that matches nothing ends the loop
    // without a report.
    for (int32_t slot = 0; slot < VertexFormat_Count(); ++slot)
    {
        VertexFormat* format = VertexFormat_Find(int64_t{slot} | VERTEX_FORMAT_ID_FLAG);
        if (format == nullptr || format->id != id) continue;
        // The declaration is released while the format still exists, since the call takes its
        // pointer. Returning straight after the delete keeps the loop from touching that pointer
        // again.
        VertexFormat_ReleaseDeclaration(format);
        VertexFormat_Delete(format);
        return;
    }
}
} // namespace

// The number after each routine equals the argument count that the routine checks for itself, so
// the two must change together.
void VertexFormat_InitFunctions()
{
    Function_Add("vertex_format_begin", F_VertexFormatBegin, 0, false);
    Function_Add("vertex_format_add_position", F_VertexFormatAddPosition, 0, false);
    Function_Add("vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0, false);
    Function_Add("vertex_format_add_colour", F_VertexFormatAddColour, 0, false);
    Function_Add("vertex_format_add_normal", F_VertexFormatAddNormal, 0, false);
    Function_Add("vertex_format_add_textcoord", F_VertexFormatAddTexcoord, 0, false);
    Function_Add("vertex_format_add_custom", F_VertexFormatAddCustom, 2, false);
    Function_Add("vertex_format_end", F_VertexFormatEnd, 0, false);
    Function_Add("vertex_format_delete", F_VertexFormatDelete, 1, false);
}
