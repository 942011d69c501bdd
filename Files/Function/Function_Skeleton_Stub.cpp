// Stand-in until the skeleton built-ins land: none are registered.
#include "Files/Function/Function_Skeleton.h"

void Graphics_AddSkeletonFunctions() {}
