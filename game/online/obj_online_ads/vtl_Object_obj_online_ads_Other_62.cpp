// The ad list has arrived: one value a line after a header, eleven lines an ad, until "END OF FILE". Ads
// whose filter line has no "0" are dropped; when any ad is kept the drop-down banner comes down.
#include "game/online/AdPanel.h"

using namespace Game;

static void ReadList(CInstance* self, CInstance* other)
{
    const Value file = Get(self, VAR(fileName));
    Call(BUILTIN(file_text_readln), self, other, {file});
    SetGlobal(VAR(ARRAY_http_data), 0);
    Set(self, VAR(fileData_category), 0);
    Set(self, VAR(fileData_section), 0);
    Set(self, VAR(fileData), "");
    SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
    std::string line;
    do
    {
        SetGlobal(VAR(DO_EXIT), GetGlobalReal(VAR(DO_EXIT)) - 0.01);
        const Value read = Call(BUILTIN(file_text_read_string), self, other, {file});
        Call(BUILTIN(file_text_readln), self, other, {file});
        Set(self, VAR(fileData), read);
        line = read.Text() != nullptr ? read.Text() : "";
        if (line.empty() || line == "END OF FILE") continue;
        const int32_t row = ToIndex(GetReal(self, VAR(fileData_section)));
        const int32_t column = ToIndex(GetReal(self, VAR(fileData_category)));
        SetAdCell(row, column,
                  column >= AD_FRAMES && column <= AD_TIME ? Call(BUILTIN(real), self, other, {read}) : read);
        if (column == AD_TEXT)
        {
            SetAdCell(row, AD_SPRITE, -4);
            SetAdCell(row, AD_READY, 0);
            if (AdText(self, other, row, AD_FILTER).find('0') == std::string::npos)
            {
                Set(self, VAR(fileData_section), row - 1);
                Set(self, VAR(ad_count), GetReal(self, VAR(ad_count)) - 1);
            }
            Set(self, VAR(fileData_section), GetReal(self, VAR(fileData_section)) + 1);
            Set(self, VAR(fileData_category), -1);
            Set(self, VAR(ad_count), GetReal(self, VAR(ad_count)) + 1);
        }
        Set(self, VAR(fileData_category), GetReal(self, VAR(fileData_category)) + 1);
    } while (line != "END OF FILE" && Greater(GetGlobalReal(VAR(DO_EXIT)), 0));
    // A block cut short by the end of the list wrote over the start of the row it went to. Where that row
    // still holds a whole ad that was dropped, the mix of the two must not pass as an ad: it loses its filter.
    const int32_t last = ToIndex(GetReal(self, VAR(fileData_section)));
    if (Greater(GetReal(self, VAR(fileData_category)), 0) && AdIsComplete(self, other, last))
        SetAdCell(last, AD_FILTER, "");
    CallScript(Script::scr_do_debug, self, other, {"got stuck in a loop reading banner data"});
}

GAME_EVENT(vtl_Object_obj_online_ads_Other_62)
{
    const Value load = Get(self, VAR(async_load));
    auto field = [&](const char* key) { return Call(BUILTIN(ds_map_find_value), self, other, {load, key}); };
    auto debug = [&](const std::string& text) { Call(BUILTIN(show_debug_message), self, other, {text.c_str()}); };
    trace.Line(1);
    if (!Equal(field("id").Real(), GetReal(self, VAR(fileHttp)))) return;
    trace.Line(2);
    const double status = field("status").Real();
    if (Equal(status, 0))
    {
        const Value httpStatus = field("http_status");
        if (Equal(httpStatus.Real(), 200))
        {
            debug("SUCCESS: Downloaded http data");
            Set(self, VAR(fileName), Call(BUILTIN(file_text_open_read), self, other, {Get(self, VAR(fileName))}));
            if (!Equal(GetReal(self, VAR(fileName)), -1))
            {
                ReadList(self, other);
                Call(BUILTIN(file_text_close), self, other, {Get(self, VAR(fileName))});
                if (Greater(GetReal(self, VAR(ad_count)), 0))
                    Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_online_ads_dropDown});
            }
            debug("SUCCESS: Read http data");
        }
        else
        {
            const Value text = Call(BUILTIN(string), self, other, {httpStatus});
            debug("ERROR: " + std::string(text.Text() != nullptr ? text.Text() : "") + " while looking for http data");
        }
    }
    else if (Equal(status, -1))
        debug("ERROR: Can't find http data");
    else
        debug("ERROR: Downloading http data");
}
