// Reads the save file back: progress values, the high-score table rebuilt best first, and the achievement
// flags whose lines hold a known word. A line that is not Base64 is reported and skipped.
#include "game/Game.h"
#include "game/framework/FieldSplit.h"
#include "game/framework/SaveWords.h"

#include <string>

using namespace Game;

namespace
{
// RFC 4648 with "=" padding: whole groups of four, padding only at the end. The empty line is the empty text.
bool IsBase64(const char* text)
{
    const size_t length = std::strlen(text);
    if (length % 4 != 0) return false;
    size_t padding = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        if (c == '=')
        {
            if (i + 2 < length) return false;
            ++padding;
            continue;
        }
        if (padding > 0) return false;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    }
    return true;
}
} // namespace

GAME_SCRIPT(scr_data_load)
{
    trace.Line(1);
    const Value file = Call(BUILTIN(file_text_open_read), self, other, {GetGlobal(VAR(DATA_FILE))});
    if (!file.IsNumber() || Equal(file.Real(), -1)) return result;
    int32_t lineNumber = 0;
    // The decoded text of the current line and a step to the next; false for a damaged line.
    const auto readLine = [&](std::string& decoded) {
        ++lineNumber;
        const Value line = Call(BUILTIN(file_text_read_string), self, other, {file});
        Call(BUILTIN(file_text_readln), self, other, {file});
        const char* encoded = line.Text() != nullptr ? line.Text() : "";
        decoded.clear();
        if (!IsBase64(encoded))
        {
            Call(BUILTIN(show_debug_message), self, other,
                 {("The save file's line " + std::to_string(lineNumber) + " is damaged: skipped").c_str()});
            return false;
        }
        const Value text = Call(BUILTIN(base64_decode), self, other, {encoded});
        if (text.Text() != nullptr) decoded = text.Text();
        return true;
    };
    trace.Line(2);
    std::string text;
    if (readLine(text))
    {
        // Field 0 is the header, fields 1 to 4 the values; whatever follows them is not split off.
        const std::vector<std::string> fields = SplitFields(text, 5);
        const VariableSlotRecord* values[4] = {&VAR(GAME_VERSION_NUMBER_CHECK), &VAR(GAMEPLAY_LIVES),
                                               &VAR(GAMEPLAY_SCORE), &VAR(GAMEPLAY_MONSTER_001_LEVEL)};
        for (size_t i = 1; i < fields.size() && i <= 4; ++i)
        {
            const double number = Call(BUILTIN(real), self, other, {fields[i].c_str()}).Real();
            if (UsableStoredNumber(number))
                SetGlobal(*values[i - 1], number);
            else
                Call(BUILTIN(show_debug_message), self, other,
                     {("The save file's value " + std::to_string(i) + " \"" + fields[i] + "\" is not usable: kept").c_str()});
        }
    }
    trace.Line(3);
    Call(BUILTIN(highscore_clear), self, other);
    for (int32_t rank = 1; rank <= 10; ++rank)
    {
        std::string name, score;
        const bool nameRead = readLine(name);
        const bool scoreRead = readLine(score);
        if (!nameRead || !scoreRead) continue;
        const double value = Call(BUILTIN(real), self, other, {score.c_str()}).Real();
        if (UsableStoredNumber(value))
            Call(BUILTIN(highscore_add), self, other, {name.c_str(), value});
        else
            Call(BUILTIN(show_debug_message), self, other,
                 {("The save file's score " + std::to_string(rank) + " \"" + score + "\" is not usable: skipped").c_str()});
    }
    trace.Line(4);
    for (int32_t row = 0; row <= ToIndex(GetGlobalReal(VAR(NUM_ACHIEVEMENTS))); ++row)
    {
        std::string word;
        if (!readLine(word)) continue;
        const int state = WordState(word.c_str());
        if (state >= 0) SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 1), state);
    }
    trace.Line(5);
    Call(BUILTIN(file_text_close), self, other, {file});
    return result;
}
