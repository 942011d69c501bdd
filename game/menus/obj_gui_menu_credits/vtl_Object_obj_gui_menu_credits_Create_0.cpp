// The credits: thirty-two entries as text-only link buttons (two two-column groups, then three centred
// rows) and a back button, which starts with the focus.
#include "game/menus/MenuScreen.h"

#include <string>

using namespace Game;

namespace
{
// One entry's visible text and the address that belongs to it. Both point to string literals, so
// nothing has to be freed.
struct Credit
{
    const char* text;
    const char* link;
};
// Rows 1 to 25: the sound effects; 26 to 29: the tools; 30: the music; 31: the translation; 32: the author.
const Credit kCredits[32] = {
    {"\"Thud\" by Arlo Venn", "https://sounds.example/arlo-venn/thud"},
    {"\"Crunch\" by Arlo Venn", "https://sounds.example/arlo-venn/crunch"},
    {"\"Roof Collapse\" by Maren Holt", "https://sounds.example/maren-holt/roof-collapse"},
    {"\"Timber\" by Maren Holt", "https://sounds.example/maren-holt/timber"},
    {"\"Stone Slide\" by Oskar Brenn", "https://sounds.example/oskar-brenn/stone-slide"},
    {"\"Gravel\" by Oskar Brenn", "https://sounds.example/oskar-brenn/gravel"},
    {"\"Scream 1\" by Ilse Marrow", "https://sounds.example/ilse-marrow/scream-1"},
    {"\"Scream 2\" by Ilse Marrow", "https://sounds.example/ilse-marrow/scream-2"},
    {"\"Catapult\" by Tobin Ash", "https://sounds.example/tobin-ash/catapult"},
    {"\"Arrow\" by Tobin Ash", "https://sounds.example/tobin-ash/arrow"},
    {"\"Roar\" by Hedda Quill", "https://sounds.example/hedda-quill/roar"},
    {"\"Growl\" by Hedda Quill", "https://sounds.example/hedda-quill/growl"},
    {"\"Stomp\" by Berit Lune", "https://sounds.example/berit-lune/stomp"},
    {"\"Splat\" by Berit Lune", "https://sounds.example/berit-lune/splat"},
    {"\"Fire\" by Corin Vale", "https://sounds.example/corin-vale/fire"},
    {"\"Burn\" by Corin Vale", "https://sounds.example/corin-vale/burn"},
    {"\"Bell\" by Nils Arden", "https://sounds.example/nils-arden/bell"},
    {"\"Horn\" by Nils Arden", "https://sounds.example/nils-arden/horn"},
    {"\"Coin\" by Wren Tallis", "https://sounds.example/wren-tallis/coin"},
    {"\"Pop\" by Wren Tallis", "https://sounds.example/wren-tallis/pop"},
    {"\"Egg Crack\" by Solveig Dunn", "https://sounds.example/solveig-dunn/egg-crack"},
    {"\"Whoosh\" by Solveig Dunn", "https://sounds.example/solveig-dunn/whoosh"},
    {"\"Clang\" by Per Esk", "https://sounds.example/per-esk/clang"},
    {"\"Door\" by Per Esk", "https://sounds.example/per-esk/door"},
    {"\"Cheer\" by Liv Harrow", "https://sounds.example/liv-harrow/cheer"},
    {"Tweening library by Ansel Crane", "https://tools.example/ansel-crane"},
    {"Frame-skip add-on by Rune Halden", "https://tools.example/rune-halden"},
    {"Skeletal animation runtime by Mira Stoke", "https://tools.example/mira-stoke"},
    {"Game runner by the Skarnhold team", "https://tools.example/skarnhold"},
    {"\"Siege\", \"Ruins\", \"March\"#by Edda Fenn#licensed for free use with attribution",
     "https://music.example/licence"},
    {"Translation by the Lantern Guild", "https://translation.example"},
    {"Skarnhold is made by one developer, for everyone who ever wanted to be the monster",
     "https://social.example/@skarnhold"}};
} // namespace

// Reads the text from the window's array_credits, so that array must be filled first. The row
// number goes in twice, and so does side, the entry to reach when moving sideways. The caller has
// to store the returned handle in my_array.
static Value CreditButton(CInstance* window, CInstance* other, int32_t row, double column, double y, double side,
                          double height)
{
    const Value text = GetAt(window, VAR(array_credits), At(row, 0));
    return CallScript(Script::scr_gui_create_button, window, other,
                      {column, y, row, 0, 0, side, side, text, "CREDITS", -1, height, row, Script::scr_callback_credits,
                       "DEFAULT"});
}

// Takes GameMaker's alignment numbers: 0 is left and 2 right for the horizontal, 2 is bottom for
// the vertical.
static void Align(const Value& button, double horizontal, double vertical)
{
    SetOn(button, VAR(default_fa_halign), horizontal);
    SetOn(button, VAR(default_fa_valign), vertical);
    SetOn(button, VAR(default_alpha_mod), 0);
}

// Copies the table into the window, since the buttons take their texts from there, then places the
// entries and finally the back button. Rows, my_array indices and the table in the window all
// count from 1, only kCredits from 0. The window's which_row serves as the column switch: 0 is
// left, 1 is right.
GAME_EVENT(vtl_Object_obj_gui_menu_credits_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    // Based on RULER_TINY, not on the GUI_RULER_TINY used for the back button; it is the height of
    // the two-column entries only.
    const double small = GetGlobalReal(VAR(RULER_TINY)) * 0.2;
    trace.Line(1);
    Set(self, VAR(is_alive), 1);
    Set(self, VAR(is_locked), 0);
    trace.Line(2);
    const Value window = CallScript(Script::scr_gui_create_window, self, other,
                                    {-1, -1, large * 1.9, large * 1.3, "CREDITS", "FONT_DEFAULT_LARGE", "DEFAULT"});
    // The window script is called directly here, so the handle is stored by hand.
    Set(self, VAR(my_window), window);
    trace.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             for (int32_t r = 1; r <= 32; ++r)
             {
                 // Column 0 holds the text and column 1 the link, with table row r taken from
                 // kCredits[r - 1].
                 SetAt(s, VAR(array_credits), At(r, 0), kCredits[r - 1].text);
                 SetAt(s, VAR(array_credits), At(r, 1), kCredits[r - 1].link);
             }
             // Left entries are anchored at -8.7 and aligned left, right ones at 8.7 and aligned
             // right, so the texts of both columns grow towards the middle.
             auto entry = [&](int32_t r, bool right, double y, double side)
             {
                 const Value button = CreditButton(s, o, r, right ? 8.7 : -8.7, y, side, small);
                 SetAt(s, VAR(my_array), r, button);
                 Align(button, right ? 2 : 0, 2);
             };
             Set(s, VAR(which_row), 0);
             for (int32_t r = 1; r < 26; ++r)
             {
                 Set(s, VAR(which_label), r);
                 // The switch stays on for the rest of the loop: 1 to 13 go left, 14 to 25 go
                 // right.
                 if (r == 14) Set(s, VAR(which_row), 1);
                 const bool right = GetReal(s, VAR(which_row)) > 0.5;
                 // Entries on one line point at each other: 1 and 14 both lie at 0.39 - 5.1 =
                 // -4.71, and their sides are 14 and 1. The right column is one shorter, so 13 has
                 // no partner there and its side is 26, the first entry of the next group.
                 entry(r, right, (right ? r - 13 : r) * 0.39 - 5.1, right ? r - 13 : r + 13);
             }
             // The first loop leaves the switch at 1; without this reset entry 26 would start in
             // the right column.
             Set(s, VAR(which_row), 0);
             for (int32_t r = 26; r <= 29; ++r)
             {
                 Set(s, VAR(which_label), r);
                 if (r == 28) Set(s, VAR(which_row), 1);
                 const bool right = GetReal(s, VAR(which_row)) > 0.5;
                 // Both columns continue 0.42 below their own last entry: the left goes from -0.03
                 // to 0.39, the right from -0.42 to 0.
                 entry(r, right, (right ? r - 28 : r - 25) * 0.39, right ? r - 4 : r + 4);
             }
             // Heights of entries 30, 31 and 32, indexed by r - 30.
             const double centred[3] = {1.8, 3.0, 3.9};
             for (int32_t r = 30; r <= 32; ++r)
             {
                 // Side 0 names no neighbour, as no entry has that number. The alignment is left
                 // as the script set it, so Align is not used.
                 const Value button = CreditButton(s, o, r, 0, centred[r - 30], 0, -1);
                 SetAt(s, VAR(my_array), r, button);
                 SetOn(button, VAR(default_alpha_mod), 0);
             }
             MenuAddNavigator(s, o);
             // 33 follows the 32 entries, and the focus set below and the loop up to 33 rely on
             // it.
             MenuAddButton(s, o,
                           {33, 0, 5.1, LanguageText(TextId::button_back), large * 1.36, tiny * 0.6, "button_back",
                            Script::scr_callback_menu_high_scores});
             Set(s, VAR(active_button), 33);
             // A button remembers the window-space mouse at its creation but compares the GUI-space one in
             // its Steps: where the two differ (a scaled window, a pointer outside it) its first Step takes
             // the resting pointer for a movement, and an entry sliding in under it would take the focus
             // from the back button. Only a real movement may move the focus.
             const Value mouseX = Call(BUILTIN(device_mouse_x_to_gui), s, o, {0});
             const Value mouseY = Call(BUILTIN(device_mouse_y_to_gui), s, o, {0});
             // Runs after the last button is added, because it needs all 33 handles in my_array,
             // the back button's included.
             for (int32_t r = 1; r <= 33; ++r)
             {
                 const Value button = GetAt(s, VAR(my_array), r);
                 SetOn(button, VAR(last_mouse_x), mouseX);
                 SetOn(button, VAR(last_mouse_y), mouseY);
             }
         });
    trace.Line(4);
    MenuSlideIn(self, other);
}
