// Bytecode games for the interpreter's tests: assembled entries in a loaded container, code objects for
// every entry, test built-ins that record what they are called with, and a run that hands back the result.
#pragma once

#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Main.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tools/ContainerWriter/Assembler.h"

#include <functional>
#include <initializer_list>
#include <set>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class ZVObjectBase;

// Catches fatal errors as a run started by a game change does: the report is kept and the run stops, the
// process goes on. Standard output stays free, so that failures inside show.
class ErrorCapture
{
public:
    ErrorCapture() : m_SavedExitChain(g_ExitChain)
    {
        g_ExitChain = true;
        Reset();
    }
    ~ErrorCapture()
    {
        Reset();
        g_ExitChain = m_SavedExitChain;
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    void Reset()
    {
        g_ErrorAborting = false;
        RoomRequest = ROOM_REQUEST_NONE;
        if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
        g_pLastErrorText = nullptr;
    }
    bool Raised() const { return g_pLastErrorText != nullptr; }
    std::string Report() const
    {
        if (g_pLastErrorText == nullptr || g_pLastErrorText->m_pText == nullptr) return "";
        return g_pLastErrorText->m_pText;
    }
    bool Reported(const std::string& message) const { return Report().find(message) != std::string::npos; }

private:
    bool m_SavedExitChain;
};

namespace VMTest
{

struct GameOptions
{
    bool newForm = true;
    // Chunks that go before the bytecode chunks (scripts, objects, rooms).
    std::function<void(Pack::CContainerWriter&)> extra;
    // Raw changes to the container bytes before loading.
    std::function<void(std::vector<uint8_t>&)> patch;
    // The header switches the script object runtime on.
    bool objectModel = false;
    // Chunks that go after the bytecode chunks.
    std::function<void(Pack::CContainerWriter&)> after = nullptr;
};

// The calls that the test built-in "test_record" received, each as the text forms of its arguments.
std::vector<std::string>& Recorded();
// The script objects that "test_make" made; released together.
std::vector<ZVObjectBase*>& MadeObjects();
void ReleaseMadeObjects();

class CBytecodeGame
{
public:
    explicit CBytecodeGame(const std::vector<Pack::AssemblySource>& sources, const GameOptions& options = {});
    CBytecodeGame(std::initializer_list<Pack::AssemblySource> sources, const GameOptions& options = {})
        : CBytecodeGame(std::vector<Pack::AssemblySource>(sources), options)
    {
    }
    ~CBytecodeGame();
    CBytecodeGame(const CBytecodeGame&) = delete;
    CBytecodeGame& operator=(const CBytecodeGame&) = delete;

    bool Loaded() const { return m_headerPass && m_fullPass; }
    std::string LoadLog() const { return m_log; }
    CCode* Code(size_t entry) const { return entry < m_codes.size() ? m_codes[entry] : nullptr; }
    std::vector<uint8_t> Bytes() const { return m_bytes; }
    const Pack::Assembly& Assembly() const { return m_assembly; }

    // Runs an entry; the result is what the code left on top (undefined when nothing).
    RValue Run(size_t entry, CInstance* self = nullptr, CInstance* other = nullptr, const std::vector<RValue>& arguments = {});

private:
    bool m_loadedAny = false;
    bool m_headerPass = false;
    bool m_fullPass = false;
    std::string m_log;
    std::vector<CCode*> m_codes;
    std::vector<uint8_t> m_bytes;
    Pack::Assembly m_assembly;
};

// Assembles one entry and runs it with no instance; the result.
RValue RunOne(const std::string& text, const GameOptions& options = {});
// Runs a one-entry program whose lines are separated by "|" and describes its result.
std::string Eval(const std::string& text, const GameOptions& options = {});
// The text form of a value ("real 3", "string abc", "int32 5" ...), for tables of expected results.
std::string Describe(const RValue& value);
// The names of the built-in variables, for the assembler.
std::set<std::string> BuiltinNames();

} // namespace VMTest
