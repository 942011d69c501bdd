// Stand-in for the action built-ins' relative flag until the action built-ins define it.
#include "Files/Object/Event_Class.h"

bool g_ArgumentRelative = false;
