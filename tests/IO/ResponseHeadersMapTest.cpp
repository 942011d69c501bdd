// The response-headers map that a finished request hands to the game goes with the request, but only that
// map: one the game made in its place, in the same slot, stays.
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Support/DS_Map.h"

#include <gtest/gtest.h>

TEST(ResponseHeadersMap, AMapTheGameMadeInTheHeadersSlotOutlivesTheRequest)
{
    Async_ClearAll();
    auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    const int32_t headers = DsMap_Create();
    Async_SetResponseHeaders(request, headers);
    // In its event the game destroys the headers map and makes one of its own, which takes the freed slot.
    DsMap_Destroy(headers);
    const int32_t kept = DsMap_Create();
    ASSERT_EQ(kept, headers) << "the freed slot is taken again";
    HttpRequest_Remove(request);
    EXPECT_NE(DsMap_FromIndex(kept), nullptr) << "the game's map is left alone";
    DsMap_Destroy(kept);

    // Left alone by the game, the headers map goes with its request.
    request = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    const int32_t own = DsMap_Create();
    Async_SetResponseHeaders(request, own);
    HttpRequest_Remove(request);
    EXPECT_EQ(DsMap_FromIndex(own), nullptr);
}
