// Encoding of the translated shader code handed from the D3DX layer to the device.
#include "Host/D3D9/GLShaderCode.h"

#include <cstring>

namespace
{
// Turns a GLShaderCode into one run of words and back. Encode writes a magic word, the total
// length, the stage, the GLSL text, then the counted constants and the counted inputs. Decode
// reads the same fields in the same order, so a change on one side needs the same change on the
// other. Reader carries the position up to the stated length, and Decode fills a local object that
// reaches the caller only after the last read succeeded.
constexpr DWORD kMagic = 0x43534C47u; // "GLSC"
constexpr DWORD kMaxWords = 1u << 24;

// The length in bytes goes first, then the bytes, padded with zeros to whole words: 5 bytes take
// one length word and (5 + 3) / 4 = 2 words of text.
void PutText(std::vector<DWORD>& out, const std::string& text)
{
    out.push_back(static_cast<DWORD>(text.size()));
    size_t first = out.size();
    out.resize(first + (text.size() + 3) / 4, 0);
    if (!text.empty()) std::memcpy(out.data() + first, text.data(), text.size());
}

class Reader
{
public:
    Reader(const DWORD* words, DWORD count) : m_pWords(words), m_Count(count) {}
    bool Word(uint32_t* value)
    {
        if (m_Position >= m_Count) return false;
        *value = m_pWords[m_Position++];
        return true;
    }
    bool Text(std::string* text)
    {
        uint32_t bytes = 0;
        if (!Word(&bytes)) return false;
        DWORD words = (bytes + 3) / 4;
        if (words > m_Count - m_Position) return false;
        text->assign(reinterpret_cast<const char*>(m_pWords + m_Position), bytes);
        m_Position += words;
        return true;
    }

private:
    const DWORD* m_pWords;
    DWORD m_Count;
    // Starts behind the magic word and the length, which Decode checks itself.
    DWORD m_Position = 2;
};
} // namespace

std::vector<DWORD> GLShaderCode_Encode(const GLShaderCode& code)
{
    std::vector<DWORD> out = {kMagic, 0, code.stage};
    PutText(out, code.glsl);
    out.push_back(static_cast<DWORD>(code.constants.size()));
    for (const GLShaderConstant& c : code.constants)
    {
        PutText(out, c.uniform);
        for (DWORD v : {c.set, c.registerIndex, c.registerCount, c.valueType, c.components, c.matrixColumns, c.elements,
                        c.registersPerElement, c.columnRegisters})
            out.push_back(v);
    }
    out.push_back(static_cast<DWORD>(code.inputs.size()));
    for (const GLShaderInput& i : code.inputs)
    {
        PutText(out, i.name);
        out.push_back(i.usage);
        out.push_back(i.usageIndex);
    }
    // The length is known only now and replaces the 0 that held its place.
    out[1] = static_cast<DWORD>(out.size());
    return out;
}

bool GLShaderCode_Decode(const DWORD* words, GLShaderCode* code)
{
    // The least length of 3 covers the magic word, the length and the stage.
    if (!words || !code || words[0] != kMagic || words[1] < 3 || words[1] > kMaxWords) return false;
    Reader r(words, words[1]);
    GLShaderCode c;
    uint32_t count = 0;
    if (!r.Word(&c.stage) || c.stage > GLSHADER_PIXEL || !r.Text(&c.glsl) || !r.Word(&count)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        GLShaderConstant k;
        if (!r.Text(&k.uniform)) return false;
        for (uint32_t* v : {&k.set, &k.registerIndex, &k.registerCount, &k.valueType, &k.components, &k.matrixColumns,
                            &k.elements, &k.registersPerElement, &k.columnRegisters})
            if (!r.Word(v)) return false;
        c.constants.push_back(std::move(k));
    }
    if (!r.Word(&count)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        GLShaderInput in;
        if (!r.Text(&in.name) || !r.Word(&in.usage) || !r.Word(&in.usageIndex)) return false;
        c.inputs.push_back(std::move(in));
    }
    *code = std::move(c);
    return true;
}
