// The cross-promotion ads in a loaded game: the ad list read into its table, the drop-down banner and the
// quit screen's end slate with their arrow buttons, and the online test object. Answers are fed to the
// asynchronous events directly; one test fetches a list and its previews from a loopback server.
#include "tests/GameMenus/MenuWorld.h"

#include "Files/IO/AsyncRequest.h"
#include "Files/IO/Http.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Support/DS_Map.h"
#include "tests/fixtures/ErrorReport.h"
#include "tests/fixtures/LoopbackHttp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace Game;

namespace
{
// What the faked window_has_focus answers. Tests clear it to act as if the browser had come to the
// front.
bool s_Focus = true;
// The next sprite index SpriteAdd hands out. The same number serves as the request id that the
// image event is matched by.
int32_t s_NextSprite = 0;
// The addresses sprite_add was asked for, in order; a test compares it to see which previews were
// requested at all.
std::vector<std::string> s_Previews;
std::string s_LoopbackBase;
std::string s_ListPath = "/ads.txt";

// Writes the kind together with the number: the result slot is read by its kind, so the value
// alone would not make it a real.
void SetReal(RValue* result, double value)
{
    result->kind = VALUE_REAL;
    result->val = value;
}
void HasFocus(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetReal(result, s_Focus ? 1 : 0);
}
// Previews "download" as sprites of the game, one after the other, so that their sizes are known.
void SpriteAdd(RValue* result, CInstance*, CInstance*, int32_t n, RValue* a)
{
    // An argument that is no string is noted as an empty one, so the list still has one entry for
    // each call.
    s_Previews.push_back(n > 0 && a[0].Kind() == VALUE_STRING ? RValueStringPtr(&a[0]) : "");
    SetReal(result, s_NextSprite++);
}
// The list is fetched from the test's own server instead of the developer's site.
void GetFileFromLoopback(RValue* result, CInstance*, CInstance*, int32_t n, RValue* a)
{
    const std::string address = n > 0 && a[0].Kind() == VALUE_STRING ? RValueStringPtr(&a[0]) : "";
    const std::string local = n > 1 && a[1].Kind() == VALUE_STRING ? RValueStringPtr(&a[1]) : "";
    // The address is checked but then not used; it shows that the game still asks for its own
    // list. Only the local name it gives is passed on, so the file lands where the game will look
    // for it.
    EXPECT_NE(address.find("/games/http/http_data.txt"), std::string::npos) << address;
    SetReal(result, Http_GetFileBuiltin((s_LoopbackBase + s_ListPath).c_str(), local.c_str()));
}

// One ad as the list gives it: eleven lines.
std::string Ad(const char* placement, const char* text, const char* filter = "0", const char* time = "300",
               const char* preview = "http://ads.example/preview.png", const char* link = "http://ads.example/game")
{
    // The lines become columns 0 to 10 of the ad's row: placement, link, preview, four numbers
    // from frame count on, display time in 7, filter in 8, one unused here, and the text in 10.
    // The game adds column 11 for the preview's sprite and 12 for whether it has arrived.
    return std::string(placement) + "\n" + link + "\n" + preview + "\n1\n0.5\n0\n0\n" + time + "\n" + filter +
           "\nx\n" + text + "\n";
}
std::string List(const std::string& ads)
{
    return "ADS\n" + ads + "END OF FILE\n";
}
} // namespace

// Runs the ad objects without a network: the list is written to the save area, and the answers to
// requests are handed to the event code as maps. Download starts the list object, which fills
// ARRAY_http_data and makes the banner; Preview answers for an image; Frame lets the panels and
// arrows react. The table is global and shared by the banner and the end slate, so tests that load
// several lists reset or empty it between them.
class Ads : public MenuWorld
{
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        // A failed base set-up leaves no game to work on, and the lines below would use it.
        if (HasFatalFailure()) return;
        s_Focus = true;
        s_Previews.clear();
        s_ListPath = "/ads.txt";
        s_NextSprite = Sprite::spr_egg_001;
        Fake(BUILTIN(window_has_focus), HasFocus);
        // Virtual, and called from SetUp and not from a constructor, so the override in AdsOnline
        // is already in force here.
        if (FakePreviews())
        {
            Fake(BUILTIN(sprite_add), SpriteAdd);
            // Recorded and not run: the previews are sprites of the game itself, and a real delete
            // would take them from later tests.
            Record(BUILTIN(sprite_delete), "delete");
            Record(BUILTIN(sprite_set_offset), "offset");
        }
        Record(BUILTIN(url_open), "url");
        // 77 is the request id the list object receives; Download answers with the same one.
        Record(BUILTIN(http_get_file), "get", 77);
        for (const auto& [variable, value] :
             {std::pair{&VAR(GUI_LEFT), 0.0}, {&VAR(GUI_TOP), 0.0}, {&VAR(GUI_RIGHT), 1280.0}, {&VAR(GUI_WIDTH), 1280.0},
              {&VAR(RULER_TINY), 100.0}, {&VAR(DO_EXIT_DEFAULT), 100.0}, {&VAR(INPUT_LEFT_PRESSED), 0.0},
              {&VAR(INPUT_RIGHT_PRESSED), 0.0}, {&VAR(INPUT_DOWN_PRESSED), 0.0}})
            SetGlobal(*variable, *&value);
        // A real 0 means that no list has been read. It also drops the table a previous test may
        // have left.
        SetGlobal(VAR(ARRAY_http_data), 0);
    }
    // The previews stand in as sprites of the game; false: they are really fetched and decoded.
    virtual bool FakePreviews() const { return true; }
    // The panels go before the base is torn down, since their end frees previews and changes the
    // shared table. The end slate is a child of the drop-down object, so it needs no call of its
    // own.
    void TearDown() override
    {
        DestroyAll(Object::obj_online_ads_dropDown);
        DestroyAll(Object::obj_online_ads_button);
        DestroyAll(Object::obj_online_ads);
        MenuWorld::TearDown();
    }

    void DestroyAll(int32_t object)
    {
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        // With points s and o at each instance in turn, children of the object included, so the
        // destroy runs as the instance it ends.
        With(object, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
    }
    // An asynchronous event with a map of results, on every live instance of the object.
    void Fire(int32_t object, int32_t number, std::initializer_list<std::pair<const char*, double>> fields)
    {
        const int32_t map = CreateDsMapFromPairs(0);
        for (const auto& [key, value] : fields)
        {
            RValue k, v;
            ZVCreateString(&k, key);
            v.kind = VALUE_REAL;
            v.val = value;
            DsMap_FromIndex(map)->Add(&k, &v);
            // Only the key holds a string that has to be released; v is a plain real.
            RValueRelease(&k);
        }
        // The ids are gathered before an event runs, because the events create and destroy
        // instances. Each id is looked up again just before its turn, as an earlier one may have
        // ended it.
        std::vector<int32_t> ids;
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(object, s, o, [&] { ids.push_back(s->m_ID); });
        // The events read their results from the map named here, so it is set around the calls
        // only and reset to -1 before the map is destroyed.
        g_AsyncLoad = map;
        for (int32_t id : ids)
            if (CInstance* instance = Live(id)) PerformEvent(instance, instance, instance->m_ObjectIndex, EVENT_OTHER, number);
        g_AsyncLoad = -1;
        DsMap_Destroy(map);
    }
    // The list is downloaded into the save area and answered with the given statuses.
    CInstance* Download(const std::string& list, double status = 0, double httpStatus = 200)
    {
        // Where the file layer keeps the list the download names.
        char path[LOADSAVE_PATH_SIZE];
        // working_directory may hold no text; the list's bare name is then used, which a null
        // pointer in the string would not allow.
        const Value folder = Get(m_pSelf, VAR(working_directory));
        LoadSave_SaveFileName(path, sizeof path, (std::string(folder.Text() ? folder.Text() : "") + "http_data.txt").c_str());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the event below reads it.
        std::ofstream(path, std::ios::binary) << list;
        // Creating the object sends the request, and 62, the HTTP event, answers it. A list with
        // ads for the banner therefore leaves a banner behind by the time this returns.
        CInstance* ads = Create(Object::obj_online_ads);
        Fire(Object::obj_online_ads, 62, {{"id", 77}, {"status", status}, {"http_status", httpStatus}});
        return ads;
    }
    // 60 is the image event. It goes to the banner and, as a child object, to the end slate as
    // well; each sorts out by the id whether the preview is its own.
    void Preview(double sprite, double status = 0) { Fire(Object::obj_online_ads_dropDown, 60, {{"id", sprite}, {"status", status}}); }
    std::string Cell(int32_t row, int32_t column) { return FrameworkWorld::Text(VAR(ARRAY_http_data), row, column); }
    // Counts the table's rows, which can be more than the ads kept: a dropped or cut ad may leave
    // its row behind.
    double Rows() { return Call(BUILTIN(array_height_2d), m_pSelf, m_pSelf, {GetGlobal(VAR(ARRAY_http_data))}).Real(); }
    bool Logged(const std::string& line)
    {
        return std::find(g_Fake.debugLines.begin(), g_Fake.debugLines.end(), line) != g_Fake.debugLines.end();
    }
    std::string State(CInstance* i) { return Text(i, VAR(FSM_State)); }
    // The banner or slate with its current preview arrived and its slide finished.
    CInstance* Shown(int32_t object)
    {
        CInstance* panel = First(object);
        // A banner with no ad of its own has already ended itself, so callers must check for null.
        if (panel == nullptr) return nullptr;
        // Column 11 of the current ad's row is the sprite, and so the id, its preview was
        // requested under.
        Preview(GetGlobalAt(VAR(ARRAY_http_data), ToIndex(Real(panel, VAR(ad_current))), 11).Real());
        Frame(30);
        return panel;
    }
    void PointAtCentreOf(CInstance* i)
    {
        g_Mouse.x = Real(i, VAR(x));
        g_Mouse.y = Real(i, VAR(y));
    }
};

TEST_F(Ads, TheListFillsTheTableAndCountsTheKeptAds)
{
    // The line endings are mixed on purpose. The lone CR LF between the ads must pass as an empty
    // line, and the terminator must match although a CR follows it.
    const std::string crlf = "ADS\r\n" + Ad("drop", "one") + "\r\n" + Ad("drop", "two") + "END OF FILE\r\n";
    // In the header case the first line, "drop", is skipped and all columns move up by one. The
    // filter column gets "x", so that block is not kept; the second has only ten lines before the
    // terminator and reuses row 0. That leaves no ads and one row. In the first case the third ad
    // likewise takes the row of the dropped second, hence two rows for three ads.
    const struct
    {
        const char* name;
        std::string list;
        double count, rows;
        std::vector<std::string> texts;
    } cases[] = {
        {"the second of three dropped", List(Ad("drop", "one") + Ad("drop", "two", "1") + Ad("drop", "three")), 2, 2,
         {"one", "three"}},
        {"empty lines count for nothing", List("\n\n" + Ad("drop", "one") + "\n\n" + Ad("end", "two")), 2, 2,
         {"one", "two"}},
        {"the first line is a header", Ad("drop", "one") + Ad("drop", "two") + "END OF FILE\n", 0, 1, {}},
        {"a dropped last ad keeps its row", List(Ad("drop", "one") + Ad("drop", "two", "x1")), 1, 2, {"one", "two"}},
        {"no terminator: what was read counts", "ADS\n" + Ad("drop", "one"), 1, 1, {"one"}},
        {"a block cut short", List(Ad("drop", "one") + "drop\nhttp://x\n"), 1, 2, {"one"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the reset, rows of the previous case would still be counted.
        SetGlobal(VAR(ARRAY_http_data), 0);
        CInstance* ads = Download(c.list);
        EXPECT_EQ(Real(ads, VAR(ad_count)), c.count);
        EXPECT_EQ(Rows(), c.rows);
        for (size_t row = 0; row < c.texts.size(); ++row)
            EXPECT_EQ(Cell(int32_t(row), 10), c.texts[row]);
        if (c.count > 0)
        {
            EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 0, 3).Real(), 1) << "frame counts are numbers";
            EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 0, 4).Real(), 0.5);
            EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 0, 7).Real(), 300) << "and so are display times";
            EXPECT_EQ(Cell(0, 8), "0") << "the filter stays a text";
        }
        // Only the case with the dropped last ad gets in: two rows, one ad, and two texts to
        // compare. The cut block also has a spare row but lists one text, as that row was never
        // filled.
        if (c.rows > c.count && c.texts.size() == size_t(c.rows))
        {
            // The dropped ad's row was read whole: no preview asked for, none arrived.
            EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 1, 11).Real(), -4);
            EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 1, 12).Real(), 0);
        }
        EXPECT_EQ(Count(Object::obj_online_ads_dropDown), c.count > 0 ? 1 : 0);
        // The panels end first, while the table still names the previews they have to free.
        DestroyAll(Object::obj_online_ads_dropDown);
        DestroyAll(Object::obj_online_ads);
    }
    SetGlobal(VAR(ARRAY_http_data), 0);
    CInstance* ads = Download(crlf);
    EXPECT_EQ(Real(ads, VAR(ad_count)), 2) << "CR LF endings";
    EXPECT_EQ(Cell(1, 10), "two");
    DestroyAll(Object::obj_online_ads_dropDown);
    DestroyAll(Object::obj_online_ads);

    SetGlobal(VAR(ARRAY_http_data), 0);
    // The trailing space makes the line differ from the terminator, so it becomes column 0 of the
    // second block. That pushes the ad down by one: its time of 300 lands in the filter column,
    // which still lets the ad count, and its text "two" is left over to start a third block that
    // is cut short.
    ads = Download("ADS\n" + Ad("drop", "one") + "END OF FILE \n" + Ad("drop", "two") + "END OF FILE\n");
    EXPECT_EQ(Real(ads, VAR(ad_count)), 2) << "\"END OF FILE \" is data: it starts the next block";
    EXPECT_EQ(Cell(1, 0), "END OF FILE ");
}

// A list that breaks off inside a block, right after a dropped ad: the cut block's lines land on the dropped
// ad's row, which must not then pass for an ad with one ad's link and another's text.
TEST_F(Ads, ABlockCutShortOverADroppedAdIsNoAd)
{
    for (const char* end : {"", "END OF FILE\n"})
    {
        SCOPED_TRACE(*end != 0 ? "cut by the terminator" : "cut by the end of the file");
        SetGlobal(VAR(ARRAY_http_data), 0);
        // The cut block has nine lines, up to and including a filter of "0", which replaces the
        // "1" that dropped the ad before it. Columns 9 and 10 still hold the dropped ad's values,
        // so the row would look like a whole, wanted ad if only its filter were asked.
        Download("ADS\n" + Ad("drop", "one") + Ad("drop", "dropped", "1") +
                 "drop\nhttps://cut.example/\nhttp://ads.example/cut.png\n1\n0.5\n0\n0\n300\n0\n" + end);
        EXPECT_EQ(Rows(), 2);
        CInstance* banner = First(Object::obj_online_ads_dropDown);
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(Real(banner, VAR(ad_count)), 1);
        // One request only: neither the dropped ad's preview nor cut.png was asked for.
        EXPECT_EQ(s_Previews, (std::vector<std::string>{"http://ads.example/preview.png"}));
        DestroyAll(Object::obj_online_ads_dropDown);
        DestroyAll(Object::obj_online_ads);
        s_Previews.clear();
    }
}

TEST_F(Ads, AListWithoutAdsOrAFailedDownloadShowsNothing)
{
    // A header and a terminator with nothing between them: no row is written, so the table is
    // never made.
    CInstance* ads = Download(List(""));
    EXPECT_EQ(Real(ads, VAR(ad_count)), 0);
    EXPECT_TRUE(GetGlobal(VAR(ARRAY_http_data)).IsNumber()) << "the table stays the real 0";
    DestroyAll(Object::obj_online_ads);

    // The download's own status and the server's are judged apart: a finished download with a 404
    // is still an error, and so is a 200 with a status that is not 0.
    const struct
    {
        double status, httpStatus;
        const char* line;
    } failures[] = {{0, 404, "ERROR: 404 while looking for http data"},
                    {-1, 200, "ERROR: Can't find http data"},
                    {2, 200, "ERROR: Downloading http data"}};
    for (const auto& f : failures)
    {
        // The file on disk is a good list each time, so only the reported statuses can keep it
        // from being read.
        ads = Download(List(Ad("drop", "one")), f.status, f.httpStatus);
        EXPECT_TRUE(Logged(f.line)) << f.line;
        EXPECT_EQ(Real(ads, VAR(ad_count)), 0);
        EXPECT_EQ(Count(Object::obj_online_ads_dropDown), 0);
        DestroyAll(Object::obj_online_ads);
    }

    // Only end-slate ads: the banner finds none of its own and goes at once.
    ads = Download(List(Ad("end", "one")));
    EXPECT_EQ(Real(ads, VAR(ad_count)), 1);
    EXPECT_EQ(Count(Object::obj_online_ads_dropDown), 0);
    DestroyAll(Object::obj_online_ads);

    // Another request's answer is not the list's; a file that cannot be opened is no list.
    g_Fake.debugLines.clear();
    ads = Create(Object::obj_online_ads);
    // The request was sent under 77; an answer for 78 leaves no line in the log at all.
    Fire(Object::obj_online_ads, 62, {{"id", 78}, {"status", 0}, {"http_status", 200}});
    EXPECT_TRUE(g_Fake.debugLines.empty());
    // Takes away the file that an earlier Download left, which the answer for 77 would otherwise
    // read.
    std::filesystem::remove(SaveArea() + "/http_data.txt");
    Fire(Object::obj_online_ads, 62, {{"id", 77}, {"status", 0}, {"http_status", 200}});
    EXPECT_TRUE(Logged("SUCCESS: Downloaded http data"));
    EXPECT_TRUE(Logged("SUCCESS: Read http data"));
    EXPECT_EQ(Real(ads, VAR(ad_count)), 0);
}

TEST_F(Ads, TheBannerDropsInWithItsPreviewAndPagesPastEndSlateAds)
{
    // Rows 0, 2 and 3 are the banner's and row 1 the end slate's. The last one's preview is a
    // local path.
    Download(List(Ad("drop", "one") + Ad("end", "slate") + Ad("drop", "two") +
                  Ad("drop", "local", "0", "300", "C:/secret.png")));
    CInstance* banner = First(Object::obj_online_ads_dropDown);
    ASSERT_NE(banner, nullptr);
    // The ad with the local preview counts and can be paged to; only its picture is not requested.
    EXPECT_EQ(Real(banner, VAR(ad_count)), 3);
    EXPECT_EQ(Real(banner, VAR(ad_current)), 0);
    EXPECT_EQ(s_Previews, (std::vector<std::string>{"http://ads.example/preview.png", "http://ads.example/preview.png"}))
        << "only web addresses are fetched; the end-slate ad is not the banner's";
    // -4 is GameMaker's noone: row 3 has no preview sprite.
    EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 3, 11).Real(), -4);
    EXPECT_FALSE(Get(banner, VAR(visible)).Truth());

    Frame();
    EXPECT_TRUE(Get(banner, VAR(visible)).Truth());
    EXPECT_EQ(Real(banner, VAR(my_height)), 0) << "no preview yet";
    EXPECT_EQ(Count(Object::obj_online_ads_button), 2);
    const double left = Real(banner, VAR(id_button_left)), right = Real(banner, VAR(id_button_right));
    EXPECT_EQ(GetOn(left, VAR(is_facing)).Real(), -1);
    EXPECT_EQ(GetOn(right, VAR(my_parent)).Real(), banner->m_ID);

    // The preview of the current ad lays it out again, centred under its text.
    const double sprite = GetGlobalAt(VAR(ARRAY_http_data), 0, 11).Real();
    Preview(sprite);
    EXPECT_TRUE(Logged("SUCCESS: Found http image 0"));
    Frame(20);
    const double height = Builtin("sprite_get_height", {sprite}).Real();
    EXPECT_EQ(Real(banner, VAR(sprite_index)), sprite);
    EXPECT_EQ(Real(banner, VAR(my_height)), height);
    // 0.55 of the height places the centre a little more than half the picture below the text. It
    // is compared with a tolerance because the slide has just brought it there.
    EXPECT_NEAR(Real(banner, VAR(y)), height * 0.55 + Real(banner, VAR(text_y_offset)), 1e-3);
    EXPECT_EQ(Count(Object::obj_online_ads_button), 2) << "later layouts keep the buttons";

    // The right input pages forward over the end-slate row, then wraps; the left one pages back.
    std::vector<double> shown;
    // The input is held for one Frame and released, then a second Frame lets the state it asked
    // for change the ad. The 30 after that let the slide finish before the next press. From row 0
    // the pages are 2, 3 and, past the end, 0.
    for (int32_t k = 0; k < 3; ++k)
    {
        SetGlobal(VAR(INPUT_RIGHT_PRESSED), 1);
        Frame();
        SetGlobal(VAR(INPUT_RIGHT_PRESSED), 0);
        Frame();
        shown.push_back(Real(banner, VAR(ad_current)));
        Frame(30);
    }
    EXPECT_EQ(shown, (std::vector<double>{2, 3, 0}));
    // From row 0 the left input wraps the other way, to the last row.
    SetGlobal(VAR(INPUT_LEFT_PRESSED), 1);
    Frame();
    SetGlobal(VAR(INPUT_LEFT_PRESSED), 0);
    Frame();
    EXPECT_EQ(Real(banner, VAR(ad_current)), 3);
}

TEST_F(Ads, TheBannerOpensItsLinkAndWaitsForTheWindowToComeBack)
{
    Download(List(Ad("drop", "one", "0", "300", "http://ads.example/p.png", "https://ads.example/one") +
                  Ad("drop", "two", "0", "300", "http://ads.example/p.png", "file:/etc/passwd")));
    CInstance* banner = Shown(Object::obj_online_ads_dropDown);
    ASSERT_NE(banner, nullptr);
    ASSERT_EQ(State(banner), "NORMAL [STEP]");

    // The pointer exactly on the edge does not hover; inside it does.
    g_Mouse.x = Real(banner, VAR(x)) + Real(banner, VAR(sprite_width)) / 2;
    g_Mouse.y = Real(banner, VAR(y));
    Frame();
    EXPECT_EQ(State(banner), "NORMAL [STEP]");
    PointAtCentreOf(banner);
    // Two Frames: the first switches the state and the second brings it to its [STEP] part.
    Frame(2);
    EXPECT_EQ(State(banner), "HOVER [STEP]");

    // Set before the click, so the window is already without the focus when the link opens, as it
    // would be behind a browser.
    s_Focus = false;
    g_Mouse.pressed = true;
    Frame(2);
    ASSERT_EQ(Calls("url").size(), 1u);
    EXPECT_EQ(Calls("url")[0].Text(0), "https://ads.example/one");
    EXPECT_EQ(State(banner), "CLICK [STEP]");
    EXPECT_EQ(Real(banner, VAR(timer_click)), 99);
    const double timeLeft = Real(banner, VAR(timer_visible));
    Frame(10);
    // Ten Frames take the click timer from 99 to 89, so this one goes on running while the display
    // timer stands still.
    EXPECT_EQ(Real(banner, VAR(timer_click)), 89);
    EXPECT_EQ(Real(banner, VAR(timer_visible)), timeLeft) << "no display time passes while the browser has the focus";
    s_Focus = true;
    Frame();
    // 300 again from the ad's own column, less the one Step that has just run; the time shown
    // before the click is not carried over.
    EXPECT_EQ(Real(banner, VAR(timer_visible)), 299) << "the display time starts again";

    // Enter opens the link only once the banner has settled for 25 Steps; a link that is no web address
    // is never handed to the system.
    g_Mouse.x = -1000;
    SetGlobal(VAR(INPUT_RIGHT_PRESSED), 1);
    Frame();
    SetGlobal(VAR(INPUT_RIGHT_PRESSED), 0);
    // The second ad's preview has to arrive, or the confirm key would be refused for the missing
    // picture and the link would not be tested.
    Preview(GetGlobalAt(VAR(ARRAY_http_data), 1, 11).Real());
    Frame(2);
    // Forgets the first ad's link, so that the log is empty unless the second one is opened.
    ClearLog();
    PressKey(13);
    Frame();
    EXPECT_TRUE(Calls("url").empty());
    Frame(30);
    PressKey(13);
    Frame(3);
    EXPECT_TRUE(Calls("url").empty()) << "file:/etc/passwd";
    EXPECT_EQ(State(banner), "NORMAL [STEP]") << "the click still plays out";
}

TEST_F(Ads, TheBannerGoesWhenDismissedOrWhenItsTimeIsUp)
{
    const struct
    {
        const char* name;
        double key, pad;
        const char* time;
        // Exactly one of key, pad and down is set in the first four cases. The last sets none, and
        // its ad has a display time of 5.
        bool down;
    } cases[] = {{"Escape", 27, 0, "300", false},     {"pad face 2", 0, 32770, "300", false},
                 {"pad face 4", 0, 32772, "300", false}, {"down input", 0, 0, "300", true},
                 {"time up", 0, 0, "5", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Download(List(Ad("drop", "one", "0", c.time) + Ad("drop", "two", "0", c.time)));
        CInstance* banner = First(Object::obj_online_ads_dropDown);
        ASSERT_NE(banner, nullptr);
        Frame();
        EXPECT_NE(State(banner), "DESTROY");
        const bool input = c.key > 0 || c.pad > 0 || c.down;
        if (c.key > 0) PressKey(c.key);
        if (c.pad > 0) g_Fake.buttons[0].insert(c.pad);
        if (c.down) SetGlobal(VAR(INPUT_DOWN_PRESSED), 1);
        // An input closes the banner in the next Frame. The timed case needs more: with the Frame
        // above, six more outlast a time of 5.
        Frame(input ? 1 : 6);
        SetGlobal(VAR(INPUT_DOWN_PRESSED), 0);
        // A pad button left in the set would dismiss the next case's banner as well.
        g_Fake.buttons[0].clear();
        EXPECT_EQ(State(banner), "DESTROY");
        // The arrows go as soon as the closing starts, well before the panel has slid away.
        EXPECT_EQ(Count(Object::obj_online_ads_button), 0);
        ClearLog();
        Frame(20);
        EXPECT_EQ(Count(Object::obj_online_ads_dropDown), 0);
        EXPECT_EQ(Calls("delete").size(), 2u) << "the previews go with the last panel";
        // The freed sprite's index is taken out of the table too, so that nothing draws or deletes
        // it a second time.
        EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 0, 11).Real(), -4);
        DestroyAll(Object::obj_online_ads);
    }
}

TEST_F(Ads, OnePanelLeavingKeepsThePreviewsTheOtherStillShows)
{
    // Row 0 is the banner's ad and row 1 the slate's, each with its own preview.
    Download(List(Ad("drop", "one") + Ad("end", "slate")));
    CInstance* banner = First(Object::obj_online_ads_dropDown);
    CInstance* slate = Create(Object::obj_online_ads_endSlate);
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(slate, nullptr);
    // Sent to the drop-down object, so both panels get the event for the slate's sprite.
    Fire(Object::obj_online_ads_dropDown, 60, {{"id", GetGlobalAt(VAR(ARRAY_http_data), 1, 11).Real()}, {"status", 0}});
    EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 1, 12).Real(), 1) << "only the slate takes its own preview";
    EXPECT_TRUE(Logged("SUCCESS: Found http image 1"));
    // Previews are freed by the last panel and not by each for its own ads: the banner's end
    // deletes nothing, not even its own picture, and the slate's end deletes both.
    Call(BUILTIN(instance_destroy), banner, banner);
    EXPECT_TRUE(Calls("delete").empty());
    EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 1, 12).Real(), 1);
    Call(BUILTIN(instance_destroy), slate, slate);
    EXPECT_EQ(Calls("delete").size(), 2u);
    EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 1, 12).Real(), 0) << "a freed preview is not ready";
}

// A preview that comes in while its panel slides away after a close leaves the panel going as it was: it
// neither drops back in nor takes the keys again, and draws no preview it has not laid out.
TEST_F(Ads, APreviewArrivingAfterTheCloseLeavesThePanelGoing)
{
    for (const int32_t object : {Object::obj_online_ads_dropDown, Object::obj_online_ads_endSlate})
    {
        const bool slate = object == Object::obj_online_ads_endSlate;
        SCOPED_TRACE(slate ? "end slate" : "banner");
        // Two ads for each panel, so either one could page or take input if it came back to life.
        Download(List(Ad("drop", "one") + Ad("drop", "two") + Ad("end", "three") + Ad("end", "four")));
        if (slate) Create(Object::obj_online_ads_endSlate);
        CInstance* panel = nullptr;
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        // Walking the drop-down object also visits its children, so the exact object index is
        // compared to pick the right panel.
        With(object, s, o, [&] { if (s->m_ObjectIndex == object) panel = s; });
        ASSERT_NE(panel, nullptr);
        // The panel ends during the test; the id can still be asked for then, the pointer cannot.
        const int32_t id = panel->m_ID;
        Frame(20);
        const double shown = Real(panel, VAR(y));
        PressKey(27);
        Frame();
        ASSERT_EQ(State(panel), "DESTROY");
        Frame(3);
        const int32_t row = ToIndex(Real(panel, VAR(ad_current)));
        // The answer is for the very ad the panel shows, the one that would normally make it lay
        // itself out again and drop in.
        Fire(object, 60, {{"id", GetGlobalAt(VAR(ARRAY_http_data), row, 11).Real()}, {"status", 0}});
        EXPECT_EQ(State(panel), "DESTROY");
        // Clears any older error, so that the text read after the Draw event can only come from
        // that event.
        Fixture::ForgetLastError();
        PerformEvent(panel, panel, panel->m_ObjectIndex, EVENT_DRAW, 75);
        EXPECT_EQ(Fixture::LastError(), "") << "it still draws what it laid out";
        // The closing slide backs off a little before it rises (its ease); it never goes back to the layout's
        // place.
        double lowest = shown;
        for (int32_t frame = 0; frame < 30 && Live(id) != nullptr; ++frame)
        {
            // Enter is pressed in every frame of the slide; with the preview now in, a panel that
            // took keys again would open its link.
            PressKey(13);
            Frame();
            if (Live(id) != nullptr) lowest = std::max(lowest, Real(panel, VAR(y)));
        }
        // y grows downwards, so the greatest y is the lowest point. 15 leaves room for the ease's
        // small dip, far less than a return to the starting place would need over the slide.
        EXPECT_LT(lowest, shown + 15) << "from " << shown;
        EXPECT_EQ(Live(id), nullptr);
        EXPECT_TRUE(Calls("url").empty());
        DestroyAll(Object::obj_online_ads_dropDown);
        DestroyAll(Object::obj_online_ads);
        ClearLog();
    }
}

TEST_F(Ads, TheArrowPagesItsOwnerOncePerClick)
{
    // Used only as an owner with a state to write to; its own list plays no part. The arrow's
    // click puts its request into that FSM_State.
    CInstance* owner = Create(Object::obj_online_ads);
    Set(owner, VAR(FSM_State), "");
    CInstance* arrow = Create(Object::obj_online_ads_button, 100, 50);
    Set(arrow, VAR(my_parent), owner->m_ID);
    Set(arrow, VAR(is_facing), -1);
    Frame(2);
    EXPECT_EQ(State(arrow), "NORMAL [STEP]");
    EXPECT_LT(Real(arrow, VAR(y)), 50) << "it drops in from a ruler above";
    Frame(15);
    EXPECT_NEAR(Real(arrow, VAR(y)), 50, 1e-6);

    g_Mouse.x = 100;
    g_Mouse.y = 50;
    Frame(2);
    EXPECT_EQ(State(arrow), "HOVER [STEP]");
    g_Mouse.pressed = true;
    Frame(2);
    // The facing of -1 makes the click ask for the previous ad. The owner would act on it in its
    // own Step.
    EXPECT_EQ(Text(owner, VAR(FSM_State)), "DECREASE [INIT]");
    EXPECT_EQ(State(arrow), "CLICK [STEP]");
    // Emptied so that a second request would show, even one for the same direction.
    Set(owner, VAR(FSM_State), "");
    for (int32_t k = 0; k < 5; ++k)
    {
        g_Mouse.pressed = true;
        Frame();
    }
    EXPECT_EQ(Text(owner, VAR(FSM_State)), "") << "no further click until the grow tween has ended";
    Frame(25);
    // The pointer still rests on the arrow, so it goes back to hovering and not to its normal
    // state.
    EXPECT_EQ(State(arrow), "HOVER [STEP]");

    // Drawn once at scale 1, twice (the second additive, yellow, half alpha) when enlarged.
    Record(BUILTIN(draw_sprite_ext), "sprite");
    Record(BUILTIN(draw_set_blend_mode), "blend");
    PerformEvent(arrow, arrow, Object::obj_online_ads_button, EVENT_DRAW, 75);
    const std::vector<Recorded> big = Calls("sprite");
    ASSERT_EQ(big.size(), 2u);
    // The facing of -1 times the enlarged scale of 1.15.
    EXPECT_NEAR(big[0].Real(4), -1.15, 1e-6) << "the left arrow is mirrored";
    EXPECT_EQ(big[1].Real(7), 0x00FFFF);
    EXPECT_EQ(Calls("blend").size(), 2u);
    ClearLog();
    Set(arrow, VAR(image_xscale), 1);
    PerformEvent(arrow, arrow, Object::obj_online_ads_button, EVENT_DRAW, 75);
    EXPECT_EQ(Calls("sprite").size(), 1u);
    Call(BUILTIN(instance_destroy), arrow, arrow);
}

TEST_F(Ads, AnArrowClickedBeforeItsFirstStepShowsOnlyItsFirstFrame)
{
    // The right input in the very step the banner first comes down clicks the arrow it has just made.
    Download(List(Ad("drop", "one") + Ad("drop", "two")));
    CInstance* banner = First(Object::obj_online_ads_dropDown);
    ASSERT_NE(banner, nullptr);
    SetGlobal(VAR(INPUT_RIGHT_PRESSED), 1);
    Frame();
    SetGlobal(VAR(INPUT_RIGHT_PRESSED), 0);
    CInstance* right = Live(ToIndex(Real(banner, VAR(id_button_right))));
    ASSERT_NE(right, nullptr);
    // The banner's Step made the arrow and clicked it at once, so the arrow enters its click state
    // without ever having run its normal one.
    EXPECT_EQ(State(right), "CLICK [INIT]");
    Frame(40);
    EXPECT_EQ(Real(banner, VAR(ad_current)), 1) << "one paging";
    // The frames of the sprite must be stopped on this path too, although the arrow's usual first
    // state was passed over.
    EXPECT_EQ(Real(right, VAR(image_speed)), 0) << "the arrow does not run through its frames";
    EXPECT_EQ(Real(right, VAR(image_index)), 0);
}

TEST_F(Ads, TheQuitScreenShowsTheEndSlateOnlyWithEndSlateAds)
{
    // Recorded, so that a screen that decides to quit does not end the game under the tests.
    Record(BUILTIN(game_end), "end");
    const struct
    {
        std::string list;
        int32_t slates;
    } cases[] = {{"", 0}, {List(Ad("drop", "one")), 0}, {List(Ad("drop", "one") + Ad("end", "two")), 1}};
    // The empty string means that no list was ever downloaded: the table is then a real 0 and not
    // an array, and the screen has to cope with that.
    for (const auto& c : cases)
    {
        if (!c.list.empty()) Download(c.list);
        CInstance* screen = Create(Object::obj_gui_menu_ad);
        EXPECT_EQ(Count(Object::obj_online_ads_endSlate), c.slates);
        EXPECT_NE(Live(ToIndex(Real(screen, VAR(my_window)))), nullptr);
        DestroyAll(Object::obj_online_ads_dropDown);
        DestroyAll(Object::obj_online_ads);
        DestroyAll(Object::obj_gui_menus);
        // The window and its buttons end in their own next Step once their screen is gone, so a
        // Frame clears them before the next case.
        Frame();
    }
}

TEST_F(Ads, TheEndSlateShowsTheLoadingTextThenItsPreviewAndStaysUntilClosed)
{
    Download(List(Ad("end", "first", "0", "300", "http://ads.example/a.png", "https://ads.example/a") +
                  Ad("drop", "banner") + Ad("end", "second", "0", "300", "http://ads.example/b.png", "https://ads.example/b")));
    // The banner that the download brought down is removed together with its previews, so the
    // requests noted below are the slate's alone.
    DestroyAll(Object::obj_online_ads_dropDown);
    s_Previews.clear();
    CInstance* slate = Create(Object::obj_online_ads_endSlate);
    // Rows 0 and 2 are requested at creation; the banner's row 1 is not among them.
    EXPECT_EQ(s_Previews, (std::vector<std::string>{"http://ads.example/a.png", "http://ads.example/b.png"}));
    EXPECT_EQ(Text(slate, VAR(my_loading_message)), "Loading game previews...");
    Frame(2);
    EXPECT_EQ(Count(Object::obj_online_ads_button), 2);

    Record(BUILTIN(draw_rectangle_colour), "rectangle");
    RecordScript(Script::scr_draw_text_exe, "text");
    PerformEvent(slate, slate, Object::obj_online_ads_endSlate, EVENT_DRAW, 75);
    ASSERT_EQ(Calls("text").size(), 1u);
    EXPECT_EQ(Calls("text")[0].Text(4), "Loading game previews...");

    // The second ad's preview arrives first: it is only marked ready.
    const double second = GetGlobalAt(VAR(ARRAY_http_data), 2, 11).Real();
    // The slate is at row 0 while row 2 is answered, so the flag is set without a new layout.
    Fire(Object::obj_online_ads_endSlate, 60, {{"id", second}, {"status", 0}});
    EXPECT_EQ(GetGlobalAt(VAR(ARRAY_http_data), 2, 12).Real(), 1);
    EXPECT_EQ(State(slate), "NORMAL [STEP]");
    Fire(Object::obj_online_ads_endSlate, 60, {{"id", GetGlobalAt(VAR(ARRAY_http_data), 0, 11).Real()}, {"status", -1}});
    EXPECT_TRUE(Logged("ERROR: Can't find http image 0"));

    // Paging goes to the other end-slate ad, over the banner's row; without the window's focus it still works.
    s_Focus = false;
    SetGlobal(VAR(INPUT_RIGHT_PRESSED), 1);
    Frame();
    SetGlobal(VAR(INPUT_RIGHT_PRESSED), 0);
    Frame(30);
    // From row 0 to row 2. Its preview is already marked ready, so it is laid out at that sprite's
    // height with no further event.
    EXPECT_EQ(Real(slate, VAR(ad_current)), 2);
    EXPECT_EQ(Real(slate, VAR(my_height)), Builtin("sprite_get_height", {second}).Real());
    ClearLog();
    PerformEvent(slate, slate, Object::obj_online_ads_endSlate, EVENT_DRAW, 75);
    ASSERT_FALSE(Calls("text").empty());
    EXPECT_EQ(Calls("text")[0].Text(4), "second");

    // A click opens the link and leaves the slate under the pointer; Space opens it again.
    PointAtCentreOf(slate);
    Frame();
    g_Mouse.pressed = true;
    Frame(2);
    // The banner would stay in its click state and wait; the slate goes straight back to hovering,
    // which lets Space open the link again at once.
    EXPECT_EQ(State(slate), "HOVER [STEP]");
    EXPECT_EQ(Calls("url").size(), 1u);
    PressKey(32);
    Frame(2);
    const std::vector<Recorded> urls = Calls("url");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].Text(0), "https://ads.example/b");
    EXPECT_EQ(urls[1].Text(0), "https://ads.example/b");

    // The slate has no display time: it stays until the down input closes it.
    Frame(400);
    EXPECT_EQ(Count(Object::obj_online_ads_endSlate), 1);
    SetGlobal(VAR(INPUT_DOWN_PRESSED), 1);
    Frame();
    SetGlobal(VAR(INPUT_DOWN_PRESSED), 0);
    EXPECT_EQ(State(slate), "DESTROY");
    Frame(20);
    EXPECT_EQ(Count(Object::obj_online_ads_endSlate), 0);
    EXPECT_EQ(Count(Object::obj_online_ads_button), 0);
}

TEST_F(Ads, TheOnlineTestObjectReportsItsTwoDownloadsForAWhile)
{
    // 91 is the id of the text request. The picture's request goes through the faked sprite_add,
    // and its id is read from get_banner.
    Record(BUILTIN(http_get), "http", 91);
    Record(BUILTIN(draw_sprite), "picture");
    RecordScript(Script::scr_draw_text_exe, "text");
    SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "HIGH");
    CInstance* test = Create(Object::obj_online_RAW);
    const double picture = Real(test, VAR(get_banner));
    PerformEvent(test, test, Object::obj_online_RAW, EVENT_DRAW, 75);
    EXPECT_TRUE(Calls("text").empty()) << "nothing to show before the answers";
    // The two answers come by different events, 62 for the text and 60 for the picture, and each
    // sets its own line: one fails while the other succeeds.
    Fire(Object::obj_online_RAW, 62, {{"id", 91}, {"status", -1}});
    Fire(Object::obj_online_RAW, 60, {{"id", picture}, {"status", 0}});
    EXPECT_EQ(Text(test, VAR(r_str)), "ERROR: COULD NOT REACH SERVER");
    EXPECT_EQ(Text(test, VAR(r_str_banner)), "LOADED");
    ClearLog();
    PerformEvent(test, test, Object::obj_online_RAW, EVENT_DRAW, 75);
    const std::vector<Recorded> lines = Calls("text");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text(4), "RESOLUTION: HIGH");
    EXPECT_EQ(lines[1].Text(4), "ERROR: COULD NOT REACH SERVER");
    EXPECT_EQ(Calls("picture").size(), 1u);
    // No Step runs here, so it is the Draw events themselves that count the display time down.
    // After 600 more the text is gone, but the instance stays.
    for (int32_t k = 0; k < 600; ++k)
        PerformEvent(test, test, Object::obj_online_RAW, EVENT_DRAW, 75);
    ClearLog();
    PerformEvent(test, test, Object::obj_online_RAW, EVENT_DRAW, 75);
    EXPECT_TRUE(Calls("text").empty());
    EXPECT_TRUE(Alive(test));
    Call(BUILTIN(instance_destroy), test, test);
}

// The same fixture with real downloads: sprite_add and its companions are left alone, and requests
// go to a server on this machine. Events come from the asynchronous stage and not from Fire, so
// each test builds the object lists, lifts the hold on HTTP, and must undo both at its end.
class AdsOnline : public Ads
{
protected:
    bool FakePreviews() const override { return false; }

    // The loopback server started, with the game's downloads fetched from it; false when it could not start.
    bool FetchFromLoopback(pid_t* server)
    {
        int port = 0;
        *server = Fixture::StartHttpServer({}, &port);
        // No port means that the server did not start. Nothing has been changed by then, so the
        // caller can skip without cleaning up.
        if (port <= 0) return false;
        Http_SetHeld(false);
        s_LoopbackBase = "http://127.0.0.1:" + std::to_string(port);
        // Takes the place of the recorder that SetUp installed, which would only have answered 77
        // without fetching anything.
        Fake(BUILTIN(http_get_file), GetFileFromLoopback);
        return true;
    }
};

TEST_F(AdsOnline, AListAndItsPreviewsComeFromTheLoopbackServer)
{
    pid_t server = 0;
    if (!FetchFromLoopback(&server)) GTEST_SKIP() << "python3 could not start the loopback server";
    // The asynchronous stage finds its listeners through the objects' event lists.
    ObjectLists_Build();
    CInstance* ads = Create(Object::obj_online_ads);
    // Runs the frame's asynchronous stage until the banner's preview has arrived (ten seconds at most).
    auto settle = [&](auto done)
    {
        // 2000 rounds of 5 milliseconds are the ten seconds; past that the loop gives up and the
        // checks after it fail.
        for (int32_t k = 0; k < 2000 && !done(); ++k)
        {
            Event_DispatchAsync();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // Two waits, because the previews are requested only after the list has been read and the
    // banner made; column 12 turns true when the picture is in.
    settle([&] { return Count(Object::obj_online_ads_dropDown) > 0; });
    EXPECT_EQ(Real(ads, VAR(ad_count)), 2);
    CInstance* banner = First(Object::obj_online_ads_dropDown);
    ASSERT_NE(banner, nullptr);
    settle([&] { return GetGlobalAt(VAR(ARRAY_http_data), 0, 12).Truth(); });
    EXPECT_TRUE(GetGlobalAt(VAR(ARRAY_http_data), 0, 12).Truth());
    // The image event only announces the preview; the size is read after a Step has laid the
    // banner out with it.
    Frame();
    EXPECT_EQ(Real(banner, VAR(my_width)), 10) << "the server's strip is 10 by 4";
    EXPECT_EQ(Real(banner, VAR(my_height)), 4);
    // The banner goes first, while its previews can still be freed. Then the requests are ended
    // and the hold and the lists put back as the other tests expect them; the server stops last,
    // when nothing asks it any more.
    Call(BUILTIN(instance_destroy), banner, banner);
    Http_Shutdown();
    Async_ClearAll();
    Http_SetHeld(true);
    ObjectLists_Free();
    Fixture::StopHttpServer(server);
}

TEST_F(AdsOnline, AnAnswerThatIsNoPictureLeavesItsAdLoading)
{
    int port = 0;
    const pid_t server = Fixture::StartHttpServer({}, &port);
    if (port <= 0) GTEST_SKIP() << "python3 could not start the loopback server";
    Http_SetHeld(false);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    ObjectLists_Build();
    // The list itself is written by Download; only the four previews are fetched. Three answers
    // are unusable, each in its own way: a missing page, a damaged image and a plain text. The
    // fourth is a real picture.
    Download(List(Ad("drop", "error page", "0", "300", (base + "/missing").c_str()) +
                  Ad("drop", "broken image", "0", "300", (base + "/garbled.png").c_str()) +
                  Ad("drop", "a text", "0", "300", (base + "/hello").c_str()) +
                  Ad("drop", "picture", "0", "300", (base + "/strip.png").c_str())));
    CInstance* banner = First(Object::obj_online_ads_dropDown);
    ASSERT_NE(banner, nullptr);
    // Each answer logs one line with "http image" in it, whether it succeeded or not, so four
    // lines mean that all are in.
    auto answered = [&]
    {
        return std::count_if(g_Fake.debugLines.begin(), g_Fake.debugLines.end(),
                             [](const std::string& line) { return line.find("http image") != std::string::npos; });
    };
    for (int32_t k = 0; k < 2000 && answered() < 4; ++k)
    {
        Event_DispatchAsync();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int32_t row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_TRUE(Logged("ERROR: Can't find http image " + std::to_string(row)));
        EXPECT_FALSE(GetGlobalAt(VAR(ARRAY_http_data), row, 12).Truth());
    }
    EXPECT_TRUE(Logged("SUCCESS: Found http image 3"));
    EXPECT_TRUE(GetGlobalAt(VAR(ARRAY_http_data), 3, 12).Truth());
    // The error page's ad shows the loading text, and the confirm keys do not open its link.
    Frame(30);
    // The banner is at row 0, whose preview failed, so it has no picture height even though row
    // 3's picture did arrive.
    EXPECT_EQ(Real(banner, VAR(my_height)), 0);
    PressKey(13);
    Frame();
    EXPECT_TRUE(Calls("url").empty());
    Call(BUILTIN(instance_destroy), banner, banner);
    Http_Shutdown();
    Async_ClearAll();
    Http_SetHeld(true);
    ObjectLists_Free();
    Fixture::StopHttpServer(server);
}

// The file layer's answer to a list that did not come whole: an error page, a body cut short, an empty body.
// None brings the banner down, nor does the list an earlier run left in the save area.
TEST_F(AdsOnline, AListThatDidNotComeWholeShowsNoBannerAndNoEarlierList)
{
    pid_t server = 0;
    if (!FetchFromLoopback(&server)) GTEST_SKIP() << "python3 could not start the loopback server";
    ObjectLists_Build();
    char path[LOADSAVE_PATH_SIZE];
    const Value folder = Get(m_pSelf, VAR(working_directory));
    // The same place that Download writes to, so the old list lies exactly where the game would
    // read a new one.
    LoadSave_SaveFileName(path, sizeof path, (std::string(folder.Text() ? folder.Text() : "") + "http_data.txt").c_str());
    const struct
    {
        // An empty body is a complete download, so it is logged as read; it simply holds no ads.
        // The other two count as failed.
        const char* path;
        const char* line;
    } answers[] = {{"/missing", "ERROR: Can't find http data"},
                   {"/truncated", "ERROR: Can't find http data"},
                   {"/empty", "SUCCESS: Read http data"}};
    for (const auto& a : answers)
    {
        SCOPED_TRACE(a.path);
        // Written anew for every case: a usable ad that would bring the banner down if the old
        // file were read after a bad answer.
        std::ofstream(path, std::ios::binary) << List(Ad("drop", "stale"));
        SetGlobal(VAR(ARRAY_http_data), 0);
        g_Fake.debugLines.clear();
        s_ListPath = a.path;
        CInstance* ads = Create(Object::obj_online_ads);
        // The log was cleared above, so its first line marks the answer's arrival.
        for (int32_t k = 0; k < 2000 && g_Fake.debugLines.empty(); ++k)
        {
            Event_DispatchAsync();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(Logged(a.line));
        EXPECT_EQ(Real(ads, VAR(ad_count)), 0);
        EXPECT_EQ(Count(Object::obj_online_ads_dropDown), 0);
        DestroyAll(Object::obj_online_ads);
    }
    // The path is shared by all tests in the file, so the usual one is put back.
    s_ListPath = "/ads.txt";
    Http_Shutdown();
    Async_ClearAll();
    Http_SetHeld(true);
    ObjectLists_Free();
    Fixture::StopHttpServer(server);
}
