// Command-line tokens, the argument list and the options of the run configuration.
#include "Files/Runtime/CommandLine.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/Utf8.h"
#include "Files/Physics/PhysicsServices.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Turns a command, held as one text or as a list of arguments, into the argument list and the
// configuration globals. Both parsers take the same path: the per-pass flags are reset and the old
// list is freed, the tokens are collected while a copy of each goes to the list, and only then are
// the options applied. This buffer carries one token from Run_NextCommandLineToken to its caller,
// and the next call overwrites it. The current command is stored apart from the argument list, so
// clearing the list does not touch it.
char g_CommandLineToken[RUN_TOKEN_BUFFER_SIZE];

namespace
{
// The first g_ArgumentCount entries own engine memory; entries from there on may hold freed
// pointers and must not be read.
char* g_Arguments[RUN_MAX_ARGUMENTS];
int32_t g_ArgumentCount;
bool g_HasHeadless;
bool g_ReportedTooManyArguments;
// The vertex-buffer flags as the command line that gave "-multivb" or "-novb" left them.
bool g_GivenSingleVertexBuffer = true;
// ResetPerPassFlags puts this pair back at the start of a pass when g_VertexMethodGiven is set.
bool g_GivenNoVertexBuffer = false;

// The command of the next pass: text (first pass) or a list (after a game change).
std::string g_CurrentText;
// Holds copies of its own, so the caller's array may go away. The setters empty whichever of the
// two forms they do not fill.
std::vector<std::string> g_CurrentArguments;
bool g_CurrentIsList;

// Byte 0 is no blank, so the loops that skip blanks stop at the terminator. The unsigned parameter
// keeps UTF-8 bytes from 128 up out of the range as well.
bool IsBlank(unsigned char c)
{
    return c >= 1 && c <= 32;
}

// A decimal number read as atoi reads it, but whole: one beyond the 32-bit integers is the nearest of them
// instead of its low 32 bits.
int32_t ReadInt32(const char* text)
{
    // strtoll stops at its own 64-bit limits and gives 0 for text without digits, so a missing
    // option argument reads as 0.
    const long long value = std::strtoll(text, nullptr, 10);
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// The copy belongs to the caller and is released with MemoryManager::Free, as ClearArgumentList
// does.
char* EngineCopy(const char* text, int line)
{
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, line, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void ClearArgumentList()
{
    for (int32_t i = 0; i < g_ArgumentCount; ++i)
        MemoryManager::Free(g_Arguments[i]);
    g_ArgumentCount = 0;
    // The notice about too many arguments is given once per pass, so emptying the list arms it
    // again.
    g_ReportedTooManyArguments = false;
}

// Past the limit the token is dropped from the list only: the parsers keep it in their own vector,
// so ApplyOptions still sees it.
void AppendArgument(const char* token)
{
    if (g_ArgumentCount < RUN_MAX_ARGUMENTS)
    {
        g_Arguments[g_ArgumentCount++] = EngineCopy(token, __LINE__);
        return;
    }
    if (!g_ReportedTooManyArguments)
    {
        RunnerConsole.Output("Command line holds more than %d arguments: the rest are read as options but not "
                             "kept as parameters\n",
                             RUN_MAX_ARGUMENTS);
        g_ReportedTooManyArguments = true;
    }
}

// Has to run before the first token is appended, because it empties the list. Options not named
// here, such as "-trace" or "-noerrors", are left as they stand.
void ResetPerPassFlags()
{
    g_DebugMode = false;
    g_NoExternalCalls = false;
    g_Record = false;
    g_Playback = false;
    g_NoAudio = false;
    g_InAWindow = false;
    g_OverlayFlags = 0;
    // Each game starts with the alternate sync its options ask for (the command line's switch, then its
    // "options.ini"), not with the one the game before it set through display_set_windows_alternate_sync.
    g_AlternateSync = g_AlternateSyncGiven;
    // So with the vertex-buffer method, which display_set_windows_vertex_buffer_method changes.
    g_SingleVertexBuffer = g_VertexMethodGiven ? g_GivenSingleVertexBuffer : true;
    g_NoVertexBuffer = g_VertexMethodGiven ? g_GivenNoVertexBuffer : false;
    // A store build is one by "-steam" or by this pass's own header or game change (Gen8), not by the game
    // before it: a game an exit file brings back offers its external-library built-ins again.
    g_SteamBuild = g_SteamBuildGiven;
    // Undoes an "-oldexec" of the pass before.
    Run_SetRunCode(true);
    ClearArgumentList();
    g_HasHeadless = false;
}

void SetLaunchArguments(const char* token)
{
    const char* rest = token + std::strlen("vtplayer:");
    if (std::strncmp(token, "vtplayer://", 11) == 0) rest = token + 11;
    std::string value = rest;
    if (!value.empty() && value.back() == '/') value.pop_back();
    Run_SetText(&g_pLaunchArgs, value.c_str());
}

// Reads the options of the tokens in order; an option's arguments are the following tokens, the empty
// text when the line ends first.
void ApplyOptions(const std::vector<std::string>& tokens)
{
    size_t i = 0;
    // Moves i onto the argument, so the loop does not read it as an option too. At the end of the
    // line i still moves on, which ends the loop, even after the two calls that "-profiledump"
    // makes.
    auto next = [&]() -> const char* { return i + 1 < tokens.size() ? tokens[++i].c_str() : (++i, ""); };
    bool vertexMethod = false;
    for (; i < tokens.size(); ++i)
    {
        const std::string& token = tokens[i];
        if (token == "-debug")
        {
            // The game file is looked at when "-debug" is reached, so order matters: "-debug -game
            // x" can switch debug mode on, while "-game x -debug" does not.
            if (g_pGameFile == nullptr || g_pGameFile[0] == 0)
            {
                g_DebugMode = true;
                g_OverlayFlags = 2;
                Physics_InstallAssertHook();
            }
        }
        else if (token == "-trace")
            g_Trace = true;
        else if (token == "-ext")
            g_NoExternalCalls = true;
        else if (token == "-noerrors")
            g_ShowErrors = false;
        else if (token == "-oldexec")
            Run_SetRunCode(false);
        else if (token == "-noaudio")
            g_NoAudio = true;
        else if (token == "-inawindow")
            g_InAWindow = true;
        else if (token == "-game")
            Run_SetText(&g_pGameFile, next());
        else if (token == "-exit")
            Run_SetText(&g_pExitFile, next());
        else if (token == "-dir")
            Run_SetText(&g_pDirFolder, next());
        else if (token == "-record")
        {
            g_Record = true;
            Run_SetText(&g_pRecordFile, next());
        }
        else if (token == "-playback")
        {
            g_Playback = true;
            Run_SetText(&g_pRecordFile, next());
        }
        else if (token == "-steam")
            g_SteamBuild = g_SteamBuildGiven = true;
        else if (token == "-software")
            g_SoftwareVertexProcessing = true;
        else if (token == "-intel")
        {
            g_IntelWorkaround = true;
            g_IntelDrawPath = true;
        }
        else if (token == "-audiodebug")
            g_OverlayFlags |= 0x10;
        else if (token == "-networkdebug")
            g_NetworkDebug = true;
        else if (token == "-remotedebug")
        {
            const int32_t port = ReadInt32(next());
            // Ports 1 to 65535 are kept and anything else becomes 0: "70000" gives 0, and so does
            // a missing number.
            g_RemoteDebugPort = port > 0 && port < 65536 ? port : 0;
        }
        else if (token == "-debugannounce")
        {
            const int32_t port = ReadInt32(next());
            g_RemoteDebugAnnouncePort = port > 0 && port < 65536 ? port : 0;
        }
        else if (token == "-debugwait")
            g_RemoteDebugWait = true;
        else if (token == "-vanillaGFX")
            g_VanillaGraphics = true;
        else if (token == "-nullgraphics")
            g_NullGraphics = true;
        else if (token == "-output")
            Run_SetText(&g_pOutputFile, next());
        else if (token == "-debugoutput")
            Run_SetText(&g_pDebugOutputFile, next());
        else if (token == "-headless")
        {
            g_HeadlessExitAtRoomStart = true;
            g_HeadlessQuietConsole = true;
            g_HeadlessNoDialogs = true;
            g_HeadlessNoSplash = true;
        }
        else if (token == "-inspect")
            Run_SetText(&g_pInspectFile, next());
        else if (token == "-inspectat")
            Run_SetText(&g_pInspectFrames, next());
        else if (token == "-inputscript")
            Run_SetText(&g_pInputScript, next());
        else if (token == "-profiledump")
        {
            // Takes two arguments, the file first and then the period, so these two calls must
            // stay in this order.
            Run_SetText(&g_pProfileDumpFile, next());
            g_ProfileDumpPeriod = ReadInt32(next());
        }
        else if (token.compare(0, 9, "vtplayer:") == 0)
            SetLaunchArguments(token.c_str());
        else if (token == "-sleepmargin")
        {
            // As in "options.ini", a negative margin is none: the coarse wait would outlast the sleep itself.
            const long long margin = std::strtoll(next(), nullptr, 10);
            // Read in 64 bits and then clamped: "-5" gives 0 and "3000000000" gives INT32_MAX.
            g_SleepMargin = margin < 0 ? 0 : margin > INT32_MAX ? INT32_MAX : static_cast<int32_t>(margin);
            g_SleepMarginGiven = true;
        }
        else if (token == "-multivb")
        {
            g_SingleVertexBuffer = false;
            g_NoVertexBuffer = false;
            g_VertexMethodGiven = vertexMethod = true;
        }
        else if (token == "-novb")
        {
            // Leaves g_SingleVertexBuffer as it is, whereas "-multivb" sets both flags; with both
            // options on the line, the later one decides g_NoVertexBuffer.
            g_NoVertexBuffer = true;
            g_VertexMethodGiven = vertexMethod = true;
        }
        else if (token == "-compresstextures")
            g_CompressTextures = true;
        else if (token == "-manualvsync")
        {
            g_AlternateSync = true;
            g_AlternateSyncGiven = true;
        }
    }
    // This walk looks at every token, also those the loop above took as arguments. "-game
    // -headless" names a game file "-headless" and still sets g_HasHeadless, but not the four
    // headless flags.
    for (const std::string& token : tokens)
        g_HasHeadless = g_HasHeadless || token == "-headless";
    if (vertexMethod)
    {
        // Saved after the loop, when all the vertex options of the line have had their say, and
        // only if this line gave one; otherwise the values of an earlier line stay.
        g_GivenSingleVertexBuffer = g_SingleVertexBuffer;
        g_GivenNoVertexBuffer = g_NoVertexBuffer;
    }
    // Comes last, when the file options have their final values for this line.
    Run_ApplyConsoleFiles();
}
} // namespace

int32_t Run_NextCommandLineToken(int32_t position, const char* text)
{
    size_t length = 0;
    bool truncated = false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text) + position;
    while (IsBlank(*p))
        ++p;
    // Quotes may open and close inside a token: a"b c"d becomes the single token ab cd. An empty
    // pair gives an empty token, and an unclosed quote runs to the end of the text.
    bool quoted = false;
    for (; *p != 0; ++p)
    {
        if (*p == '"')
        {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsBlank(*p)) break;
        // One byte stays free for the terminator. The loop goes on reading after the buffer is
        // full, so the rest of a long token is skipped and does not come back as the next one.
        if (length < RUN_TOKEN_BUFFER_SIZE - 1)
            g_CommandLineToken[length++] = static_cast<char>(*p);
        else
            truncated = true;
    }
    g_CommandLineToken[length] = 0;
    if (truncated)
    {
        // A cut token ends between two characters: the game reads its parameters as UTF-8.
        Utf8_TrimPartialCharacter(g_CommandLineToken);
        RunnerConsole.Output("Command-line argument longer than %d bytes cut to that length\n",
                             RUN_TOKEN_BUFFER_SIZE - 1);
    }
    AppendArgument(g_CommandLineToken);
    // The position is that of the blank or terminator that ended the token, which is not consumed.
    return static_cast<int32_t>(reinterpret_cast<const char*>(p) - text);
}

void Run_ParseCommandLine(const char* text)
{
    ResetPerPassFlags();
    std::vector<std::string> tokens;
    if (text != nullptr)
    {
        int32_t position = 0;
        for (;;)
        {
            // Trailing blanks end the line; they do not make an empty last token.
            while (IsBlank(static_cast<unsigned char>(text[position])))
                ++position;
            if (text[position] == 0) break;
            // Appends to the argument list as well, so this loop must not do it again.
            position = Run_NextCommandLineToken(position, text);
            tokens.emplace_back(g_CommandLineToken);
        }
    }
    ApplyOptions(tokens);
}

void Run_ParseArguments(int32_t count, const char* const* arguments)
{
    ResetPerPassFlags();
    std::vector<std::string> tokens;
    for (int32_t i = 0; i < count; ++i)
    {
        // A null entry becomes an empty token, which keeps the positions of the arguments after
        // it.
        std::string token = arguments[i] ? arguments[i] : "";
        if (token.size() > RUN_TOKEN_BUFFER_SIZE - 1)
        {
            RunnerConsole.Output("Command-line argument longer than %d bytes cut to that length\n",
                                 RUN_TOKEN_BUFFER_SIZE - 1);
            token.resize(RUN_TOKEN_BUFFER_SIZE - 1);
            Utf8_TrimPartialCharacter(token.data());
            // The trim works on the characters and cannot change the string's own size, so the
            // size is taken again from the terminator.
            token.resize(std::strlen(token.c_str()));
        }
        // Must come before the move below, which leaves token without a dependable value.
        AppendArgument(token.c_str());
        tokens.push_back(std::move(token));
    }
    ApplyOptions(tokens);
}

int32_t Run_GetArgumentCount()
{
    return g_ArgumentCount;
}

const char* Run_GetArgument(int32_t index)
{
    // The text belongs to the argument list and is freed by the next parse.
    return index >= 0 && index < g_ArgumentCount ? g_Arguments[index] : "";
}

bool Run_CommandLineHasHeadless()
{
    return g_HasHeadless;
}

void Run_SetCurrentCommandLine(const char* text)
{
    g_CurrentText = text ? text : "";
    // Run_FormatCurrentCommand walks this list without asking which form is in use, so arguments
    // left here would show up behind the text.
    g_CurrentArguments.clear();
    g_CurrentIsList = false;
}

void Run_SetCurrentCommandArguments(int32_t count, const char* const* arguments)
{
    g_CurrentText.clear();
    // Copies the texts, so Run_GameChange can clear the strings it passed right after the call.
    g_CurrentArguments.assign(arguments, arguments + count);
    g_CurrentIsList = true;
}

void Run_ParseCurrentCommand()
{
    if (!g_CurrentIsList)
    {
        Run_ParseCommandLine(g_CurrentText.c_str());
        return;
    }
    // The pointers lead into g_CurrentArguments, which parsing does not change, so they hold for
    // the whole call.
    std::vector<const char*> pointers;
    for (const std::string& argument : g_CurrentArguments)
        pointers.push_back(argument.c_str());
    Run_ParseArguments(static_cast<int32_t>(pointers.size()), pointers.data());
}

void Run_FormatCurrentCommand(char* out, int32_t size)
{
    if (size <= 0) return;
    std::string line;
    if (!g_CurrentIsList) line = g_CurrentText;
    for (const std::string& argument : g_CurrentArguments)
    {
        if (!line.empty()) line += ' ';
        line += '"' + argument + '"';
    }
    // Cuts the line to leave room for the terminator: with size 5 a line of 10 bytes gives 4 bytes
    // and the 0, and with size 1 just the 0.
    size_t n = line.size() < static_cast<size_t>(size - 1) ? line.size() : static_cast<size_t>(size - 1);
    std::memcpy(out, line.data(), n);
    out[n] = 0;
}
