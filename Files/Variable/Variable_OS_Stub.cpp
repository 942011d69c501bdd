// Stand-in for the operating-system variables of the service built-ins until they land; their owner
// deletes this file. The version query has no counterpart here and answers as when it fails.
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/IO/Graphics_Window.h"

namespace
{
template <int32_t Answer> bool GV_Constant(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, Answer);
    return true;
}

bool GV_BrowserWidth(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, Window_GetWidth());
    return true;
}

bool GV_BrowserHeight(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, Window_GetHeight());
    return true;
}
} // namespace

void BuiltinVariables_AddOS()
{
    BuiltinVariable_Add("os_type", GV_Constant<0>, nullptr);
    BuiltinVariable_Add("os_device", GV_Constant<-1>, nullptr);
    BuiltinVariable_Add("os_version", GV_Constant<-1>, nullptr);
    BuiltinVariable_Add("os_browser", GV_Constant<-1>, nullptr);
    BuiltinVariable_Add("browser_width", GV_BrowserWidth, nullptr);
    BuiltinVariable_Add("browser_height", GV_BrowserHeight, nullptr);
}
