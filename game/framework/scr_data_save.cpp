// Writes the save file: the progress line, the ten high scores and a word per achievement, every line in
// Base64, replacing the save file.
#include "game/Game.h"
#include "game/framework/SaveWords.h"

#include <cmath>
#include <string>

using namespace Game;

GAME_SCRIPT(scr_data_save)
{
    trace.Line(1);
    // The file layer stores the file whole when it is closed (written beside it and renamed over it), so the
    // old save stays until the new one is complete; a save that fails is reported by the close and leaves it
    // as it was.
    const Value file = Call(BUILTIN(file_text_open_write), self, other, {GetGlobal(VAR(DATA_FILE))});
    if (!file.IsNumber() || Less(file.Real(), 0)) return result;
    const auto text = [&](const Value& value) {
        const Value t = value.Text() != nullptr ? value : Call(BUILTIN(string), self, other, {value});
        return std::string(t.Text() != nullptr ? t.Text() : "");
    };
    const auto writeLine = [&](const std::string& line) {
        Call(BUILTIN(file_text_write_string), self, other, {file, Call(BUILTIN(base64_encode), self, other, {line.c_str()})});
        Call(BUILTIN(file_text_writeln), self, other, {file});
    };
    trace.Line(2);
    std::string first = "HEY QUIT SNOOPING!! ;) SERIOUSLY THOUGH, DON'T EDIT THIS FILE OR YOU MIGHT BLOW SOMETHING "
                        "UP...OR UNLOCK THE SECRETS OF THE UNIVERSE.  ONE OF THE TWO.|";
    for (const VariableSlotRecord* value :
         {&VAR(GAME_VERSION_NUMBER), &VAR(GAMEPLAY_LIVES), &VAR(GAMEPLAY_SCORE), &VAR(GAMEPLAY_MONSTER_001_LEVEL)})
        first += text(GetGlobal(*value)) + "|";
    writeLine(first);
    trace.Line(3);
    for (int32_t rank = 1; rank <= 10; ++rank)
    {
        writeLine(text(Call(BUILTIN(highscore_name), self, other, {rank})));
        writeLine(text(Call(BUILTIN(highscore_value), self, other, {rank})));
    }
    trace.Line(4);
    for (int32_t row = 0; row <= ToIndex(GetGlobalReal(VAR(NUM_ACHIEVEMENTS))); ++row)
    {
        const double flag = std::trunc(GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 1)).Real());
        Value word("");
        if (Equal(flag, 1))
            word = Call(BUILTIN(choose), self, other,
                        {kUnlockedWords[0], kUnlockedWords[1], kUnlockedWords[2], kUnlockedWords[3], kUnlockedWords[4],
                         kUnlockedWords[5], kUnlockedWords[6], kUnlockedWords[7], kUnlockedWords[8], kUnlockedWords[9]});
        else if (Equal(flag, 0))
            word = Call(BUILTIN(choose), self, other,
                        {kLockedWords[0], kLockedWords[1], kLockedWords[2], kLockedWords[3], kLockedWords[4],
                         kLockedWords[5], kLockedWords[6], kLockedWords[7], kLockedWords[8], kLockedWords[9]});
        writeLine(text(word));
    }
    trace.Line(5);
    Call(BUILTIN(file_text_close), self, other, {file});
    return result;
}
