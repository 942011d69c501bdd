// Reads all seventeen language files into the text table (a missing one takes the English texts) and picks
// the row of the system's language; the settings file may replace that choice later.
#include "game/Game.h"

#include <cctype>
#include <string>

using namespace Game;

namespace
{
// One more than the highest text id of the game.
constexpr int32_t kTextCount = TextTable::size;

struct Language
{
    const char* file;
    VariableSlotRecord& holder;
};
} // namespace

GAME_SCRIPT(scr_lang_init)
{
    const Language languages[17] = {
        {"l_chinese_s.txt", VAR(str_text_localize_chinese_s)}, {"l_chinese_t.txt", VAR(str_text_localize_chinese_t)},
        {"l_dutch.txt", VAR(str_text_localize_dutch)},         {"l_english.txt", VAR(str_text_localize_english)},
        {"l_french.txt", VAR(str_text_localize_french)},       {"l_german.txt", VAR(str_text_localize_german)},
        {"l_italian.txt", VAR(str_text_localize_italian)},     {"l_japanese.txt", VAR(str_text_localize_japanese)},
        {"l_korean.txt", VAR(str_text_localize_korean)},       {"l_polish.txt", VAR(str_text_localize_polish)},
        {"l_portuguese.txt", VAR(str_text_localize_portuguese)}, {"l_romanian.txt", VAR(str_text_localize_romanian)},
        {"l_russian.txt", VAR(str_text_localize_russian)},     {"l_spanish.txt", VAR(scr_text_localize_spanish)},
        {"l_swedish.txt", VAR(str_text_localize_swedish)},     {"l_turkish.txt", VAR(str_text_localize_turkish)},
        {"l_ukranian.txt", VAR(str_text_localize_ukranian)},
    };
    trace.Line(1);
    for (const Language& language : languages)
        Set(self, language.holder, CallScript(Script::scr_lang_load, self, other, {language.file}));
    trace.Line(2);
    for (const Language& language : languages)
        if (StateIs(Get(self, language.holder), "NOT FOUND"))
            Set(self, language.holder, CallScript(Script::scr_lang_load, self, other, {"l_english.txt"}));

    // Each "|" closes one text; whatever follows the last one is not a text. A row holds ARRAY_ROW_STRIDE
    // texts: the texts of a file longer than that are dropped, as they would be written over the start of the
    // next language's row.
    trace.Line(3);
    const auto split = [&](int32_t row) {
        const Value raw = Get(self, languages[row].holder);
        const std::string text = raw.Text() != nullptr ? raw.Text() : "";
        int32_t id = 0;
        size_t start = 0;
        for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start))
        {
            if (id == ARRAY_ROW_STRIDE)
            {
                Call(BUILTIN(show_debug_message), self, other,
                     {(std::string(languages[row].file) + " has more than " + std::to_string(ARRAY_ROW_STRIDE) +
                       " texts: the rest are dropped")
                          .c_str()});
                break;
            }
            SetGlobalAt(VAR(LANG_CURRENT), At(row, id++), text.substr(start, bar - start).c_str());
            start = bar + 1;
        }
        Set(self, VAR(int_text), id);
    };
    // The table is made anew: texts of an earlier, longer reading must not stand in for missing ones.
    SetGlobal(VAR(LANG_CURRENT), 0);
    split(3);
    for (int32_t row = 0; row < 17; ++row)
        if (row != 3) split(row);

    // A file short of texts, or none at all, would stop the game at its first missing text: those ids take
    // the English text, or the empty text when English lacks it too, and the console says so.
    trace.Line(4);
    for (int32_t row = 0; row < 17; ++row)
    {
        const int32_t count = ToIndex(
            Call(BUILTIN(array_length_2d), self, other, {GetGlobal(VAR(LANG_CURRENT)), row}).Real());
        if (count >= kTextCount) continue;
        Call(BUILTIN(show_debug_message), self, other,
             {(std::string(languages[row].file) + " has " + std::to_string(count < 0 ? 0 : count) + " of " +
               std::to_string(kTextCount) + " texts: the others are taken from English")
                  .c_str()});
        const int32_t english = ToIndex(
            Call(BUILTIN(array_length_2d), self, other, {GetGlobal(VAR(LANG_CURRENT)), 3}).Real());
        for (int32_t id = count < 0 ? 0 : count; id < kTextCount; ++id)
            SetGlobalAt(VAR(LANG_CURRENT), At(row, id),
                        row != 3 && id < english ? GetGlobalAt(VAR(LANG_CURRENT), At(3, id)) : Value(""));
    }

    trace.Line(5);
    const Value language = Call(BUILTIN(os_get_language), self, other);
    const std::string code = language.Text() != nullptr ? language.Text() : "";
    double row = 3;
    if (code == "zh")
    {
        const Value region = Call(BUILTIN(os_get_region), self, other);
        std::string r = region.Text() != nullptr ? region.Text() : "";
        for (char& c : r)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        row = (r == "hk" || r == "mo" || r == "tw") ? 1 : 0;
    }
    else
    {
        static constexpr struct
        {
            const char* code;
            double row;
        } rows[] = {{"en", 3},  {"fr", 4}, {"de", 5},  {"it", 6},  {"ja", 7},
                    {"pl", 9}, {"pt", 10}, {"ru", 12}, {"es", 13}, {"sv", 14}};
        for (const auto& r : rows)
            if (code == r.code) row = r.row;
    }
    SetGlobal(VAR(LANG_DATA), row);
    return result;
}
