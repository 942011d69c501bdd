// 3D models: recorded lists of legacy 3D drawing commands, kept in a table whose index is the game's handle,
// saved to and loaded from a small text file, and drawn through one graphics recorder per texture.
#pragma once

#include <cstdint>
#include <initializer_list>

struct GraphicsRecorder;

enum ModelCommandType : int32_t
{
    MODEL_PRIMITIVE_BEGIN = 0,
    MODEL_PRIMITIVE_END = 1,
    MODEL_VERTEX = 2,
    MODEL_VERTEX_COLOUR = 3,
    MODEL_VERTEX_TEXTURE = 4,
    MODEL_VERTEX_TEXTURE_COLOUR = 5,
    MODEL_VERTEX_NORMAL = 6,
    MODEL_VERTEX_NORMAL_COLOUR = 7,
    MODEL_VERTEX_NORMAL_TEXTURE = 8,
    MODEL_VERTEX_NORMAL_TEXTURE_COLOUR = 9,
    MODEL_BLOCK = 10,
    MODEL_CYLINDER = 11,
    MODEL_CONE = 12,
    MODEL_ELLIPSOID = 13,
    MODEL_WALL = 14,
    MODEL_FLOOR = 15,
};

// A 32-bit command field: a float, or an integer for the colour of the coloured vertices and the closed flag
// and steps of the round shapes.
union ModelValue
{
    float f;
    int32_t i;
    constexpr ModelValue() : i(0) {}
    constexpr ModelValue(float value) : f(value) {}
    constexpr ModelValue(int32_t value) : i(value) {}
};

struct ModelCommand
{
    int32_t type;
    ModelValue values[10];
};
static_assert(sizeof(ModelCommand) == 44);

// True when field index (0 to 9) of a command of that type holds an integer.
bool ModelCommand_IsIntegerField(int32_t type, int32_t index);

class CModel3D
{
public:
    CModel3D() = default;
    ~CModel3D();
    CModel3D(const CModel3D&) = delete;
    CModel3D& operator=(const CModel3D&) = delete;

    // Values 1 to 10 in order; fields not given are 0.
    void AddCommand(int32_t type, std::initializer_list<ModelValue> values);
    void AddCommand(int32_t type, const ModelValue* values, int32_t count);
    void Clear();
    // path: a full path, already mapped into the save area. False when the file cannot be written.
    bool Save(const char* path);
    // path: a full path. False for an unreadable file or one that is not a model; the model is then empty.
    bool Load(const char* path);
    // texture: -1, a texture slot index or a texture-page handle.
    void Draw(float x, float y, float z, int64_t texture);

    int32_t m_CommandCount = 0;
    int32_t m_CommandCapacity = 0;
    ModelCommand** m_pCommands = nullptr;
    GraphicsRecorder* m_pRecorderHead = nullptr;
    GraphicsRecorder* m_pRecorderTail = nullptr;
    int32_t m_RecorderCount = 0;
};

int32_t Model_Create();
void Model_Destroy(int32_t index);
// Every model and the table with them, their device buffers while the device is there (a pass's shut-down).
void Model_DestroyAll();
// The model at a handle, or null when the handle names none.
CModel3D* Model_Get(int32_t index);
