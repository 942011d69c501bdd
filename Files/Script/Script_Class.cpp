// A script: loading its SCPT record, binding it to its compiled function or bytecode, and its text.
#include "Files/Script/Script_Class.h"

#include "Files/Base/Container.h"
#include "Files/Base/RValue.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Platform/MemoryManager.h"

#include <cstring>

CScript::CScript(const char* name)
    : m_pStream(nullptr), m_pEntry(nullptr), m_pText(nullptr), m_pName(name), m_HasText(false)
{
}

CScript::~CScript()
{
    if (m_HasText) MemoryManager::Free(m_pText);
}

bool CScript::LoadFromChunk(const uint8_t* record, const uint8_t* container, ContainerAllowance* allowance)
{
    uint32_t words[2];
    std::memcpy(words, record, sizeof(words));
    const char* name = Container_Text(words[0]);
    // The table copies the name for each entry that names the record.
    if (name == nullptr || !allowance->Charge(sizeof(words) + std::strlen(name) + 1, "the script records"))
        return false;
    m_pName = name;
    m_pCode.reset();
    if (m_HasText) MemoryManager::Free(m_pText);
    m_HasText = false;

    if (Code_IsCompiledGame() || Code_HasBytecode())
    {
        m_CodeIndex = int32_t(words[1]);
        return true;
    }
    // Offset 0 stands for no source at all.
    const char* text = words[1] == 0 ? "" : Container_Text(words[1]);
    if (text == nullptr || !allowance->Charge(std::strlen(text) + 1, "the scripts' source texts")) return false;
    m_pText = ZVStrDup(text);
    m_HasText = true;
    return true;
}

bool CScript::Prepare()
{
    if (Code_IsCompiledGame())
    {
        // A code index outside the code table binds nothing and fails like an unbound script.
        if (m_HasText || m_CodeIndex < 0 || m_CodeIndex >= g_pCompiledGameLink->codeCount) return false;
        m_pEntry = &g_pCompiledGameLink->pCodeTable[m_CodeIndex];
        return true;
    }
    if (Code_HasBytecode() && !m_HasText)
    {
        m_pCode.reset();
        m_pCode = std::make_unique<CCode>(m_CodeIndex, 0);
        return true;
    }
    return false;
}

const char* CScript::GetText()
{
    if (m_HasText) return m_pText;
    return static_cast<const char*>(MemoryManager::Alloc(1, __FILE__, __LINE__, true));
}
