// One script of the game: its name and the compiled function or bytecode code object it runs.
#pragma once

#include <cstdint>
#include <memory>

class CCode;
class ContainerAllowance;
struct CodeTableEntry;

class CScript
{
public:
    explicit CScript(const char* name);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // record: {container offset of the name, code index or, in the old text form, offset of the source}. The
    // record and what is copied of it are charged to the allowance; false when it runs out.
    bool LoadFromChunk(const uint8_t* record, const uint8_t* container, ContainerAllowance* allowance);
    bool Prepare();
    CCode* GetCode() const { return m_pCode.get(); }
    const char* GetText();

    void* m_pStream;                // always null here
    std::unique_ptr<CCode> m_pCode; // a bytecode script's code object
    CodeTableEntry* m_pEntry;       // a compiled script's function, once prepared
    union
    {
        int32_t m_CodeIndex;
        char* m_pText; // the old text form's source, engine memory
    };
    const char* m_pName; // inside the container
    bool m_HasText;
};
