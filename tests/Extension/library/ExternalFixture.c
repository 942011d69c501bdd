/* A small shared library of external functions for the extension tests: every call shape the runner
   supports and a callback registration. */
#include <stdio.h>
#include <string.h>

static int s_Calls;
/* Exported data, not functions. */
double fixture_data[4] = {1, 2, 3, 4};
const char fixture_text[] = "not code";
static char s_Text[256];
typedef int (*CreateMapFunction)(int count, ...);
typedef void (*PostMapFunction)(int map, int event);
typedef _Bool (*AddRealFunction)(int map, const char* key, double value);
typedef _Bool (*AddStringFunction)(int map, const char* key, const char* value);
static CreateMapFunction s_CreateMap;
static PostMapFunction s_PostMap;
static AddRealFunction s_AddReal;
static AddStringFunction s_AddString;
static int s_Added;

double fixture_calls(void) { return (double)s_Calls; }
double fixture_add(double a, double b) { ++s_Calls; return a + b; }
double fixture_five(double a, double b, double c, double d, double e) { ++s_Calls; return a + 2 * b + 3 * c + 4 * d + 5 * e; }
double fixture_length(const char* text) { ++s_Calls; return text ? (double)strlen(text) : -1.0; }
const char* fixture_join(const char* a, double n, const char* b)
{
    ++s_Calls;
    snprintf(s_Text, sizeof s_Text, "%s%g%s", a ? a : "(null)", n, b ? b : "(null)");
    return s_Text;
}
const char* fixture_null(void) { ++s_Calls; return 0; }
double fixture_RegisterCallbacks(void* post, void* create, void* addReal, void* addString)
{
    s_PostMap = (PostMapFunction)post;
    s_CreateMap = (CreateMapFunction)create;
    s_AddReal = (AddRealFunction)addReal;
    s_AddString = (AddStringFunction)addString;
    s_Calls += 100;
    return 0;
}
double fixture_init(void) { s_Calls += 1000; return 0; }
/* A map made and filled through the runner's callbacks, posted as an event of that number; what each add
   answered is kept, one bit an add, for fixture_added. */
double fixture_post_map(double event)
{
    int map;
    if (!s_CreateMap || !s_PostMap || !s_AddReal || !s_AddString) return -1;
    map = s_CreateMap(2, "real", 1.5, (const char*)0, "text", 0.0, "made");
    s_Added = 0;
    s_Added |= s_AddReal(map, "added", 2.0) ? 1 : 0;
    s_Added |= s_AddString(map, "named", "given") ? 2 : 0;
    s_Added |= s_AddReal(map, "added", 3.0) ? 4 : 0; /* the key is there: not added */
    s_Added |= s_AddString(map, "text", "again") ? 8 : 0;
    s_Added |= s_AddReal(-1, "none", 1.0) ? 16 : 0; /* no such map */
    s_PostMap(map, (int)event);
    return (double)map;
}
double fixture_added(void) { return (double)s_Added; }
