// The extension package classes; texts are copies in engine memory.
#include "Files/Extension/Extension_Class.h"

#include "Files/Base/RValue.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Replaces a text with its own copy in engine memory; null leaves the field null. The old copy is
// freed before the new one is made, so text must not point into the field's current string.
void SetText(char*& field, const char* text)
{
    if (field != nullptr) MemoryManager::Free(field);
    field = text != nullptr ? ZVStrDup(text) : nullptr;
}

// Nulls the pointer after freeing it, so a second call finds nothing to free.
void FreeText(char*& field)
{
    if (field != nullptr) MemoryManager::Free(field);
    field = nullptr;
}

// Keeps the elements below the new count and builds the added ones at once: going from 2 to 5
// makes elements 2, 3 and 4. No slot is left null, which is why the FindFunction loops use their
// elements unchecked.
template <typename T> void Resize(std::vector<std::unique_ptr<T>>& items, int32_t count)
{
    // A negative count would turn into a huge size_t in the resize below.
    if (count < 0) count = 0;
    const size_t old = items.size();
    items.resize(size_t(count));
    for (size_t i = old; i < items.size(); ++i)
        items[i] = std::make_unique<T>();
}

// The shared range check of the getters: a negative index or one past the end gives null.
template <typename T> T* At(const std::vector<std::unique_ptr<T>>& items, int32_t i)
{
    return i >= 0 && size_t(i) < items.size() ? items[size_t(i)].get() : nullptr;
}
} // namespace

CExtensionConstant::~CExtensionConstant()
{
    FreeText(m_pName);
    FreeText(m_pValue);
}
void CExtensionConstant::SetName(const char* name) { SetText(m_pName, name); }
void CExtensionConstant::SetValue(const char* value) { SetText(m_pValue, value); }

// The other members have initialisers in the class; the array is filled here with 2, the same type
// GetArgumentType answers for an index out of range.
CExtensionFunction::CExtensionFunction()
{
    for (int32_t& t : m_ArgumentTypes)
        t = 2;
}
CExtensionFunction::~CExtensionFunction()
{
    FreeText(m_pName);
    FreeText(m_pExternalName);
    FreeText(m_pScriptText);
}
void CExtensionFunction::SetName(const char* name) { SetText(m_pName, name); }
void CExtensionFunction::SetExternalName(const char* name) { SetText(m_pExternalName, name); }
void CExtensionFunction::ClearScriptText() { FreeText(m_pScriptText); }
void CExtensionFunction::SetArgumentType(int32_t i, int32_t type)
{
    if (i >= 0 && i < MAX_ARGUMENT_TYPES) m_ArgumentTypes[i] = type;
}
int32_t CExtensionFunction::GetArgumentType(int32_t i) const
{
    return i >= 0 && i < MAX_ARGUMENT_TYPES ? m_ArgumentTypes[i] : 2;
}

// Only the texts are freed by hand; the functions and constants go with their vectors of
// unique_ptr.
CExtensionFile::~CExtensionFile()
{
    FreeText(m_pFileName);
    FreeText(m_pInitName);
    FreeText(m_pFinalName);
}
void CExtensionFile::SetFileName(const char* name) { SetText(m_pFileName, name); }
void CExtensionFile::SetInitName(const char* name) { SetText(m_pInitName, name); }
void CExtensionFile::SetFinalName(const char* name) { SetText(m_pFinalName, name); }
void CExtensionFile::SetFunctionCount(int32_t count) { Resize(m_Functions, count); }
CExtensionFunction* CExtensionFile::GetFunction(int32_t i) const { return At(m_Functions, i); }
void CExtensionFile::SetConstantCount(int32_t count) { Resize(m_Constants, count); }
CExtensionConstant* CExtensionFile::GetConstant(int32_t i) const { return At(m_Constants, i); }
// Linear search with exact, case-sensitive comparison. The first of several equal names wins, and
// a null name on either side matches nothing.
CExtensionFunction* CExtensionFile::FindFunction(const char* name) const
{
    for (const auto& f : m_Functions)
        if (f->GetName() != nullptr && name != nullptr && std::strcmp(f->GetName(), name) == 0) return f.get();
    return nullptr;
}

CExtensionPackage::CExtensionPackage()
{
    // A placeholder until the reader sets the real one. Its number comes from the engine's generator, as the
    // game's own random numbers do: a game that never seeds it sees the numbers after one draw per package.
    char name[16];
    std::snprintf(name, sizeof name, "temp%d", Random_Int(999));
    SetInternalName(name);
}
CExtensionPackage::~CExtensionPackage()
{
    FreeText(m_pName);
    FreeText(m_pInternalName);
    FreeText(m_pAuxiliary);
}
void CExtensionPackage::SetName(const char* name) { SetText(m_pName, name); }
void CExtensionPackage::SetInternalName(const char* name) { SetText(m_pInternalName, name); }
void CExtensionPackage::SetAuxiliary(const char* text) { SetText(m_pAuxiliary, text); }
void CExtensionPackage::SetFileCount(int32_t count) { Resize(m_Files, count); }
CExtensionFile* CExtensionPackage::GetFile(int32_t i) const { return At(m_Files, i); }
// Asks the files in their order, so a name present in two files resolves to the earlier one.
CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const
{
    for (const auto& f : m_Files)
        if (CExtensionFunction* found = f->FindFunction(name)) return found;
    return nullptr;
}
