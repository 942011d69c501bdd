// The text sets of the text box: fills the caller's page list from a named set and answers the entry at the
// given index. Only the two test sets exist.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_textBox_text_init)
{
    trace.Line(1);
    Set(self, VAR(which_text), Argument(argumentCount, arguments, 0));
    Set(self, VAR(num_text), Argument(argumentCount, arguments, 1));
    trace.Line(2);
    // The filling loop below counts to a literal 13, the number of entries here, so adding or
    // removing one means changing that bound too. The long row of letters is one entry, because
    // adjacent literals join; a lost comma would merge two entries.
    static const char* const kTest[] = {
        "[OPEN TEXTBOX]",
        "L L  L L L L L L L L L L L L L L L L L L L L L L L L  L L L  L L L L L L L L L   L L L L L L L L L L L L L "
        "L L L L  L L L L L L L L L L L L L L L L L L L L L L L L L L L L L L  L L L L L L L L L L L L L L L L L L "
        "L L L L L L L L L L L L L L L L L L L L L L",
        "LINE NUMBER 2",
        "LINE NUMBER 3",
        "LINE NUMBER 4",
        "[CLOSE TEXTBOX]",
        "[OPEN TEXTBOX]",
        "LINE NUMBER 5",
        "LINE NUMBER 6",
        "LINE NUMBER 7",
        "LINE NUMBER 8",
        "LINE NUMBER 9 DONE 112312321321312",
        "[END TEXT]"};
    static const char* const kTest2[] = {"asdfasdfasLINE NUMBER 1",     "LINE NUMBER 112312321321312",
                                         "LINE NUMBER 112312321321312", "LINE NUMBER 112312321321312",
                                         "LINE NUMBER 112312321321312", "[END TEXT]"};
    // A name other than the two sets writes nothing, so the answer comes from what my_array
    // already held. Filling TEST2 after TEST replaces entries 0 to 5 and leaves 6 to 12 from the
    // longer set.
    const Value key = Get(self, VAR(which_text));
    if (StateIs(key, "TEST"))
        for (int32_t i = 0; i < 13; ++i) SetAt(self, VAR(my_array), i, kTest[i]);
    else if (StateIs(key, "TEST2"))
        for (int32_t i = 0; i < 6; ++i) SetAt(self, VAR(my_array), i, kTest2[i]);
    trace.Line(3);
    // The index counts from 0 and is not checked against the set's length: 2 with TEST answers
    // "LINE NUMBER 2".
    return Return(result, GetAt(self, VAR(my_array), ToIndex(GetReal(self, VAR(num_text)))));
}
