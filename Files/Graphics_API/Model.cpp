// 3D models and their text file. A model is drawn by replaying its commands into a graphics recorder once per
// texture; later draws with that texture draw the recording.
#include "Files/Graphics_API/Model.h"

#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/D3D_Shapes.h"
#include "Files/Graphics_API/GraphicsRecorder.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Runtime/CStream.h"
#include "Files/Runtime/LoadSave.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Keeps the table of models, each a list of commands plus a chain of recordings made from them.
// Commands come from AddCommand or from a file through Load, and Save writes them back out. Draw
// looks for the recording of the given texture, replays the commands into a new one when there is
// none, and then draws it at the given position. Replay, Save and Load share one layout of ten
// values per command, in which ModelCommand_IsIntegerField tells the integers from the floats.
// Clear drops commands and recordings together, since a recording is only as good as the commands
// it came from.
constexpr const char* kModelFile = "Graphics_API/Model";
// Save writes this number, while Load compares with the text "100": the two have to change
// together.
constexpr int32_t kFormatVersion = 100;
constexpr int32_t kTableGrowth = 16;

// Indexed by model number. A destroyed model leaves a null slot, so the numbers of the others do
// not move.
CModel3D** g_Models = nullptr;
// Slots in use so far, the null ones among them, not the number of live models.
int32_t g_ModelCount = 0;
int32_t g_ModelCapacity = 0;

// Reals from a file become integers by truncation; what no 32-bit integer holds becomes 0.
int32_t RealToInt(double value)
{
    // The lower bound is one below the smallest integer because truncation goes towards zero:
    // -2147483648.5 still fits. NaN fails both comparisons and gives 0.
    return value > -2147483649.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : 0;
}

// Rounded as the built-ins round their integers, halves to even, so that a kind replays as the same value given
// to d3d_primitive_begin draws.
int32_t RealToNearestInt(double value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding, since 2147483647.5 rounds up to a value that no longer fits.
    const double r = std::nearbyint(value);
    return r > -2147483649.0 && r < 2147483648.0 ? static_cast<int32_t>(r) : 0;
}

// Lines of a model file: a line starts after any run of NUL, LF and CR and ends before the next of them.
class LineReader
{
public:
    // Holds a pointer into the stream's memory, so the stream has to outlive the reader.
    explicit LineReader(const CStream& stream)
        : m_pData(reinterpret_cast<const char*>(stream.GetMemory())), m_Size(stream.GetSize())
    {
    }
    bool AtEnd()
    {
        // Breaks are skipped before the test, so blank lines at the end of a file do not count as
        // another line.
        SkipBreaks();
        return m_Position >= m_Size;
    }
    // Bytes, not lines.
    int64_t Left() const { return m_Size - m_Position; }
    // Gives an empty string at the end of the data. Blank lines are never returned, and CR LF
    // counts as one break.
    std::string Next()
    {
        SkipBreaks();
        const int64_t start = m_Position;
        while (m_Position < m_Size && !IsBreak(m_pData[m_Position]))
            ++m_Position;
        return std::string(m_pData + start, static_cast<size_t>(m_Position - start));
    }

private:
    static bool IsBreak(char c) { return c == 0 || c == '\n' || c == '\r'; }
    void SkipBreaks()
    {
        while (m_Position < m_Size && IsBreak(m_pData[m_Position]))
            ++m_Position;
    }
    const char* m_pData;
    int64_t m_Size;
    int64_t m_Position = 0;
};

// True for the commands whose vertices take the draw colour.
bool TakesDrawColour(int32_t type)
{
    // The range test relies on the shape commands having consecutive numbers from MODEL_BLOCK to
    // MODEL_FLOOR.
    return type == MODEL_VERTEX || type == MODEL_VERTEX_TEXTURE || type == MODEL_VERTEX_NORMAL ||
           type == MODEL_VERTEX_NORMAL_TEXTURE || (type >= MODEL_BLOCK && type <= MODEL_FLOOR);
}

// Sends one command to the matching drawing call. The texture is the one given to Draw; a command
// holds none. Each value has to be read as the kind ModelCommand_IsIntegerField names, or a loaded
// model would draw different numbers from those saved.
void Replay(const ModelCommand& c, int64_t texture)
{
    const auto f = [&c](int32_t i) { return c.values[i].f; };
    const auto colour = [&c](int32_t i) { return static_cast<uint32_t>(c.values[i].i); };
    switch (c.type)
    {
    case MODEL_PRIMITIVE_BEGIN:
        // The primitive kind is held as a float, unlike the colour words, and is rounded only
        // here.
        D3D_PrimitiveBegin(RealToNearestInt(f(0)), texture);
        break;
    case MODEL_PRIMITIVE_END:
        D3D_PrimitiveEnd();
        break;
    case MODEL_VERTEX:
        D3D_Vertex(f(0), f(1), f(2));
        break;
    case MODEL_VERTEX_COLOUR:
        D3D_VertexColour(f(0), f(1), f(2), colour(3), f(4));
        break;
    case MODEL_VERTEX_TEXTURE:
        D3D_VertexTexture(f(0), f(1), f(2), f(3), f(4));
        break;
    case MODEL_VERTEX_TEXTURE_COLOUR:
        D3D_VertexTextureColour(f(0), f(1), f(2), f(3), f(4), colour(5), f(6));
        break;
    case MODEL_VERTEX_NORMAL:
        D3D_VertexNormal(f(0), f(1), f(2), f(3), f(4), f(5));
        break;
    case MODEL_VERTEX_NORMAL_COLOUR:
        D3D_VertexNormalColour(f(0), f(1), f(2), f(3), f(4), f(5), colour(6), f(7));
        break;
    case MODEL_VERTEX_NORMAL_TEXTURE:
        D3D_VertexNormalTexture(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7));
        break;
    case MODEL_VERTEX_NORMAL_TEXTURE_COLOUR:
        D3D_VertexNormalTextureColour(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), colour(8), f(9));
        break;
    case MODEL_BLOCK:
        D3D_DrawBlock(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7));
        break;
    case MODEL_CYLINDER:
        D3D_DrawCylinder(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7), c.values[8].i != 0, c.values[9].i);
        break;
    case MODEL_CONE:
        D3D_DrawCone(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7), c.values[8].i != 0, c.values[9].i);
        break;
    case MODEL_ELLIPSOID:
        D3D_DrawEllipsoid(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7), c.values[8].i);
        break;
    case MODEL_WALL:
        D3D_DrawWall(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7));
        break;
    case MODEL_FLOOR:
        D3D_DrawFloor(f(0), f(1), f(2), f(3), f(4), f(5), texture, f(6), f(7));
        break;
    // An unknown number, which a file can contain, draws nothing.
    default:
        break;
    }
}
} // namespace

// Has to agree with Replay on which values are read as integers: the colour words, and the last
// values of the round shapes. Save and Load both ask it, so a new command with an integer field
// needs a case here.
bool ModelCommand_IsIntegerField(int32_t type, int32_t index)
{
    switch (type)
    {
    case MODEL_VERTEX_COLOUR:
        return index == 3;
    case MODEL_VERTEX_TEXTURE_COLOUR:
        return index == 5;
    case MODEL_VERTEX_NORMAL_COLOUR:
        return index == 6;
    case MODEL_VERTEX_NORMAL_TEXTURE_COLOUR:
        return index == 8;
    case MODEL_CYLINDER:
    case MODEL_CONE:
        return index == 8 || index == 9;
    case MODEL_ELLIPSOID:
        return index == 8;
    default:
        return false;
    }
}

CModel3D::~CModel3D()
{
    Clear();
}

void CModel3D::AddCommand(int32_t type, std::initializer_list<ModelValue> values)
{
    AddCommand(type, values.begin(), int32_t(values.size()));
}

// Takes up to ten values; further ones are dropped.
void CModel3D::AddCommand(int32_t type, const ModelValue* values, int32_t count)
{
    if (m_CommandCount >= m_CommandCapacity)
    {
        // Doubles from a minimum of 32: a full table of 10 grows to 32, one of 40 to 80. Load
        // sizes its table exactly, so the first command added after it can land here.
        const int32_t capacity = 2 * (m_CommandCount > 16 ? m_CommandCount : 16);
        m_pCommands = static_cast<ModelCommand**>(MemoryManager::Realloc(
            m_pCommands, sizeof(ModelCommand*) * static_cast<size_t>(capacity), kModelFile, __LINE__, true));
        m_CommandCapacity = capacity;
    }
    auto* command = static_cast<ModelCommand*>(MemoryManager::Alloc(sizeof(ModelCommand), kModelFile, __LINE__, true));
    command->type = type;
    for (int32_t i = 0; i < count && i < 10; ++i)
        command->values[i] = values[i];
    m_pCommands[m_CommandCount++] = command;
}

// Leaves the model empty and usable again. The pointers and counts are reset, so a second call, as
// when Model_Destroy is followed by the destructor, finds no command or recording to free.
void CModel3D::Clear()
{
    for (int32_t i = 0; i < m_CommandCount; ++i)
        MemoryManager::Free(m_pCommands[i]);
    MemoryManager::Free(m_pCommands);
    m_pCommands = nullptr;
    m_CommandCount = 0;
    m_CommandCapacity = 0;
    GraphicsRecorder* r = m_pRecorderHead;
    while (r != nullptr)
    {
        // Read before the recorder that holds it is freed.
        GraphicsRecorder* next = r->next;
        GraphicsRecorder_Free(r);
        r = next;
    }
    m_pRecorderHead = m_pRecorderTail = nullptr;
    m_RecorderCount = 0;
}

bool CModel3D::Save(const char* path)
{
    if (path == nullptr || path[0] == 0) return false;
    // Lines end as text files end where the format comes from, so that files move between systems unchanged.
    std::string text = std::to_string(kFormatVersion) + "\r\n" + std::to_string(m_CommandCount) + "\r\n";
    // Room for the longest float: a space, a sign, 39 digits, the point and four decimals come to
    // 46 characters.
    char field[64];
    for (int32_t i = 0; i < m_CommandCount; ++i)
    {
        const ModelCommand& c = *m_pCommands[i];
        text += std::to_string(c.type);
        // All ten fields are written whatever the command uses, so every line has the same shape.
        for (int32_t k = 0; k < 10; ++k)
        {
            const double value = ModelCommand_IsIntegerField(c.type, k) ? static_cast<double>(c.values[k].i)
                                                                        : static_cast<double>(c.values[k].f);
            // Four decimals are kept: 0.00004 is saved as 0.0000. An integer field of -1 is
            // written as -1.0000 and Load reads it back as -1.
            std::snprintf(field, sizeof field, " %10.4f", value);
            text += field;
        }
        text += "\r\n";
    }
    return Host_WriteFileAtomic(path, text.data(), text.size());
}

bool CModel3D::Load(const char* path)
{
    // Done before the file is opened, so a failed load leaves an empty model, not the old one.
    Clear();
    int32_t size = 0;
    void* bytes = path != nullptr ? LoadSave_ReadWholeFile(path, &size) : nullptr;
    if (bytes == nullptr) return false;
    CStream stream;
    stream.m_pData = static_cast<uint8_t*>(bytes);
    stream.m_Size = size;

    LineReader lines(stream);
    // An exact text comparison: "100.0" or a leading space is refused.
    if (lines.Next() != "100") return false;
    // Text that is no number counts as 0 and gives an empty model.
    const long long announced = std::strtoll(lines.Next().c_str(), nullptr, 10);
    // Every command takes at least one byte of the file: no count can ask for more room than that.
    const int64_t count = announced < 0 ? 0 : (announced > lines.Left() ? lines.Left() : announced);
    if (count > 0)
    {
        // Sized once for the whole file. The loop below adds at most count commands, so it needs
        // no check for room.
        m_pCommands = static_cast<ModelCommand**>(
            MemoryManager::Alloc(sizeof(ModelCommand*) * static_cast<size_t>(count), kModelFile, __LINE__, true));
        m_CommandCapacity = static_cast<int32_t>(count);
    }
    // Integer fields (a colour word) are read in double precision as well, which keeps all their 32 bits where a
    // float keeps 24; the other fields are read as floats, as they are held.
    float read[10] = {};
    double whole[10] = {};
    // A file that ends before its announced count gives the commands it holds.
    for (int64_t n = 0; n < count && !lines.AtEnd(); ++n)
    {
        const std::string line = lines.Next();
        // Starts at 0 for each line and stays so when no number leads it. The two arrays are not
        // reset: a line with fewer values keeps the previous line's in the fields it lacks.
        int type = 0;
        std::sscanf(line.c_str(), "%d %f %f %f %f %f %f %f %f %f %f", &type, &read[0], &read[1], &read[2], &read[3],
                    &read[4], &read[5], &read[6], &read[7], &read[8], &read[9]);
        // Reads the same line again, passing over the type. As a float, 16777217 would become
        // 16777216.
        std::sscanf(line.c_str(), "%*d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &whole[0], &whole[1], &whole[2],
                    &whole[3], &whole[4], &whole[5], &whole[6], &whole[7], &whole[8], &whole[9]);
        auto* command =
            static_cast<ModelCommand*>(MemoryManager::Alloc(sizeof(ModelCommand), kModelFile, __LINE__, true));
        command->type = type;
        // An integer field beyond the signed range, such as 4294967295, becomes 0 through
        // RealToInt.
        for (int32_t k = 0; k < 10; ++k)
            command->values[k] = ModelCommand_IsIntegerField(type, k) ? ModelValue(RealToInt(whole[k])) : read[k];
        m_pCommands[m_CommandCount++] = command;
    }
    return true;
}

// A recording holds the commands as they stood at the first draw with its texture; later draws do
// not go through the command list again.
void CModel3D::Draw(float x, float y, float z, int64_t texture)
{
    const uint32_t drawColour = Draw_GetColourARGB();
    // The own-colour bit is masked off so that colours differing only in that bit compare as
    // equal.
    const uint32_t marker = drawColour & ~D3D_OWN_COLOUR_BIT;
    GraphicsRecorder* recorder = m_pRecorderHead;
    while (recorder != nullptr && recorder->textureValue != texture)
        recorder = recorder->next;
    if (recorder != nullptr)
    {
        // Only a changed draw colour calls for recolouring; the geometry is not replayed.
        if (recorder->colourMarker != marker) GraphicsRecorder_ApplyColour(recorder, drawColour);
    }
    else
    {
        // Joined to the chain before it is filled, so Clear will free it with the others.
        recorder = GraphicsRecorder_Create(marker, texture);
        recorder->prev = m_pRecorderTail;
        if (m_pRecorderTail != nullptr)
            m_pRecorderTail->next = recorder;
        else
            m_pRecorderHead = recorder;
        m_pRecorderTail = recorder;
        ++m_RecorderCount;

        g_pCurrentRecorder = recorder;
        // D3D_PrimitiveSetAside and D3D_PrimitiveTakeBack form a pair with the whole replay
        // between them, since the commands begin and end primitives of their own.
        D3D_PrimitiveSetAside();
        bool tookDrawColour = false;
        for (int32_t i = 0; i < m_CommandCount; ++i)
        {
            Replay(*m_pCommands[i], texture);
            tookDrawColour = tookDrawColour || TakesDrawColour(m_pCommands[i]->type);
        }
        D3D_PrimitiveTakeBack();
        // Marker 0 stands for a recording in which no command took the draw colour, in place of
        // the colour it was made under.
        if (!tookDrawColour) recorder->colourMarker = 0;
        // Reset before the recording is drawn, so that drawing does not go into the recorder.
        g_pCurrentRecorder = nullptr;
    }
    // The position is applied only here, which lets one recording serve every place the model is
    // drawn at.
    GraphicsRecorder_Draw(recorder, x, y, z);
}

// Takes the lowest free slot: with models 0, 1 and 2 and 1 destroyed, the next is 1 again. A
// number kept after its model is destroyed can therefore come to mean another model.
int32_t Model_Create()
{
    int32_t index = 0;
    while (index < g_ModelCount && g_Models[index] != nullptr)
        ++index;
    // No hole was found, so the table gains a slot, and sixteen more places when it is full.
    if (index == g_ModelCount)
    {
        if (g_ModelCount == g_ModelCapacity)
        {
            g_ModelCapacity += kTableGrowth;
            g_Models = static_cast<CModel3D**>(MemoryManager::Realloc(
                g_Models, sizeof(CModel3D*) * static_cast<size_t>(g_ModelCapacity), kModelFile, __LINE__, true));
        }
        ++g_ModelCount;
    }
    g_Models[index] = new CModel3D();
    return index;
}

// A number without a model is ignored.
void Model_Destroy(int32_t index)
{
    CModel3D* model = Model_Get(index);
    if (model == nullptr) return;
    model->Clear();
    delete model;
    // Frees the number for Model_Create. The count stays, which also keeps the loop in
    // Model_DestroyAll valid.
    g_Models[index] = nullptr;
}

void Model_DestroyAll()
{
    for (int32_t i = 0; i < g_ModelCount; ++i)
        Model_Destroy(i);
    MemoryManager::Free(g_Models);
    // With the table back to empty, Model_Create starts again from number 0.
    g_Models = nullptr;
    g_ModelCount = 0;
    g_ModelCapacity = 0;
}

// Null for a number outside the table as well as for a destroyed model, so callers have one test
// to make.
CModel3D* Model_Get(int32_t index)
{
    return index >= 0 && index < g_ModelCount ? g_Models[index] : nullptr;
}
