// The extension packages of a container: packages hold files, files hold the functions the game calls by
// name and the names of their start and end functions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Holds extension packages as a tree: a package owns its files, and a file owns its functions and
// constants through unique_ptr. A reader sets a count first, which creates empty elements, then
// fetches each by index and fills it through the setters. Lookup by name runs down the same tree
// from package to file to function. Texts are raw pointers to copies that each object frees in its
// destructor, so the objects must not be copied by value. The getters lend those pointers, valid
// until the next set of the same text or the object's end.
class CExtensionPackage;

class CExtensionConstant
{
public:
    virtual ~CExtensionConstant();
    void SetName(const char* name);
    void SetValue(const char* value);
    const char* GetName() const { return m_pName; }
    const char* GetValue() const { return m_pValue; }

private:
    char* m_pName = nullptr;
    char* m_pValue = nullptr;
};

class CExtensionFunction
{
public:
    // Both the size of m_ArgumentTypes and the bound that its setter and getter check.
    static constexpr int32_t MAX_ARGUMENT_TYPES = 16;

    CExtensionFunction();
    virtual ~CExtensionFunction();
    void SetName(const char* name);
    void SetExternalName(const char* name);
    const char* GetName() const { return m_pName; }
    const char* GetExternalName() const { return m_pExternalName; }
    void SetId(int32_t id) { m_Id = id; }
    int32_t GetId() const { return m_Id; }
    void SetConvention(int32_t code) { m_Convention = code; }
    int32_t GetConvention() const { return m_Convention; }
    void SetArgumentCount(int32_t count) { m_ArgumentCount = count; }
    int32_t GetArgumentCount() const { return m_ArgumentCount; }
    void SetReturnType(int32_t type) { m_ReturnType = type; }
    int32_t GetReturnType() const { return m_ReturnType; }
    // Types past the sixteenth are ignored when set and read as real.
    void SetArgumentType(int32_t i, int32_t type);
    int32_t GetArgumentType(int32_t i) const;
    void ClearScriptText();

    // A plain back pointer: the destructor does not free it.
    CExtensionPackage* m_pOwner = nullptr;

private:
    char* m_pName = nullptr;
    char* m_pExternalName = nullptr;
    int32_t m_Convention = 0;
    int32_t m_Id = 0;
    // Stays -1 until a count is set, which keeps an unset count apart from a function with no
    // arguments.
    int32_t m_ArgumentCount = -1;
    // Has no initialiser here; the constructor fills it.
    int32_t m_ArgumentTypes[MAX_ARGUMENT_TYPES];
    int32_t m_ReturnType = 2;
    char* m_pScriptText = nullptr;
};

class CExtensionFile
{
public:
    virtual ~CExtensionFile();
    void SetFileName(const char* name);
    void SetInitName(const char* name);
    void SetFinalName(const char* name);
    const char* GetFileName() const { return m_pFileName; }
    const char* GetInitName() const { return m_pInitName; }
    const char* GetFinalName() const { return m_pFinalName; }
    void SetKind(int32_t kind) { m_Kind = kind; }
    int32_t GetKind() const { return m_Kind; }

    // Setting a count destroys the elements past it and makes new ones up to it; below 0 counts as 0.
    void SetFunctionCount(int32_t count);
    int32_t GetFunctionCount() const { return static_cast<int32_t>(m_Functions.size()); }
    // Null for an index out of range. The pointer stays owned by the file.
    CExtensionFunction* GetFunction(int32_t i) const;
    void SetConstantCount(int32_t count);
    int32_t GetConstantCount() const { return static_cast<int32_t>(m_Constants.size()); }
    CExtensionConstant* GetConstant(int32_t i) const;
    CExtensionFunction* FindFunction(const char* name) const;

private:
    char* m_pFileName = nullptr;
    int32_t m_Kind = 0;
    char* m_pInitName = nullptr;
    char* m_pFinalName = nullptr;
    // Elements are held by pointer, so growing the list moves only the pointers and a function
    // fetched earlier keeps its address. Shrinking destroys those past the new count.
    std::vector<std::unique_ptr<CExtensionFunction>> m_Functions;
    std::vector<std::unique_ptr<CExtensionConstant>> m_Constants;
};

class CExtensionPackage
{
public:
    // Gives the package a temporary internal name, so GetInternalName has a text before the real
    // one is set; the other texts start null.
    CExtensionPackage();
    virtual ~CExtensionPackage();
    void SetName(const char* name);
    void SetInternalName(const char* name);
    void SetAuxiliary(const char* text);
    const char* GetName() const { return m_pName; }
    const char* GetInternalName() const { return m_pInternalName; }
    const char* GetAuxiliary() const { return m_pAuxiliary; }

    void SetFileCount(int32_t count);
    int32_t GetFileCount() const { return static_cast<int32_t>(m_Files.size()); }
    CExtensionFile* GetFile(int32_t i) const;
    // Searches all files of the package; null when none has the function.
    CExtensionFunction* FindFunction(const char* name) const;

private:
    char* m_pName = nullptr;
    char* m_pInternalName = nullptr;
    char* m_pAuxiliary = nullptr;
    std::vector<std::unique_ptr<CExtensionFile>> m_Files;
};
