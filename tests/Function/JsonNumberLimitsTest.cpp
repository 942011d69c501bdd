// Numbers at and beyond the 64-bit integer limits read as the nearest real, as every other JSON number does.
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Each number spelling is put into one small JSON object three ways: as a bare member, inside
// quotes and as a list element. That text is then read by both json_decode and Json_TextToDsMap.
// The bare and listed values must equal what strtod makes of the same spelling, while the quoted
// one must come back character for character.
TEST(JsonNumberLimits, IntegersBeyondSixtyFourBitsReadAsTheirNearestReal)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    // 18446744073709551615 and 18446744073709551616 lie on either side of the unsigned 64-bit
    // limit yet round to the same double, 2^64. The zero-padded exponents are plain small ones:
    // 1e0000000000000000000002 is 100.
    const char* const numbers[] = {
        "123456789012345678901234567890", "-123456789012345678901234567890", "18446744073709551616",
        "-9999999999999999999",           "9223372036854775807",             "-9223372036854775808",
        "18446744073709551615",           "1e400",                           "12",
        "0.12345678901234567890123",      "1e0000000000000000000002",        "-1.5E-00000000000000000001",
    };
    for (const char* number : numbers)
    {
        const std::string text = std::string("{ \"n\": ") + number + ", \"s\": \"" + number + "\", \"l\": [" + number + "] }";
        for (const bool secure : {false, true})
        {
            const int32_t map = secure ? Json_TextToDsMap(text.c_str(), -1)
                                       : int32_t(Fixture::CallBuiltin("json_decode", {Fixture::Arg(text.c_str())}).real);
            CDS_Map* m = DsMap_FromIndex(map);
            ASSERT_NE(m, nullptr) << text;
            RValue key = Fixture::Arg("n");
            const DsMapEntry* n = m->Find(&key);
            // The key serves only the lookup; the entry found belongs to the map, so it stays
            // readable until DsMap_Destroy.
            RValueRelease(&key);
            ASSERT_NE(n, nullptr) << text;
            // The comparison is exact, with no tolerance; for 1e400 strtod gives infinity, so
            // infinity is expected here.
            EXPECT_EQ(n->m_Value.val, std::strtod(number, nullptr)) << number << (secure ? " (secure load)" : "");
            key = Fixture::Arg("s");
            const DsMapEntry* s = m->Find(&key);
            RValueRelease(&key);
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(RValueStringPtr(&s->m_Value), number) << "a text is left as it is";
            key = Fixture::Arg("l");
            const DsMapEntry* l = m->Find(&key);
            RValueRelease(&key);
            ASSERT_NE(l, nullptr);
            CDS_List* list = DsList_FromIndex(int32_t(l->m_Value.val));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->GetItem(0)->val, std::strtod(number, nullptr)) << number << " in a list";
            DsMap_Destroy(map);
        }
    }
}
