// What the player reads is what the player gets: every screen built from the shipped English texts, each
// widget's label checked against what pressing it does; and the seventeen language files checked against the
// table of text ids.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace Game;

// Fixture for the tests below. SetUp loads the texts and puts recorders on the scripts and
// built-ins a menu callback may call. Open brings up one screen and returns its window, the
// helpers read labels from that window, and Press runs a widget's callback and turns the recorded
// calls and changed globals into a sentence the tests can compare. Call CloseAll before opening
// the next screen.
class Labels : public MenuWorld
{
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built world.
        if (HasFatalFailure()) return;
        // The shipped files, read by the game's own loader.
        g_Fake.language = "en";
        // Runs after the language is set to "en", since the expected labels are English. It also
        // fills the table of texts that the language file test reads back.
        FrameworkWorld::Run(Script::scr_lang_init);
        // The second argument is the key under which Calls returns the recordings. Press looks up
        // "erase", "goto" and "url" by exactly these words, so renaming one here without changing
        // Press would make its action vanish from the sentence.
        RecordScript(Script::scr_gui_goto_menu, "goto");
        RecordScript(Script::scr_data_clear, "erase");
        RecordScript(Script::scr_data_save, "save");
        RecordScript(Script::scr_data_load, "load");
        Record(BUILTIN(url_open), "url");
        Record(BUILTIN(window_set_fullscreen), "fullscreen");
    }

    CInstance* Open(const char* state)
    {
        // Two links lead to the window: the menus instance holds the screen's id in my_window, and
        // the screen holds the window's id in a variable of the same name. The frame in between
        // comes before the first link is read. A screen that isn't live gives null, so callers
        // assert on the result before using it.
        CInstance* menus = Menus(state);
        Frame();
        CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
        return screen != nullptr ? Live(ToIndex(Real(screen, VAR(my_window)))) : nullptr;
    }
    void CloseAll()
    {
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        // With sets s and o for each instance it visits, so the call destroys the visited menus
        // instance and not the fixture's own self.
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }

    // The labels of a window from top to bottom.
    std::vector<std::string> WindowLabels(CInstance* window)
    {
        // Each label is kept with its y, because With visits instances in an order that says
        // nothing about their place on the screen.
        std::vector<std::pair<double, std::string>> found;
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_label, s, o,
             [&]
             {
                 // Labels of every window are visited; the parent id keeps only those that belong
                 // to this one.
                 if (Equal(GetReal(s, VAR(my_parent)), window->m_ID))
                     found.emplace_back(GetReal(s, VAR(my_y)), Text(s, VAR(my_text)));
             });
        // Sorts by y alone. The stable sort leaves labels of equal y in the order they were
        // visited, so a row with several labels gives the same result each time.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> texts;
        for (const auto& f : found) texts.push_back(f.second);
        return texts;
    }
    // The caption of a widget: the label on its row, or (above: true) the nearest label above it.
    std::string Caption(CInstance* window, CInstance* widget, bool above)
    {
        const double y = Real(widget, VAR(my_y));
        double best = 1e300;
        std::string caption = "<none>";
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_label, s, o,
             [&]
             {
                 if (!Equal(GetReal(s, VAR(my_parent)), window->m_ID)) return;
                 // y grows downwards. With above set, a widget at y 100 gives a label at 80 the
                 // distance 20, one at 60 the distance 40 and one at 120 the distance -20. Without
                 // it the sign is dropped, and the nearest label in either direction counts.
                 const double d = above ? y - GetReal(s, VAR(my_y)) : std::abs(y - GetReal(s, VAR(my_y)));
                 // With above set, a distance of 0 or less is refused, so a label on the widget's
                 // own row or below it can't be the caption. In row mode 0 is the best match there
                 // is. Of the three labels in the example, the one at 80 wins.
                 if (d > 0 || (!above && d >= 0))
                     if (d < best)
                     {
                         best = d;
                         caption = Text(s, VAR(my_text));
                     }
             });
        return caption;
    }

    // What running a widget's own callback does, in words.
    std::string Press(CInstance* widget)
    {
        // The log still holds the calls made while the screen was opened and by earlier presses;
        // only those of this callback may be counted.
        ClearLog();
        // Blanked so that any text found here afterwards was written by the callback. The old
        // values aren't put back, so a test that needs them must set them again.
        SetGlobal(VAR(FSM_GAME), "");
        SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), "");
        // The language and the two instance counts are taken before the callback runs, because
        // their effects can only be seen as a difference.
        const double language = Global(VAR(LANG_DATA));
        const int32_t ads = Count(Object::obj_gui_menu_ad), endings = Count(Object::obj_ENDGAME);
        // The callback is run directly, with the widget's my_id as its only argument. No click is
        // simulated, so whatever a click would change on the widget beforehand has to be set by
        // the test.
        Run(widget, ToIndex(Real(widget, VAR(my_callback))), {Get(widget, VAR(my_id))});
        std::vector<std::string> did;
        // The order of the parts is fixed by these checks and not by the order in which the
        // callback acted. The language button therefore always reads "menu MENU OPTIONS [INI],
        // next language". Expected strings must follow this order.
        if (!Calls("erase").empty()) did.push_back("erase");
        for (const Recorded& c : Calls("goto")) did.push_back("menu " + c.Text(0));
        for (const Recorded& c : Calls("url")) did.push_back("open " + c.Text(0));
        if (!GlobalText(VAR(FSM_GAME)).empty()) did.push_back("game " + GlobalText(VAR(FSM_GAME)));
        if (!GlobalText(VAR(OPTION_GRAPHICS_EFFECTS)).empty())
            did.push_back("effects " + GlobalText(VAR(OPTION_GRAPHICS_EFFECTS)));
        if (Global(VAR(LANG_DATA)) != language) did.push_back("next language");
        if (Count(Object::obj_gui_menu_ad) > ads) did.push_back("ad screen");
        if (Count(Object::obj_ENDGAME) > endings) did.push_back("end the stage");
        // Put back so that the screens opened after the language button has been pressed still
        // show English.
        SetGlobal(VAR(LANG_DATA), language);
        std::string text;
        // The separator goes in front of every part but the first. A callback with no effect
        // watched here gives an empty string.
        for (const std::string& d : did) text += (text.empty() ? "" : ", ") + d;
        return text;
    }
};

// Every button of every screen: the English label it shows, and what pressing it does.
TEST_F(Labels, EachButtonSaysWhatItDoes)
{
    struct Button
    {
        const char* id;
        const char* label;
        // The exact sentence Press must return, so an additional effect fails the test just as a
        // missing one does.
        const char* does;
    };
    const struct
    {
        const char* state;
        // The same state can lead back to different places: the graphics screen returns to the
        // options when false and to the pause menu when true, which is why it is listed twice.
        bool paused;
        const char* title;
        std::vector<std::string> labels; // the window's texts, top to bottom (empty: not checked)
        std::vector<Button> buttons;
    } screens[] = {
        {"MENU MAIN [INI]",
         false,
         "MAIN MENU",
         {},
         {{"button_start_game", "PLAY", "game STAGE DESTROY [INI]"},
          {"button_high_scores", "HIGH SCORES", "menu MENU HIGH SCORES [INI]"},
          {"button_achievements", "ACHIEVEMENTS", "menu MENU ACHIEVEMENTS [INI]"},
          {"button_stats", "STATISTICS", "menu MENU STATS [INI]"},
          {"button_options", "OPTIONS", "menu MENU OPTIONS [INI]"},
          {"button_development_blog", "DEVELOPMENT BLOG", "open https://skarnhold.example/blog"},
          {"button_pellory", "@skarnhold", "open https://social.example/@skarnhold"},
          {"button_quit_game", "QUIT", "menu MENU QUIT GAME [INI]"}}},
        {"MENU PAUSE [INI]",
         true,
         "PAUSE",
         {},
         {{"button_graphics", "GRAPHICS", "menu MENU GRAPHICS [INI]"},
          {"button_audio", "AUDIO", "menu MENU AUDIO [INI]"},
          {"button_controls", "CONTROLS", "menu MENU CONTROLS [INI]"},
          {"button_high_scores", "HIGH SCORES", "menu MENU HIGH SCORES PAUSE [INI]"},
          {"button_achievements", "ACHIEVEMENTS", "menu MENU ACHIEVEMENTS [INI]"},
          {"button_stats", "STATISTICS", "menu MENU STATS [INI]"},
          {"button_back_to_game", "BACK TO GAME", "menu MENU BACK TO GAME [INI]"},
          {"button_quit_game", "QUIT", "menu MENU QUIT GAME PAUSE [INI]"}}},
        {"MENU OPTIONS [INI]",
         false,
         "OPTIONS",
         {"LANGUAGE"},
         {{"button_graphics", "GRAPHICS", "menu MENU GRAPHICS [INI]"},
          {"button_audio", "AUDIO", "menu MENU AUDIO [INI]"},
          {"button_controls", "CONTROLS", "menu MENU CONTROLS [INI]"},
          {"button_credits", "CREDITS", "menu MENU CREDITS [INI]"},
          {"button_language", "ENGLISH", "menu MENU OPTIONS [INI], next language"},
          {"button_back", "BACK", "menu MENU MAIN [INI]"},
          {"button_erase_saved_data", "ERASE DATA", "menu MENU ERASE DATA [INI]"}}},
        {"MENU GRAPHICS [INI]",
         false,
         "GRAPHICS",
         {"ANTI-ALIASING", "EFFECTS", "FRAME SKIPPING", "FULL SCREEN"},
         {{"button_back", "BACK", "menu MENU OPTIONS [INI]"}}},
        {"MENU GRAPHICS [INI]",
         true,
         "GRAPHICS",
         {},
         {{"button_back", "BACK", "menu MENU PAUSE [INI]"}}},
        {"MENU AUDIO [INI]",
         false,
         "AUDIO",
         {"EFFECTS VOLUME", "MUSIC VOLUME"},
         {{"button_back", "BACK", "menu MENU OPTIONS [INI]"}}},
        {"MENU CONTROLS [INI]",
         false,
         "CONTROLS",
         {},
         {{"button_back", "BACK", "menu MENU OPTIONS [INI]"}}},
        {"MENU QUIT GAME [INI]",
         false,
         "ARE YOU SURE?",
         {"DO YOU REALLY WANT TO QUIT?"},
         {{"button_quit_game_yes", "QUIT", "ad screen"},
          {"button_back_to_main", "NO, GO BACK", "menu MENU MAIN [INI]"}}},
        {"MENU QUIT GAME PAUSE [INI]",
         true,
         "ARE YOU SURE?",
         {"DO YOU REALLY WANT TO QUIT?"},
         {{"button_quit_to_main_menu", "QUIT", "game NONE ENDGAME, end the stage"},
          {"button_back_to_pause", "NO, GO BACK", "menu MENU PAUSE [INI]"}}},
        {"MENU ERASE DATA [INI]",
         false,
         "ARE YOU SURE?",
         {"ERASE ALL SAVED PROGRESS?"},
         {{"button_back_to_options", "NO, GO BACK", "menu MENU OPTIONS [INI]"},
          {"button_erase_saved_data_yes", "YES", "erase, menu MENU DATA IS ERASED [INI]"}}},
        {"MENU DATA IS ERASED [INI]",
         false,
         "DATA ERASED",
         {"ALL SAVED PROGRESS HAS BEEN ERASED."},
         {{"button_back_to_options", "OK", "menu MENU OPTIONS [INI]"}}},
        {"MENU GRAPHICS SCALE [INI]",
         false,
         "ARE YOU SURE?",
         {"THE NEW SCALE IS LARGER THAN THE SCREEN"},
         {{"button_change_graphics_try", "YES", "game CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]"},
          {"button_back_to_graphics", "NO, GO BACK", "menu MENU GRAPHICS [INI]"}}},
        {"MENU GRAPHICS CONFIRM [INI]",
         false,
         "ARE YOU SURE?",
         {"KEEP THESE SETTINGS?"},
         {{"button_graphics_cancel", "NO, GO BACK", "game CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]"},
          {"button_graphics_confirm", "YES", "menu MENU GRAPHICS [INI]"}}},
        {"MENU HIGH SCORES [INI]", false, "HIGH SCORES", {}, {{"button_back", "BACK", "menu MENU MAIN [INI]"}}},
        {"MENU HIGH SCORES PAUSE [INI]", true, "HIGH SCORES", {}, {{"button_back", "BACK", "menu MENU PAUSE [INI]"}}},
        {"MENU ACHIEVEMENTS [INI]",
         false,
         "ACHIEVEMENTS (1)",
         {},
         {{"button_prev_page1", "<", "menu MENU ACHIEVEMENTS PAGE 3 [INI]"},
          {"button_back", "BACK", "menu MENU MAIN [INI]"},
          {"button_next_page1", ">", "menu MENU ACHIEVEMENTS PAGE 2 [INI]"}}},
        {"MENU ACHIEVEMENTS PAGE 2 [INI]",
         true,
         "ACHIEVEMENTS (2)",
         {},
         {{"button_back", "BACK", "menu MENU PAUSE [INI]"}}},
        {"MENU STATS [INI]",
         false,
         "STATISTICS",
         {"TOTAL DESTRUCTION:", "GAMES PLAYED:", "BUILDINGS DESTROYED:", "EGGS HATCHED:", "VILLAGES DESTROYED:"},
         {{"button_back", "BACK", "menu MENU MAIN [INI]"}}},
        {"MENU CREDITS [INI]", false, "CREDITS", {}, {{"button_back", "BACK", "menu MENU MAIN [INI]"}}},
    };
    // A logged-on platform user, so that the statistics buttons and rows are there too.
    g_Fake.loggedOn = true;
    SetGlobal(VAR(STEAM_ACTIVE), 1);
    for (const auto& screen : screens)
    {
        SCOPED_TRACE(screen.state);
        // Set before the screen is opened, so that both its building and its callbacks see the
        // right value.
        SetGlobal(VAR(PAUSE_GAMEPLAY), screen.paused ? 1 : 0);
        // Given anew for each screen, so scale settings changed by a callback on one screen can't
        // reach the next.
        SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "HIGH");
        SetGlobal(VAR(OPTION_GRAPHICS_SCALE_LAST), "LOW");
        CInstance* window = Open(screen.state);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Text(window, VAR(my_text)), screen.title);
        if (!screen.labels.empty())
        {
            // The rows' titles come first on the statistics screen; the scale and value labels follow them.
            std::vector<std::string> labels;
            // Texts that aren't expected are dropped, and the rest keep their order from top to
            // bottom. An extra label is therefore tolerated, while a missing, repeated or
            // misplaced one makes the lists differ.
            for (const std::string& l : WindowLabels(window))
                if (std::find(screen.labels.begin(), screen.labels.end(), l) != screen.labels.end())
                    labels.push_back(l);
            EXPECT_EQ(labels, screen.labels);
        }
        for (const Button& b : screen.buttons)
        {
            CInstance* widget = Widget(window, b.id);
            ASSERT_NE(widget, nullptr) << b.id;
            // The text is compared before the press, since a callback may rewrite its own button,
            // as the key remapping buttons do.
            EXPECT_EQ(Text(widget, VAR(my_text)), b.label) << b.id;
            EXPECT_EQ(Press(widget), b.does) << b.id << " labelled " << Text(widget, VAR(my_text));
        }
        CloseAll();
    }
}

// The settings whose widgets carry no text of their own: each caption names what its widget changes, and the
// effects choices and the actions of the controls screen name their own values.
TEST_F(Labels, CaptionsAndChoicesNameWhatTheyChange)
{
    CInstance* graphics = Open("MENU GRAPHICS [INI]");
    ASSERT_NE(graphics, nullptr);
    const struct
    {
        const char* id;
        const char* caption;
        const VariableSlotRecord& option;
    } toggles[] = {{"toggle_anti_aliasing", "ANTI-ALIASING", VAR(OPTION_GRAPHICS_ANTI_ALIASING)},
                   {"toggle_frame_skipping", "FRAME SKIPPING", VAR(OPTION_GRAPHICS_FRAME_SKIPPING)},
                   {"toggle_fullscreen", "FULL SCREEN", VAR(OPTION_GRAPHICS_FULLSCREEN)}};
    for (const auto& t : toggles)
    {
        CInstance* toggle = Widget(graphics, t.id);
        ASSERT_NE(toggle, nullptr) << t.id;
        EXPECT_EQ(Caption(graphics, toggle, false), t.caption) << t.id;
        const double before = Global(t.option);
        // The callback takes the new state from my_status, so the test flips it first, as a click
        // would. An option at 1 gets status 0 and must then no longer read 1.
        Set(toggle, VAR(my_status), before > 0.5 ? 0 : 1);
        Press(toggle);
        EXPECT_NE(Global(t.option), before) << "the toggle captioned " << t.caption;
    }
    // The label shown and the value stored differ for the middle choice: the button reads MEDIUM,
    // the option becomes "MED".
    const std::pair<const char*, const char*> choices[] = {{"LOW", "LOW"}, {"MEDIUM", "MED"}, {"HIGH", "HIGH"}};
    for (int32_t k = 0; k < 3; ++k)
    {
        // The radio buttons are reached through the window's my_array, where entries 2, 3 and 4
        // hold the ids of the low, medium and high choice. Reordering that array would break this
        // lookup.
        CInstance* radio = Live(ToIndex(GetAt(graphics, VAR(my_array), k + 2).Real()));
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(Text(radio, VAR(my_text)), choices[k].first);
        EXPECT_EQ(Press(radio), std::string("effects ") + choices[k].second);
    }
    CloseAll();

    CInstance* audio = Open("MENU AUDIO [INI]");
    ASSERT_NE(audio, nullptr);
    const struct
    {
        const char* id;
        const char* caption;
        const VariableSlotRecord& option;
    } sliders[] = {{"slider_sound_effects", "EFFECTS VOLUME", VAR(OPTION_AUDIO_SFX_VOLUME)},
                   {"slider_music", "MUSIC VOLUME", VAR(OPTION_AUDIO_MUSIC_VOLUME)}};
    for (const auto& s : sliders)
    {
        CInstance* slider = Widget(audio, s.id);
        ASSERT_NE(slider, nullptr) << s.id;
        // A slider's caption stands above it, whereas a toggle shares a row with its own, hence
        // the different last argument.
        EXPECT_EQ(Caption(audio, slider, true), s.caption) << s.id;
        Set(slider, VAR(my_value), 3);
        Press(slider);
        // The option must take the slider's value unchanged, so 3 is expected exactly and not
        // merely a change.
        EXPECT_EQ(Global(s.option), 3) << "the slider captioned " << s.caption;
    }
    CloseAll();

    // An action button shows its action's name, then the key bound to it; the remap prompt names it too.
    CInstance* controls = Open("MENU CONTROLS [INI]");
    ASSERT_NE(controls, nullptr);
    const std::pair<const char*, const char*> actions[] = {
        {"button_set_controls_left", "MOVE LEFT"},     {"button_set_controls_right", "MOVE RIGHT"},
        {"button_set_controls_action1", "JUMP"},       {"button_set_controls_action2", "BREATHE FIRE"},
        {"button_set_controls_action3", "EAT"},        {"button_set_controls_action4", "RAGE"},
        {"button_set_controls_pause", "PAUSE"}};
    for (const auto& [id, name] : actions)
    {
        CInstance* button = Widget(controls, id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(Text(button, VAR(my_text_action)), name);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the key after the name is left open, while a name found further along gives npos
        // and fails.
        EXPECT_EQ(Text(button, VAR(my_text)).rfind(name, 0), 0u) << Text(button, VAR(my_text));
    }
    CInstance* line = Live(ToIndex(Real(controls, VAR(label_gamepad_detect))));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Text(line, VAR(my_text)), "GAMEPAD CONNECTED");
    CInstance* rage = Widget(controls, "button_set_controls_action4");
    // Comes after the loop because the press replaces the button's text with the prompt, which no
    // longer starts with the action's name.
    Press(rage);
    EXPECT_EQ(Text(rage, VAR(my_text)), "PRESS A KEY OR BUTTON FOR RAGE...");
    CloseAll();
}

// The seventeen files hold the same ids, one per line, as the table of text ids lists them; every id the game
// shows has a text in every language, and the game's loader reads each line as the text of its id.
TEST_F(Labels, EveryLanguageFileHoldsTheTableIds)
{
    if (!FilesAvailable()) GTEST_SKIP() << "the runner has no text-file built-ins yet";
    const std::string assets = std::string(SKARNHOLD_SOURCE_DIR) + "/game/assets/";
    std::ifstream table(assets + "texts.tsv");
    ASSERT_TRUE(table) << "the table of text ids";
    // Indexed by text id: true where the table says the game shows that text.
    std::vector<bool> shown;
    for (std::string line; std::getline(table, line);)
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string id, flag;
        std::getline(fields, id, '\t');
        std::getline(fields, flag, '\t');
        // The id must equal the number of rows read so far: 0 for the first, 1 for the next. A
        // gap, a repeat or a swapped pair stops the test here, which keeps the position in shown
        // equal to the id.
        ASSERT_EQ(std::stoi(id), int32_t(shown.size())) << "the table lists every id once, in order";
        ASSERT_TRUE(flag == "yes" || flag == "no") << line;
        shown.push_back(flag == "yes");
    }
    ASSERT_GE(shown.size(), 230u) << "the game shows ids up to 229";

    // The order matters: a file's position is the row passed to scr_lang_name and used to index
    // LANG_CURRENT. l_english.txt, for example, is row 3.
    const char* files[17] = {"l_chinese_s.txt", "l_chinese_t.txt", "l_dutch.txt",   "l_english.txt", "l_french.txt",
                             "l_german.txt",    "l_italian.txt",   "l_japanese.txt", "l_korean.txt",  "l_polish.txt",
                             "l_portuguese.txt", "l_romanian.txt", "l_russian.txt",  "l_spanish.txt", "l_swedish.txt",
                             "l_turkish.txt",   "l_ukranian.txt"};
    for (int32_t row = 0; row < 17; ++row)
    {
        SCOPED_TRACE(files[row]);
        // Binary mode keeps carriage returns that text mode would swallow on Windows, so the check
        // below can find them.
        std::ifstream in(assets + "languages/" + files[row], std::ios::binary);
        ASSERT_TRUE(in);
        std::vector<std::string> lines;
        // An empty line is kept as an empty string, so the lines after it still match their ids. A
        // line feed at the end of the file adds no extra entry.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Has to be an ASSERT, because the loop below uses the line number as an index into shown.
        ASSERT_EQ(lines.size(), shown.size()) << "one line per id of the table";
        EXPECT_EQ(lines[0], FrameworkWorld::Run(Script::scr_lang_name, {row}).Text()) << "line 0 is the language's own name";
        for (size_t id = 0; id < lines.size(); ++id)
        {
            // getline removes only the line feed, so a file saved with Windows line ends would
            // leave a carriage return on each text.
            EXPECT_EQ(lines[id].find_first_of("|\r"), std::string::npos) << "id " << id;
            // A text the game doesn't show may be empty or a lone "-"; for a shown one both count
            // as missing.
            if (shown[id])
            {
                EXPECT_TRUE(!lines[id].empty() && lines[id] != "-") << "id " << id << " has no text";
            }
            // Compares the raw line with what the loader stored during SetUp, so a line that was
            // shifted, trimmed or altered while loading is caught under its id.
            EXPECT_EQ(FrameworkWorld::Text(VAR(LANG_CURRENT), row, int32_t(id)), lines[id]) << "id " << id << " as the game reads it";
        }
    }
}
