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
static CreateMapFunction s_CreateMap;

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
    (void)post; (void)addReal; (void)addString;
    s_CreateMap = (CreateMapFunction)create;
    s_Calls += 100;
    return 0;
}
double fixture_init(void) { s_Calls += 1000; return 0; }
