// Stand-in for buffer digests until the MD5 and SHA-1 contexts land: the out value is left alone.
#include "Files/Buffer/IBuffer.h"

void Buffer_Digest(IBuffer*, RValue*, int32_t, int32_t, bool) {}
