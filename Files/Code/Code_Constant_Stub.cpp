// Stand-ins for the finders of asset kinds whose tables have not landed yet: no asset has a name. Each
// table's owner deletes its line.
#include "Files/Graphics_API/Shader.h"

int32_t Shader_Find(const char*)
{
    return -1;
}
