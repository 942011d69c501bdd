// Registration of the skeleton-animation built-ins, called by the graphics registrar at their place in its order.
#pragma once

void Graphics_AddSkeletonFunctions();
