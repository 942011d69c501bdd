// The process-wide pointer list shared by with-statements and the activation collectors.
#include "Platform/List.h"

PointerList<CInstance>* g_pSharedPointerList = nullptr;

PointerList<CInstance>* PointerList_EnsureShared()
{
    if (g_pSharedPointerList == nullptr) g_pSharedPointerList = new PointerList<CInstance>(32);
    return g_pSharedPointerList;
}
