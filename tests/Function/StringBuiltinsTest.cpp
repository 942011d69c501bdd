// The string built-ins and the UTF-8 toolkit: character positions, bytes, overlapping counts, conversions
// and the texts of values.
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/Utf8.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/LongText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cstring>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

TEST(StringBuiltins, TextResults)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> texts; // string arguments first
        std::vector<double> numbers;    // then numbers
        const char* expected;
    };
    const Case cases[] = {
        {"string_char_at", {"é"}, {1}, "é"},
        {"string_char_at", {"abc"}, {0}, "a"},
        {"string_char_at", {"abc"}, {-5}, "a"},
        {"string_char_at", {"abc"}, {4}, ""},
        {"string_copy", {"hello"}, {0, 2}, "he"},
        {"string_copy", {"hello"}, {4, 10}, "lo"},
        {"string_copy", {"hello"}, {2, -1}, ""},
        {"string_copy", {"aéb"}, {2, 1}, "é"},
        {"string_delete", {"hello"}, {2, 2}, "hlo"},
        {"string_delete", {"hello"}, {2, 0}, "hello"},
        {"string_delete", {"hello"}, {9, 1}, "hello"},
        {"string_insert", {"X", "abc"}, {0}, "Xabc"},
        {"string_insert", {"X", "abc"}, {99}, "abcX"},
        {"string_insert", {"X", "éé"}, {2}, "éXé"},
        {"string_replace_all", {"a-b-c", "-", "+"}, {}, "a+b+c"},
        {"string_replace_all", {"aaa", "aa", "b"}, {}, "ba"},
        {"string_replace_all", {"abc", "", "x"}, {}, "abc"},
        {"string_replace", {"a-b-c", "-", ""}, {}, "ab-c"},
        {"string_repeat", {"ab"}, {3}, "ababab"},
        {"string_repeat", {"ab"}, {0}, ""},
        {"string_digits", {"a1b2"}, {}, "12"},
        {"string_letters", {"Ça va"}, {}, "ava"},
        {"string_lettersdigits", {"a-1_B"}, {}, "a1B"},
        {"string_upper", {"abc"}, {}, "ABC"},
        {"string_lower", {"ABC"}, {}, "abc"},
        {"chr", {}, {65}, "A"},
        {"chr", {}, {233}, "é"},
        {"chr", {}, {0}, ""},
        {"chr", {}, {-191}, "A"},                     // the low 7 bits of a negative code
        {"chr", {}, {0x20AC}, "\xE2\x82\xAC"},         // three bytes
        {"chr", {}, {0x10041}, "\xE0\x81\x81"},        // above 0x7FF: three bytes from the low 16 bits
        {"chr", {}, {0x10000}, "\xE0\x80\x80"},        // even when those bits are 0
        {"ansi_char", {}, {0x1E9}, "\xE9"},
        {"ansi_char", {}, {256}, ""},
        {"string_format", {}, {2, 3, 0}, "  2"},
        {"string_format", {}, {3.14159, 5, 2}, "   3.14"},
        {"string_format", {}, {-1.5, 2, 1}, "-1.5"},
        {"string", {}, {0.5}, "0.50"},
        {"string", {}, {2}, "2"},
        {"string", {}, {-3}, "-3"},
        {"string", {}, {1.0 / 3.0}, "0.33"},
        {"string", {}, {1e20}, "100000000000000000000.00"}, // past the 64-bit range: not an integer
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (const char* t : c.texts)
            args.push_back(Fixture::String(t));
        for (double d : c.numbers)
            args.push_back(R(d));
        const auto result = Call(c.name, args);
        EXPECT_EQ(result.Text(), c.expected) << c.name << " " << (c.texts.empty() ? "" : c.texts[0]);
        for (size_t i = 0; i < c.texts.size(); ++i)
            RValueRelease(&args[i]);
    }
}

TEST(StringBuiltins, NumberResults)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> texts;
        std::vector<double> numbers;
        double expected;
    };
    const Case cases[] = {
        {"string_length", {"é"}, {}, 1},
        {"string_byte_length", {"é"}, {}, 2},
        {"string_byte_at", {"é"}, {1}, -61},
        {"string_byte_at", {"abc"}, {9}, 99},
        {"string_byte_at", {""}, {1}, 0},
        {"string_ord_at", {"abc"}, {9}, -1},
        {"string_ord_at", {"aé"}, {2}, 233},
        {"string_pos", {"lo", "hello"}, {}, 4},
        {"string_pos", {"", "hello"}, {}, 0},
        {"string_pos", {"z", "hello"}, {}, 0},
        {"string_pos", {"b", "ééb"}, {}, 3},
        {"string_count", {"aa", "aaaa"}, {}, 3},
        {"string_count", {"x", ""}, {}, 0},
        {"string_count", {"", "abc"}, {}, 3},
        {"ord", {"é"}, {}, 233},
        {"ord", {""}, {}, 0},
        {"real", {"  42abc"}, {}, 42},
        {"real", {"x"}, {}, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (const char* t : c.texts)
            args.push_back(Fixture::String(t));
        for (double d : c.numbers)
            args.push_back(R(d));
        EXPECT_EQ(Call(c.name, args).Real(), c.expected) << c.name << " " << c.texts[0];
        for (size_t i = 0; i < c.texts.size(); ++i)
            RValueRelease(&args[i]);
    }
}

TEST(StringBuiltins, SetByteAtOutsideReportsAndKeepsTheText)
{
    Str abc("abc");
    EXPECT_EQ(Call("string_set_byte_at", {abc, R(2), R(90)}).Text(), "aZc");
    ErrorCapture errors;
    EXPECT_EQ(Call("string_set_byte_at", {abc, R(4), R(90)}).Text(), "abc");
    EXPECT_TRUE(errors.Reported("string_set_byte_at : index beyond end of string"));
}

TEST(StringBuiltins, FormatSizesItsText)
{
    // A width far past any fixed buffer still gives the whole text.
    const auto wide = Call("string_format", {R(1), R(600), R(2)});
    EXPECT_EQ(wide.Text().size(), 602u);
    Str x("x");
    EXPECT_EQ(Call("string_format", {x, R(5), R(2)}).Text(), "x");
    EXPECT_EQ(Call("string_format", {R(1.25), R(1), R(-3)}).Text(), "1") << "negative decimals count as 0";
}

TEST(Utf8, DecodingStopsAtTheEndZero)
{
    // Lead bytes that promise more bytes than the text holds.
    for (const char* text : {"\xC3", "\xE2\x82", "a\xE2"})
    {
        const char* p = text;
        int32_t steps = 0;
        while (*p != 0 && steps < 10)
        {
            Utf8_DecodeChar(&p);
            ++steps;
        }
        EXPECT_EQ(p, text + std::strlen(text)) << "the cursor stops on the end zero";
        EXPECT_EQ(Utf8_Length(text), steps);
    }
    char buffer[8] = {};
    char* out = buffer;
    Utf8_EncodeChar(&out, 0x20AC);
    EXPECT_STREQ(buffer, "€");
    EXPECT_EQ(Utf8_CompareN("abc", "abd", 2), 0);
    EXPECT_LT(Utf8_CompareN("abc", "abd", 3), 0);
    EXPECT_EQ(Utf8_CompareNoCase("ABC", "abc"), 0);
}

// Case conversion changes the characters it maps and no others: a four-byte character (which the engine's
// characters do not reach), a long form or a byte that starts no character stays as it was, and the text
// after it is still converted.
TEST(StringBuiltins, CaseConversionKeepsWhatItDoesNotMap)
{
    struct Case
    {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},       // an emoji
        {"\xF0\x9F\x98\x80xY", "\xF0\x9F\x98\x80XY", "\xF0\x9F\x98\x80xy"}, // and the letters after it
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\x80", "\xF0\x90\x90\x80"},       // its first three bytes read as 'А'
        {"a\xC0\x80z", "A\xC0\x80Z", "a\xC0\x80z"},                         // a zero in a long form
        {"\xC3x", "\xC3X", "\xC3x"},                                        // a lead byte without its second
        {"\x81\x61", "\x81\x41", "\x81\x61"},                               // a lone continuation byte
        {"\xFFq\xF8", "\xFFQ\xF8", "\xFFq\xF8"},                            // bytes that start nothing
        {"\xE2\x82", "\xE2\x82", "\xE2\x82"},                               // cut at the end
    };
    for (const Case& c : cases)
    {
        Str text(c.text);
        EXPECT_EQ(Call("string_upper", {text}).Text(), c.upper) << c.text;
        EXPECT_EQ(Call("string_lower", {text}).Text(), c.lower) << c.text;
    }
}


// A built-in whose result would pass the longest text a string may hold (a gibibyte, far below the 2 GiB its
// length is counted in) refuses it with a message and answers its text unchanged, before anything is built.
TEST(StringBuiltins, AResultTooLongIsRefusedBeforeItIsBuilt)
{
    Fixture::LongText huge;
    ASSERT_TRUE(huge.Made());
    ASSERT_EQ(Call("string_byte_length", {huge.value}).Real(), double(huge.kBytes));
    Str a("a"), bc("bc");
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // Each part fits; together they do not.
    const Case cases[] = {
        {"string_insert", {huge.value, huge.value, R(1)}, "string_insert : the result would be too long"},
        {"string_replace", {huge.value, a.v, huge.value}, "string_replace : the result would be too long"},
        {"string_replace_all", {huge.value, a.v, huge.value}, "string_replace_all : the result would be too long"},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args = c.args;
        bool reported = false;
        std::string report;
        size_t bytes = 0;
        {
            ErrorCapture errors;
            const auto result = Call(c.name, args);
            reported = errors.Reported(c.message);
            report = errors.Report();
            bytes = std::strlen(RValueStringPtr(&result.v));
        }
        EXPECT_TRUE(reported) << c.name << ": " << report;
        EXPECT_EQ(bytes, std::strlen(RValueStringPtr(&args[0]))) << c.name << " answers the text it was given";
    }
    // Up to the limit the texts are built as before.
    EXPECT_EQ(Call("string_insert", {a.v, bc.v, R(2)}).Text(), "bac");
}

// The text form of a value whose text would pass the longest a string may hold (here a limit set low) is
// refused by string with a message, where its length would have wrapped; a text within the limit is whole.
TEST(StringBuiltins, TheTextOfAValueTooLongIsRefused)
{
    RValue array = Fixture::Undefined();
    for (int32_t i = 0; i < 3; ++i)
    {
        RValue element = Fixture::String("abcdefgh");
        RValueAssign(RValueArrayElementForWrite(&array, i), &element);
        RValueRelease(&element);
    }
    Str word("abcdefgh");
    // Arrays, numbers and texts alike: each takes its own way to its text.
    const struct
    {
        RValue value;
        std::string whole;
    } values[] = {{array, "{ { abcdefgh,abcdefgh,abcdefgh },  }"}, {R(12345), "12345"}, {R(1.5), "1.50"},
                  {word.v, "abcdefgh"}};
    for (const auto& value : values)
    {
        EXPECT_EQ(Call("string", {value.value}).Text(), value.whole);
        struct Row
        {
            int64_t limit;
            bool cut;
        } rows[] = {{int64_t(value.whole.size()), false}, {int64_t(value.whole.size()) - 1, true}, {2, true}};
        for (const Row& row : rows)
        {
            Text_SetLengthLimit(row.limit);
            std::string text;
            bool reported = false;
            {
                ErrorCapture errors;
                text = Call("string", {value.value}).Text();
                reported = errors.Reported("string : the text would be too long");
            }
            Text_SetLengthLimit(TEXT_LENGTH_LIMIT);
            EXPECT_EQ(reported, row.cut) << value.whole << " within " << row.limit;
            EXPECT_EQ(text, row.cut ? "" : value.whole) << value.whole << " within " << row.limit;
        }
    }
    RValueRelease(&array);
}

// A position, count or byte beyond the 32-bit range is taken by its whole value, so one past the end stays
// past it, where the getter's lowest integer put it before the start and a 64-bit integer's low word named a
// position inside the text.
TEST(StringBuiltins, PositionsBeyondThe32BitRangeKeepTheirSide)
{
    const RValue past = R(3e9);
    const RValue before = R(-3e9);
    const RValue wide = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 2); // low word 2
    const RValue lowest = Fixture::Kind(VALUE_INT64, INT64_MIN);
    Str abc("abc"), hello("hello"), x("X"), ab("ab");
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* text; // null: a number
        double number;
    };
    const Case cases[] = {
        {"string_char_at", {abc.v, past}, "", 0},
        {"string_char_at", {abc.v, wide}, "", 0},
        {"string_char_at", {abc.v, before}, "a", 0},
        {"string_ord_at", {abc.v, past}, nullptr, -1},
        {"string_byte_at", {abc.v, past}, nullptr, 'c'},
        {"string_byte_at", {abc.v, lowest}, nullptr, 'a'},
        {"string_copy", {hello.v, R(2), past}, "ello", 0},
        {"string_copy", {hello.v, past, R(2)}, "", 0},
        {"string_copy", {hello.v, lowest, R(2)}, "he", 0},
        {"string_delete", {hello.v, R(2), past}, "h", 0},
        {"string_delete", {hello.v, wide, R(1)}, "hello", 0},
        {"string_insert", {x.v, abc.v, past}, "abcX", 0},
        {"string_insert", {x.v, abc.v, lowest}, "Xabc", 0},
        {"string_set_byte_at", {abc.v, R(1), R(4294967296.0 + 'Z')}, "Zbc", 0}, // the low 8 bits
    };
    for (const Case& c : cases)
    {
        const auto result = Call(c.name, c.args);
        if (c.text != nullptr)
            EXPECT_EQ(result.Text(), c.text) << c.name << " " << &c - cases;
        else
            EXPECT_EQ(result.Real(), c.number) << c.name << " " << &c - cases;
    }
    // Beyond the end, and a count beyond any text: refused as for any such position and length.
    ErrorCapture errors;
    EXPECT_EQ(Call("string_set_byte_at", {abc.v, wide, R('Z')}).Text(), "abc");
    EXPECT_TRUE(errors.Reported("string_set_byte_at : index beyond end of string"));
    errors.Reset();
    EXPECT_EQ(Call("string_repeat", {ab.v, wide}).Text(), "");
    EXPECT_TRUE(errors.Reported("string_repeat : the result would be too long"));
}

// A replaced occurrence takes the whole characters of the text that it begins, as many as the searched text
// has: a search text that ends inside a character of the text (a lone lead byte, as ansi_char gives) takes
// that character whole, where its continuation bytes were left behind as bytes that start no character.
TEST(StringBuiltins, AReplacementTakesWholeCharacters)
{
    Str e("\xC3\xA9"), exe("\xC3\xA9x\xC3\xA9"), lead("\xC3"), a("a"), dash("-");
    EXPECT_EQ(Call("string_replace", {e.v, lead.v, a.v}).Text(), "a");
    EXPECT_EQ(Call("string_replace_all", {exe.v, lead.v, dash.v}).Text(), "-x-");
    EXPECT_EQ(Call("string_replace_all", {exe.v, e.v, dash.v}).Text(), "-x-");
}

// The game's variables reach a built-in as bare copies: the text read is the one the call was given, where a
// valueOf of a later position or count that freed its variable left the built-in walking freed memory (or the
// '#' marks that took its place) and the game crashed.
TEST(StringBuiltins, ATextThatAConversionFreesIsTheTextGiven)
{
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, 2);
    Str x("X");
    struct Case
    {
        const char* name;
        std::vector<RValue> args; // the held text is placed at `heldAt`
        size_t heldAt;
        const char* text; // null: a number
        double number;
    };
    const Case cases[] = {
        {"string_copy", {RValue{}, freeing, R(2)}, 0, "el", 0},
        {"string_copy", {RValue{}, R(2), freeing}, 0, "el", 0},
        {"string_char_at", {RValue{}, freeing}, 0, "e", 0},
        {"string_ord_at", {RValue{}, freeing}, 0, nullptr, 'e'},
        {"string_byte_at", {RValue{}, freeing}, 0, nullptr, 'e'},
        {"string_delete", {RValue{}, freeing, R(1)}, 0, "hllo", 0},
        {"string_delete", {RValue{}, R(1), freeing}, 0, "llo", 0},
        {"string_insert", {x.v, RValue{}, freeing}, 1, "hXello", 0},
        {"string_insert", {RValue{}, x.v, freeing}, 0, "Xhello", 0},
        {"string_set_byte_at", {RValue{}, freeing, R('a')}, 0, "hallo", 0},
        {"string_repeat", {RValue{}, freeing}, 0, "hellohello", 0},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args = c.args;
        args[c.heldAt] = held.Hold("hello");
        const auto result = Call(c.name, args);
        if (c.text != nullptr)
            EXPECT_EQ(result.Text(), c.text) << c.name << " " << &c - cases;
        else
            EXPECT_EQ(result.Real(), c.number) << c.name << " " << &c - cases;
    }
}

// A character beyond 16 bits (an emoji in a typed or platform name) is one position of its four bytes, where its
// fourth byte was read as the lead of another character that took the next one along: copies, deletions and cuts
// left three or one of its bytes behind, a replacement swallowed the letter after it and mangled a second one,
// and counts and searches missed every occurrence after the first.
TEST(StringBuiltins, AFourByteCharacterIsOnePosition)
{
    const char* const smile = "\xF0\x9F\x98\x80";
    const std::string axb = std::string("a") + smile + "b";
    const std::string two = std::string(smile) + smile;
    Str text(axb.c_str()), pair(two.c_str()), emoji(smile), dash("-"), b("b"), x("X");
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        std::string text; // empty with a number
        double number;
    };
    const Case cases[] = {
        {"string_length", {text.v}, "", 3},
        {"string_pos", {b.v, text.v}, "", 3},
        {"string_pos", {emoji.v, pair.v}, "", 1},
        {"string_count", {emoji.v, pair.v}, "", 2},
        {"string_ord_at", {text.v, R(3)}, "", 'b'},
        {"string_char_at", {text.v, R(2)}, smile, 0},
        {"string_char_at", {text.v, R(3)}, "b", 0},
        {"string_copy", {text.v, R(1), R(2)}, std::string("a") + smile, 0},
        {"string_copy", {text.v, R(3), R(1)}, "b", 0},
        {"string_delete", {text.v, R(2), R(1)}, "ab", 0},
        {"string_delete", {text.v, R(3), R(1)}, std::string("a") + smile, 0},
        {"string_insert", {x.v, text.v, R(3)}, std::string("a") + smile + "Xb", 0},
        {"string_replace", {text.v, emoji.v, dash.v}, "a-b", 0},
        {"string_replace_all", {pair.v, emoji.v, dash.v}, "--", 0},
        {"string_replace_all", {text.v, b.v, dash.v}, std::string("a") + smile + "-", 0},
    };
    for (const Case& c : cases)
    {
        const auto result = Call(c.name, c.args);
        if (!c.text.empty())
            EXPECT_EQ(result.Text(), c.text) << c.name << " " << &c - cases;
        else
            EXPECT_EQ(result.Real(), c.number) << c.name << " " << &c - cases;
    }
    // Its value is still read from its first three bytes, as the 16-bit characters of the engine's digests are.
    EXPECT_EQ(Call("ord", {emoji.v}).Real(), 0x07D8);
    // A lead byte of four without its three continuation bytes is read as before.
    Str cut("\xF0\x9F\x98x");
    EXPECT_EQ(Call("string_length", {cut.v}).Real(), 2);
}
