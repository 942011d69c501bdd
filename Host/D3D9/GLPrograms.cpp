// The fixed-function stages as GLSL programs: the states that change what is computed (texture stage 0,
// alpha test, fog, lighting, shading) form a key, and each distinct key is compiled once. Everything else
// (matrices, colours, reference values, lights) is a uniform, so a game uses a handful of programs.
#include "Host/D3D9/GLDevice.h"
#include "Host/System/HostError.h"

#include <string>

namespace
{
// Masks the value to its width before shifting, so an oversized state can't spill into
// neighbouring fields. Bits(5, 2, 4) gives 20, and Field(20, 2, 4) gives 5 back. The width must
// stay below 64, or the shift that makes the mask is undefined.
constexpr uint64_t Bits(uint64_t value, int shift, int width)
{
    return (value & ((1ull << width) - 1)) << shift;
}
uint32_t Field(uint64_t key, int shift, int width)
{
    return static_cast<uint32_t>((key >> shift) & ((1ull << width) - 1));
}

// Each value is the lowest bit of a field; the width is passed separately at each use. A field
// ends where the next begins: K_COLORARG1 covers bits 6 to 11 because an argument takes six bits,
// four for the selector and two for the modifiers. GLProgram_Key and the two source builders must
// agree on both numbers. Bits 52 to 63 are free.
enum KeyField
{
    K_PRETRANSFORMED = 0,
    K_LIGHTING = 1,
    K_COLOROP = 2,
    K_COLORARG1 = 6,
    K_COLORARG2 = 12,
    K_ALPHAOP = 18,
    K_ALPHAARG1 = 22,
    K_ALPHAARG2 = 28,
    K_ALPHAFUNC = 34,
    K_FOGFORMULA = 37,
    K_FOGSOURCE = 39,
    K_FLAT = 41,
    K_SPECULAR = 42,
    K_DIFFUSESOURCE = 43,
    K_AMBIENTSOURCE = 45,
    K_SPECULARSOURCE = 47,
    K_EMISSIVESOURCE = 49,
    K_COLORVERTEX = 51,
};

// Turns a texture argument into a GLSL vec4 expression. The result is always a name, a constructor
// call or a parenthesised term, so Operation can paste it beside any operator without adding
// parentheses.
std::string Argument(uint32_t arg)
{
    std::string value;
    switch (arg & D3DTA_SELECTMASK)
    {
    case D3DTA_TEXTURE:
        value = "texel";
        break;
    case D3DTA_TFACTOR:
        value = "u_textureFactor";
        break;
    case D3DTA_SPECULAR:
        value = "v_specular";
        break;
    case D3DTA_TEMP:
    case D3DTA_CONSTANT:
        value = "vec4(0.0)";
        break;
    default: // diffuse, and the current colour, which at stage 0 is the diffuse colour
        value = "v_diffuse";
        break;
    }
    // Replication comes before complement, so an argument with both flags gives one minus the
    // alpha. For the texture that reads (vec4(1.0) - vec4((texel).a)).
    if (arg & D3DTA_ALPHAREPLICATE) value = "vec4((" + value + ").a)";
    if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
    return value;
}

// Builds the expression for one operation on all four channels; the caller then keeps either rgb
// or a. Results that can leave the range 0 to 1 are clamped.
std::string Operation(uint32_t op, const std::string& a1, const std::string& a2, const char* current)
{
    switch (op)
    {
    case D3DTOP_DISABLE:
        // Reached only for the alpha operation, since FragmentSource handles a disabled colour
        // operation itself.
        return current;
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE2X:
        return "clamp(" + a1 + " * " + a2 + " * 2.0, 0.0, 1.0)";
    case D3DTOP_MODULATE4X:
        return "clamp(" + a1 + " * " + a2 + " * 4.0, 0.0, 1.0)";
    case D3DTOP_ADD:
        return "clamp(" + a1 + " + " + a2 + ", 0.0, 1.0)";
    case D3DTOP_ADDSIGNED:
        return "clamp(" + a1 + " + " + a2 + " - 0.5, 0.0, 1.0)";
    case D3DTOP_ADDSIGNED2X:
        return "clamp((" + a1 + " + " + a2 + " - 0.5) * 2.0, 0.0, 1.0)";
    case D3DTOP_SUBTRACT:
        return "clamp(" + a1 + " - " + a2 + ", 0.0, 1.0)";
    case D3DTOP_ADDSMOOTH:
        return "clamp(" + a1 + " + " + a2 + " - " + a1 + " * " + a2 + ", 0.0, 1.0)";
    // GLSL's mix returns its first operand at factor 0, hence the swapped order: with an alpha of
    // 0.25 the result is a quarter of the first argument and three quarters of the second.
    case D3DTOP_BLENDDIFFUSEALPHA:
        return "mix(" + a2 + ", " + a1 + ", v_diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + a2 + ", " + a1 + ", texel.a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + a2 + ", " + a1 + ", u_textureFactor.a)";
    default:
        // Plain modulate lands here along with operations that have no case of their own. It needs
        // no clamp, as a product of factors between 0 and 1 stays in that range.
        return a1 + " * " + a2;
    }
}

// The text relies on FragmentSource declaring a and ref just before it. Both are on the 0 to 255
// scale, with a already rounded, which is what makes the equality tests meaningful.
const char* Compare(uint32_t func)
{
    switch (func)
    {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return "a < ref";
    case D3DCMP_EQUAL:
        return "a == ref";
    case D3DCMP_LESSEQUAL:
        return "a <= ref";
    case D3DCMP_GREATER:
        return "a > ref";
    case D3DCMP_NOTEQUAL:
        return "a != ref";
    case D3DCMP_GREATEREQUAL:
        return "a >= ref";
    default:
        return "true";
    }
}

// The second parameter is the index into u_material as text: 0 diffuse, 1 ambient, 2 specular, 3
// emissive. Whoever uploads the uniform must keep that order.
std::string MaterialSource(uint32_t source, const char* material)
{
    if (source == D3DMCS_COLOR1) return "a_diffuse";
    if (source == D3DMCS_COLOR2) return "a_specular";
    return std::string("u_material[") + material + "]";
}

// Writes the vertex shader for a key. The attribute locations are fixed in the text, so vertex
// array setup must use the same numbers. Position handling leaves p and eyeZ for the fog code at
// the end, and eye exists only on the untransformed path, so later code may read it only there.
std::string VertexSource(uint64_t key)
{
    bool flat = Field(key, K_FLAT, 1) != 0;
    std::string s = "#version 330 core\n";
    s += "layout(location = 0) in vec4 a_position;\n"
         "layout(location = 1) in vec4 a_diffuse;\n"
         "layout(location = 2) in vec2 a_texcoord;\n"
         "layout(location = 3) in vec3 a_normal;\n"
         "layout(location = 4) in vec4 a_specular;\n"
         "uniform mat4 u_worldViewProj;\nuniform mat4 u_worldView;\nuniform mat4 u_view;\n"
         "uniform vec2 u_pixelOffset;\nuniform vec4 u_viewport;\nuniform vec4 u_fogParams;\n"
         "uniform vec4 u_ambient;\nuniform vec4 u_material[4];\nuniform int u_lightCount;\n"
         "uniform vec4 u_lights[40];\n";
    // The flat qualifier must match the fragment shader's inputs or the program won't link; both
    // builders read it from the same key bit.
    s += std::string(flat ? "flat " : "") + "out vec4 v_diffuse;\n";
    s += std::string(flat ? "flat " : "") + "out vec4 v_specular;\n";
    s += "out vec2 v_texcoord;\nout float v_fog;\n";
    s += "void main()\n{\n";
    // Pretransformed vertices carry the reciprocal of w. With 0.25, w becomes 4 and the position
    // is multiplied by it, so the divide by w restores the same screen point while interpolation
    // stays perspective-correct. For x, pixel 0 of a 640-wide viewport maps to 0.5 / 640 * 2 - 1,
    // the centre of the first column. A stored zero is replaced by w = 1 to avoid a division by
    // zero.
    if (Field(key, K_PRETRANSFORMED, 1))
    {
        // Screen positions with Direct3D 9 pixel centres (integers), relative to the viewport.
        s += "    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;\n"
             "    vec4 p = vec4((a_position.x + 0.5 - u_viewport.x) / u_viewport.z * 2.0 - 1.0,\n"
             "                  (a_position.y + 0.5 - u_viewport.y) / u_viewport.w * 2.0 - 1.0,\n"
             "                  a_position.z * 2.0 - 1.0, 1.0);\n"
             "    gl_Position = p * w;\n"
             "    float eyeZ = w;\n";
    }
    else
    {
        // Direct3D 9 samples pixels at their integer corners: move half a pixel, then flip y for the
        // top-down framebuffers and take depth from [0, 1] to [-1, 1].
        s += "    vec4 p = u_worldViewProj * vec4(a_position.xyz, 1.0);\n"
             "    p.x += u_pixelOffset.x * p.w;\n"
             "    p.y -= u_pixelOffset.y * p.w;\n"
             "    gl_Position = vec4(p.x, -p.y, p.z * 2.0 - p.w, p.w);\n"
             "    vec4 eye = u_worldView * vec4(a_position.xyz, 1.0);\n"
             "    float eyeZ = eye.z;\n";
    }
    // The key never sets this bit for pretransformed vertices, which is why the lighting code may
    // use eye.
    if (Field(key, K_LIGHTING, 1))
    {
        bool colourVertex = Field(key, K_COLORVERTEX, 1) != 0;
        // Vertex colours replace material colours only when the colour-vertex state is on;
        // otherwise all four come from the uniform.
        std::string diffuse = colourVertex ? MaterialSource(Field(key, K_DIFFUSESOURCE, 2), "0") : "u_material[0]";
        std::string ambient = colourVertex ? MaterialSource(Field(key, K_AMBIENTSOURCE, 2), "1") : "u_material[1]";
        std::string specular = colourVertex ? MaterialSource(Field(key, K_SPECULARSOURCE, 2), "2") : "u_material[2]";
        std::string emissive = colourVertex ? MaterialSource(Field(key, K_EMISSIVESOURCE, 2), "3") : "u_material[3]";
        s += "    vec4 md = " + diffuse + ";\n    vec4 ma = " + ambient + ";\n";
        s += "    vec4 me = " + emissive + ";\n    vec4 ms = " + specular + ";\n";
        // Lighting is done in eye space, so light positions and directions must be supplied there.
        // Each light takes five vec4s: diffuse, ambient, position with type in w, direction with
        // range in w, and attenuation. The array of 40 therefore holds 8 lights, and u_lightCount
        // must not exceed that. A type of 3 is directional and skips range and attenuation. With
        // attenuation (1, 0.5, 0) at distance 2, the divisor is 2 and the light is halved. A zero
        // normal is left alone, as normalising it is undefined.
        s += "    vec3 n = a_normal;\n"
             "    if (dot(n, n) > 0.0) n = normalize(mat3(u_worldView) * n);\n"
             "    vec3 lit = me.rgb + u_ambient.rgb * ma.rgb;\n"
             "    for (int i = 0; i < u_lightCount; ++i)\n"
             "    {\n"
             "        vec4 ld = u_lights[i * 5 + 0];\n"
             "        vec4 la = u_lights[i * 5 + 1];\n"
             "        vec4 lp = u_lights[i * 5 + 2];\n"
             "        vec4 lr = u_lights[i * 5 + 3];\n"
             "        vec4 lt = u_lights[i * 5 + 4];\n"
             "        vec3 l;\n"
             "        float att = 1.0;\n"
             "        if (lp.w == 3.0) l = -lr.xyz;\n"
             "        else\n"
             "        {\n"
             "            vec3 d = lp.xyz - eye.xyz;\n"
             "            float dist = length(d);\n"
             "            if (dist > lr.w) continue;\n"
             "            l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n"
             "            float q = lt.x + lt.y * dist + lt.z * dist * dist;\n"
             "            att = q > 0.0 ? 1.0 / q : 1.0;\n"
             "        }\n"
             "        lit += att * (la.rgb * ma.rgb + max(dot(n, l), 0.0) * ld.rgb * md.rgb);\n"
             "    }\n"
             "    v_diffuse = vec4(clamp(lit, 0.0, 1.0), md.a);\n"
             "    v_specular = vec4(0.0, 0.0, 0.0, ms.a);\n";
    }
    else
        s += "    v_diffuse = a_diffuse;\n    v_specular = a_specular;\n";
    s += "    v_texcoord = a_texcoord;\n";
    // Source 2 is table fog, 1 is range fog and 0 is eye depth. Range needs eye, so pretransformed
    // vertices fall through to eyeZ, which is their w.
    uint32_t fogSource = Field(key, K_FOGSOURCE, 2);
    // Without fog the output is still written, because the fragment shader declares the input for
    // every key.
    if (Field(key, K_FOGFORMULA, 2) == 0)
        s += "    v_fog = 0.0;\n";
    else if (fogSource == 2)
        s += "    v_fog = u_fogParams.w != 0.0 ? p.z / p.w : p.w;\n";
    else if (fogSource == 1 && !Field(key, K_PRETRANSFORMED, 1))
        s += "    v_fog = length(eye.xyz);\n";
    else
        s += "    v_fog = abs(eyeZ);\n";
    s += "}\n";
    return s;
}

// Writes the fragment shader in the fixed order of texture stage, specular, alpha test, fog. Each
// step rewrites c, so moving one changes the picture.
std::string FragmentSource(uint64_t key)
{
    bool flat = Field(key, K_FLAT, 1) != 0;
    std::string s = "#version 330 core\n";
    s += std::string(flat ? "flat " : "") + "in vec4 v_diffuse;\n";
    s += std::string(flat ? "flat " : "") + "in vec4 v_specular;\n";
    s += "in vec2 v_texcoord;\nin float v_fog;\n"
         "uniform sampler2D u_sampler;\nuniform vec4 u_textureFactor;\nuniform float u_alphaRef;\n"
         "uniform vec4 u_fogColour;\nuniform vec4 u_fogParams;\n"
         "layout(location = 0) out vec4 o_colour;\n"
         "void main()\n{\n"
         "    vec4 texel = texture(u_sampler, v_texcoord);\n";
    std::string c1 = Argument(Field(key, K_COLORARG1, 6)), c2 = Argument(Field(key, K_COLORARG2, 6));
    std::string a1 = Argument(Field(key, K_ALPHAARG1, 6)), a2 = Argument(Field(key, K_ALPHAARG2, 6));
    uint32_t colourOp = Field(key, K_COLOROP, 4);
    uint32_t alphaOp = Field(key, K_ALPHAOP, 4);
    // A disabled colour operation turns off the whole stage, alpha included, whatever the alpha
    // operation says.
    if (colourOp == D3DTOP_DISABLE)
        s += "    vec4 c = v_diffuse;\n";
    else
    {
        s += "    vec3 rgb = (" + Operation(colourOp, c1, c2, "v_diffuse") + ").rgb;\n";
        s += "    float alpha = (" + Operation(alphaOp, a1, a2, "v_diffuse") + ").a;\n";
        s += "    vec4 c = vec4(rgb, alpha);\n";
    }
    // Only rgb is changed, so the alpha test still sees the stage's alpha. Adding before the fog
    // lets fog cover highlights too.
    if (Field(key, K_SPECULAR, 1)) s += "    c.rgb = clamp(c.rgb + v_specular.rgb, 0.0, 1.0);\n";
    if (uint32_t func = Field(key, K_ALPHAFUNC, 3))
    {
        // Alpha is rounded to a whole number, 0.5 becoming 128, so u_alphaRef must be set on the 0
        // to 255 scale and not as a fraction.
        s += "    float a = floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);\n    float ref = u_alphaRef;\n";
        s += std::string("    if (!(") + Compare(func) + ")) discard;\n";
    }
    // Every nonzero value of the two-bit field has a case declaring f, which the mix below depends
    // on. In u_fogParams, x is start, y is end and z is density.
    switch (Field(key, K_FOGFORMULA, 2))
    {
    case D3DFOG_EXP:
        s += "    float f = exp(-u_fogParams.z * v_fog);\n";
        break;
    case D3DFOG_EXP2:
        s += "    float f = exp(-(u_fogParams.z * v_fog) * (u_fogParams.z * v_fog));\n";
        break;
    case D3DFOG_LINEAR:
        // With start 10, end 110 and a distance of 35, f is 75 / 100, so three quarters of the
        // surface colour remains. Equal start and end would divide by zero and give no fog
        // instead.
        s += "    float f = u_fogParams.y != u_fogParams.x ?\n"
             "        (u_fogParams.y - v_fog) / (u_fogParams.y - u_fogParams.x) : 1.0;\n";
        break;
    default:
        break;
    }
    // A factor of 1 means no fog. The clamp handles distances before the start or past the end,
    // and alpha is left unfogged.
    if (Field(key, K_FOGFORMULA, 2)) s += "    c.rgb = mix(u_fogColour.rgb, c.rgb, clamp(f, 0.0, 1.0));\n";
    s += "    o_colour = c;\n}\n";
    return s;
}

// Returns a shader the caller must delete, or 0 after recording the compiler's log. The log has to
// be read before the shader is deleted.
GLuint Compile(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        Host_SetError("fixed-function %s program failed to compile:\n%s",
                      kind == GL_VERTEX_SHADER ? "vertex" : "fragment", GLHost_ShaderLog(shader).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

// Packs the states that alter shader text into one integer. Both arrays are indexed directly by
// the Direct3D state numbers, so they must be long enough for every state read here. A state that
// changes the generated source must be added to the key, or two different settings would share one
// program.
uint64_t GLProgram_Key(const DWORD* rs, const DWORD* stage0, bool pretransformed)
{
    uint64_t key = Bits(pretransformed, K_PRETRANSFORMED, 1);
    // Pretransformed vertices are never lit, so the lighting state is dropped for them and doesn't
    // split their keys.
    bool lighting = rs[D3DRS_LIGHTING] && !pretransformed;
    key |= Bits(lighting, K_LIGHTING, 1);
    key |= Bits(stage0[D3DTSS_COLOROP], K_COLOROP, 4) | Bits(stage0[D3DTSS_COLORARG1], K_COLORARG1, 6) |
           Bits(stage0[D3DTSS_COLORARG2], K_COLORARG2, 6) | Bits(stage0[D3DTSS_ALPHAOP], K_ALPHAOP, 4) |
           Bits(stage0[D3DTSS_ALPHAARG1], K_ALPHAARG1, 6) | Bits(stage0[D3DTSS_ALPHAARG2], K_ALPHAARG2, 6);
    if (rs[D3DRS_ALPHATESTENABLE])
    {
        DWORD func = rs[D3DRS_ALPHAFUNC];
        // ALWAYS (8) does not fit the field and tests nothing; it shares the key of a disabled test.
        if (func >= D3DCMP_NEVER && func < D3DCMP_ALWAYS) key |= Bits(func, K_ALPHAFUNC, 3);
    }
    if (rs[D3DRS_FOGENABLE])
    {
        // Table fog wins when both modes are set. The range flag is recorded only for vertex fog,
        // and with fog disabled both fields stay 0.
        if (rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE)
            key |= Bits(rs[D3DRS_FOGTABLEMODE], K_FOGFORMULA, 2) | Bits(2, K_FOGSOURCE, 2);
        else if (rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE)
            key |=
                Bits(rs[D3DRS_FOGVERTEXMODE], K_FOGFORMULA, 2) | Bits(rs[D3DRS_RANGEFOGENABLE] ? 1 : 0, K_FOGSOURCE, 2);
    }
    key |= Bits(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT, K_FLAT, 1);
    key |= Bits(rs[D3DRS_SPECULARENABLE] != 0, K_SPECULAR, 1);
    // Material sources affect only lit shaders; leaving them out otherwise lets unlit draws share
    // a program whatever those states hold.
    if (lighting)
        key |= Bits(rs[D3DRS_DIFFUSEMATERIALSOURCE], K_DIFFUSESOURCE, 2) |
               Bits(rs[D3DRS_AMBIENTMATERIALSOURCE], K_AMBIENTSOURCE, 2) |
               Bits(rs[D3DRS_SPECULARMATERIALSOURCE], K_SPECULARSOURCE, 2) |
               Bits(rs[D3DRS_EMISSIVEMATERIALSOURCE], K_EMISSIVESOURCE, 2) |
               Bits(rs[D3DRS_COLORVERTEX] != 0, K_COLORVERTEX, 1);
    return key;
}

// Needs a current GL context. On success the caller owns the GL program; on failure the output
// structure is untouched and the error has been recorded.
bool GLProgram_Build(uint64_t key, GLProgram* program)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, VertexSource(key));
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentSource(key));
    if (!vs || !fs)
    {
        // One shader may have compiled although the other failed, so each is deleted on its own.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it once the program goes, so this is
    // correct whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        Host_SetError("fixed-function program failed to link:\n%s", GLHost_ProgramLog(p).c_str());
        glDeleteProgram(p);
        return false;
    }
    program->program = p;
    // A uniform this variant doesn't use gets location -1, which glUniform calls silently ignore,
    // so callers can set all of them without checking the key.
    program->uWorldViewProj = glGetUniformLocation(p, "u_worldViewProj");
    program->uWorldView = glGetUniformLocation(p, "u_worldView");
    program->uView = glGetUniformLocation(p, "u_view");
    program->uPixelOffset = glGetUniformLocation(p, "u_pixelOffset");
    program->uViewport = glGetUniformLocation(p, "u_viewport");
    program->uTextureFactor = glGetUniformLocation(p, "u_textureFactor");
    program->uAlphaRef = glGetUniformLocation(p, "u_alphaRef");
    program->uFogColour = glGetUniformLocation(p, "u_fogColour");
    program->uFogParams = glGetUniformLocation(p, "u_fogParams");
    program->uAmbient = glGetUniformLocation(p, "u_ambient");
    program->uMaterial = glGetUniformLocation(p, "u_material");
    program->uLightCount = glGetUniformLocation(p, "u_lightCount");
    program->uLights = glGetUniformLocation(p, "u_lights");
    program->uSampler = glGetUniformLocation(p, "u_sampler");
    // glUniform1i acts on the current program, so it must be bound first. The sampler stays on
    // texture unit 0 from then on. The new program is left bound on return, which matters to code
    // that tracks the current one.
    glUseProgram(p);
    glUniform1i(program->uSampler, 0);
    return true;
}
