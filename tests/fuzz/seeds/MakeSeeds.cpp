// Writes the seed inputs of the fuzz targets: small valid files of each kind, so that fuzzing starts past
// the signatures and headers that random bytes almost never match.
//   fuzz_seeds <folder>   writes <folder>/<Target>/<name> for each target that has seeds
#include "Files/Base/RValue.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Run/Run_Score.h"
#include "tests/Graphics/ImageEncoders.h"
#include "tools/ContainerWriter/ContainerWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace
{
// Creates the target's folder when needed and replaces any file already there. The result is true
// only when the whole write and the close succeed; create_directories is given no error code, so
// its failure throws instead.
bool Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write, and so that a
    // failure to flush counts as a failed write.
    return std::fclose(f) == 0 && ok;
}

// A gradient with a few hard edges, so that the encoders use more than one kind of block.
std::vector<uint8_t> Pixels(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            // The ramp stops short of 255: with width 8 the last column gives 7 * 255 / 8 = 223.
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            // Blue alternates in cells of 4 by 4 pixels: x = 5, y = 0 gives 1 + 0, which is odd,
            // so 200. An image of 4 pixels a side or less has only 30.
            p[2] = uint8_t((x / 4 + y / 4) % 2 ? 200 : 30);
            p[3] = uint8_t(x < width / 2 ? 255 : 128);
        }
    return rgba;
}

// Encodes the Pixels gradient as a JPEG in memory, without its alpha. The standard error manager
// of libjpeg ends the process on a fatal error, so no failure comes back to the caller.
std::vector<uint8_t> Jpeg(int width, int height, bool progressive, int quality)
{
    jpeg_compress_struct c;
    jpeg_error_mgr error;
    // The error manager must be in place before jpeg_create_compress, which already reports
    // through it.
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Given a null buffer and size 0, jpeg_mem_dest allocates its own and may replace it as the
    // output grows, so out and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so that is set before; they also reset quality
    // and scan script, so those two are set after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const std::vector<uint8_t> rgba = Pixels(width, height);
    std::vector<uint8_t> row(size_t(width) * 3);
    while (c.next_scanline < c.image_height)
    {
        // Packs four-byte pixels into three-byte ones. jpeg_write_scanlines moves next_scanline on
        // by the row it took, which is what ends the loop.
        for (int x = 0; x < width; ++x)
            std::memcpy(&row[size_t(x) * 3], &rgba[(size_t(c.next_scanline) * width + x) * 4], 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    // The memory destination leaves its malloc'd buffer to the caller; jpeg_destroy_compress does
    // not free it.
    std::free(out);
    return bytes;
}

// Write callback for giflib: UserData is the vector that Gif gave to EGifOpen. Returning the full
// length reports success; any other count is a write error to the library.
int AppendGif(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A GIF of 'frames' frames with a 16-colour palette; the second and later frames are smaller and offset,
// and one colour is transparent.
std::vector<uint8_t> Gif(int width, int height, int frames, bool interlaced)
{
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendGif, &error);
    if (gif == nullptr) return {};
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = GifColorType{GifByteType(i * 16), GifByteType(255 - i * 16), GifByteType(i * 7)};
    ColorMapObject* map = GifMakeMapObject(16, colours);
    // Must come before the screen descriptor, because the signature with the version is written
    // together with it.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 4, 0, map);
    for (int f = 0; f < frames; ++f)
    {
        // A graphics control extension applies to the image that follows it, so one is written
        // ahead of each image descriptor.
        GraphicsControlBlock control = {};
        control.DelayTime = 5;
        control.TransparentColor = 3;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
        // For 12 by 10, the first frame covers everything and the later ones are 6 by 5 at (3, 2),
        // so they stay inside the screen.
        const int w = f == 0 ? width : width / 2, h = f == 0 ? height : height / 2;
        EGifPutImageDesc(gif, f == 0 ? 0 : width / 4, f == 0 ? 0 : height / 4, w, h, interlaced, nullptr);
        std::vector<GifPixelType> line(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = GifPixelType((x / 3 + y / 2 + f) % 16);
            EGifPutLine(gif, line.data(), w);
        }
    }
    // Closing writes the trailer and frees gif, so bytes is complete only from here on. The
    // library made its own copy of the colour map, which leaves this one to be freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// Writes the value into a growing buffer and copies out only the m_UsedSize bytes in use, before
// the buffer goes away.
std::vector<uint8_t> Serialised(const RValue& value)
{
    IBuffer buffer(64, BUFFER_GROW, 1);
    RValue_Serialise(&value, &buffer);
    return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_UsedSize);
}

// A literal passed here is cut at its first zero byte when it becomes a std::string, so seeds that
// need zero bytes are built from arrays or vectors instead.
std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Containers that reach the readers of most chunks: header and options, objects with events, rooms with
// views, instances, tiles, layers and a physics world, scripts, paths, time lines, texture pages and
// textures, sprites and backgrounds.
std::vector<std::vector<uint8_t>> Containers()
{
    std::vector<std::vector<uint8_t>> out;
    Pack::Header header;
    header.gameName = header.displayName = header.fileName = "seed";
    header.roomOrder = {0, 1};

    // The small container has a header, options, three empty chunks and strings, and no resources
    // at all.
    Pack::CContainerWriter minimal;
    minimal.Add(header);
    minimal.Add(Pack::Options{});
    minimal.AddRaw("CODE", {});
    minimal.AddRaw("VARI", {});
    minimal.AddRaw("FUNC", {});
    minimal.AddStrings({"alpha", "beta"});
    out.push_back(minimal.Finish());

    Pack::CContainerWriter full;
    full.Add(header);
    Pack::Options options;
    options.constants = {{"VersionMajor", "3"}};
    full.Add(options);
    full.AddRaw("CODE", {});
    full.AddTexturePages({Pack::TexturePage{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0}});
    Pack::Texture texture;
    texture.image = Pack::MakePng(2, 2, Pixels(2, 2));
    full.AddTextures({texture});
    Pack::Sprite sprite;
    sprite.name = "spr_seed";
    sprite.width = sprite.height = 2;
    // Frame 0 is the index of the single texture page added above; the background's page 0 names
    // the same one.
    sprite.frames = {0};
    sprite.masks = {{1, 0, 0, 1}};
    // The empty optional gives the list an entry without a sprite, so the seed has both a present
    // and an absent resource. Scripts, sounds, fonts and shaders below do the same.
    full.AddSprites({sprite, std::nullopt});
    Pack::Background background;
    background.name = "bg_seed";
    background.page = 0;
    full.AddBackgrounds({background});
    Pack::Path path;
    path.name = "pth_seed";
    path.points = {Pack::PathPoint{0, 0, 100}, Pack::PathPoint{10, 5, 50}};
    full.AddPaths({path});
    full.AddScripts({Pack::Script{"scr_seed", 0}, std::nullopt});
    Pack::Object object;
    object.name = "obj_seed";
    object.events[0].push_back(Pack::Event{});
    full.AddObjects({object});
    Pack::TimeLine timeLine;
    timeLine.name = "tl_seed";
    timeLine.moments = {{0, 0}, {5, 0}};
    full.AddTimeLines({timeLine});
    Pack::Room plain;
    plain.name = "rm_plain";
    plain.views = {Pack::RoomView{}};
    plain.instances = {Pack::RoomInstance{}};
    plain.tiles = {Pack::RoomTile{}};
    plain.backgrounds = {Pack::RoomBackground{}};
    // Copied after plain is filled, so the layered room keeps the same view, instance, tile and
    // background and adds physics and layers to them.
    Pack::Room layered = plain;
    layered.name = "rm_layered";
    layered.physics = 1;
    Pack::RoomLayer instances;
    instances.id = 1;
    instances.kind = 2;
    instances.depthIndex = 3;
    instances.instanceIds = {100001};
    Pack::RoomLayer background2;
    background2.id = 2;
    background2.kind = 1;
    Pack::RoomLayer tiles;
    tiles.id = 3;
    tiles.kind = 3;
    tiles.tiles = std::vector<Pack::RoomTile>{Pack::RoomTile{}};
    // One layer of each kind used here: 2 with an instance id, 1 with nothing more, and 3 with its
    // own tile list.
    layered.layers = std::vector<Pack::RoomLayer>{instances, background2, tiles};
    full.AddRooms({plain, layered});
    full.AddRaw("DAFL", {});
    full.AddStrings({"seed"});
    out.push_back(full.Finish());

    // The kinds of chunk that the one above leaves out, each with its readers' nested records: a font with its
    // glyphs (one with a kerning pair) and byte-code table, a shader with a blob block, sounds in two groups with
    // their audio entries, read by the audio engine and by the older sound layer, and an extension package with a
    // function.
    for (const bool audioEngine : {true, false})
    {
        Pack::CContainerWriter assets;
        assets.Add(header);
        Pack::Options engine;
        // This flag is the only difference between the two containers the loop makes; the
        // resources are the same.
        engine.audioEngine = audioEngine;
        assets.Add(engine);
        Pack::ExtensionPackage package;
        package.name = "seed_ext";
        Pack::ExtensionFile file;
        file.fileName = "seed.dll";
        file.kind = 1;
        file.functions = {Pack::ExtensionFunction{"seed_go", 7, 12, 1, "SeedGo", {2, 1}}};
        package.files = {file};
        assets.AddExtensions({package});
        Pack::Sound loose;
        loose.name = "snd_seed";
        loose.kind = 100;
        loose.fileType = ".wav";
        loose.fileName = "seed.wav";
        loose.volume = 0.5f;
        loose.audioIndex = 0;
        // Copied once loose is complete, so only name, group and audio index differ. Group 1 is
        // the second name given to AddAudioGroups, and indices 0 and 1 match the two entries given
        // to AddAudio.
        Pack::Sound grouped = loose;
        grouped.name = "snd_grouped";
        grouped.group = 1;
        grouped.audioIndex = 1;
        assets.AddSounds({loose, std::nullopt, grouped});
        assets.AddAudioGroups({"audiogroup_default", "audiogroup_seed"});
        Pack::Font font;
        font.name = "fnt_seed";
        font.displayName = "Seed Sans";
        font.size = 12;
        // Three fields share one word: 32 in the low 16 bits, 1 in the next eight and 2 in the top
        // eight, which makes 0x02010020.
        font.firstWord = 32 | (1u << 16) | (2u << 24);
        font.last = 127;
        font.page = 0;
        // The pair on 'B' starts with 65, the code of 'A', so it names a glyph this font really
        // has.
        font.glyphs = {Pack::Glyph{'A', 0, 0, 1, 2, 2, 0, {}}, Pack::Glyph{'B', 1, 0, 1, 2, 2, 0, {65, 1}}};
        std::vector<uint16_t> codes(256);
        // Codes below 128 stand for themselves and the upper half all become '?', so the table has
        // its full 256 entries.
        for (int i = 0; i < 256; ++i)
            codes[size_t(i)] = uint16_t(i < 128 ? i : '?');
        assets.AddFonts({font, std::nullopt}, codes);
        Pack::Shader shader;
        shader.name = "sh_seed";
        shader.kind = 2;
        shader.vertex = "vertex source";
        shader.fragment = "fragment source";
        shader.attributes = {"in_Position"};
        shader.blobVersion = 2;
        shader.blobs = {{1, 2, 3}, {}, {}, {}, {9}, {}};
        assets.AddShaders({shader, std::nullopt});
        assets.AddTexturePages({Pack::TexturePage{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0}});
        assets.AddTextures({texture});
        assets.AddStrings({"seed"});
        // The entries hold little more than the opening signatures of a WAV and an Ogg file, in
        // the order of the audio indices above.
        assets.AddAudio(
            {std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0}, std::vector<uint8_t>{'O', 'g', 'g', 'S'}});
        out.push_back(assets.Finish());
    }

    // Pages given again after the textures: a chunk of a kind that came before.
    Pack::CContainerWriter twice;
    twice.Add(header);
    twice.AddTexturePages({Pack::TexturePage{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0}});
    twice.AddTextures({texture});
    twice.AddTexturePages({Pack::TexturePage{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0}});
    out.push_back(twice.Finish());
    return out;
}
// The FONT chunk's body as the FontChunk target places it: the same container around it, so that its
// offsets point where the target's container has the strings, glyphs and texture pages.
std::vector<uint8_t> FontChunkBody()
{
    Pack::CContainerWriter w;
    Pack::Header header;
    header.roomOrder = {};
    w.Add(header);
    w.Add(Pack::Options{});
    Pack::Font font;
    font.name = font.displayName = "fnt_fuzz";
    // Index 1 is the second of the two texture pages added below, so the font depends on both
    // being there.
    font.page = 1;
    for (uint16_t c : {uint16_t(' '), uint16_t('A'), uint16_t('B'), uint16_t(0x25AF)})
    {
        Pack::Glyph g;
        g.character = c;
        g.width = g.advance = 3;
        g.height = 4;
        font.glyphs.push_back(g);
    }
    w.AddFonts({font, std::nullopt});
    w.AddTexturePages({{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}, {4, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}});
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({"fnt_fuzz"});
    const std::vector<uint8_t> bytes = w.Finish();
    // Walks the chunks from byte 8, past the container's own tag and length. Each has a four-byte
    // tag, a four-byte length and a body: a chunk at 8 with length 12 has its body at 16 to 27,
    // and the next starts at 28.
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        uint32_t length;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "FONT", 4) == 0)
            return std::vector<uint8_t>(bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + length));
        at += 8 + length;
    }
    // With no FONT chunk found the result is empty, which put in main reports as a failure.
    return {};
}

// Reads a whole file in pieces of up to 64 KB. A file that cannot be opened gives an empty vector,
// which put counts as a failed seed.
std::vector<uint8_t> FileBytes(const char* path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path, "rb"))
    {
        uint8_t buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}
} // namespace

// A version-6 vector block: a JPEG bitmap whose alpha is a zlib run fills a square through a clipping square,
// both with fringes, and one run-length mask.
std::vector<uint8_t> VectorBlock()
{
    std::vector<uint8_t> out;
    // Appends a word low byte first, whatever the host's order: 6 becomes 06 00 00 00.
    auto word = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    // Writes the float's bit pattern through word, so it gets the same byte order.
    auto real = [&](float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        word(v);
    };
    // Appends one square of side 400 under the given id. The style words go between the fixed
    // opening words and the geometry, and their number depends on the style, so the two calls
    // write records of different length.
    auto square = [&](uint32_t id, const std::vector<uint32_t>& style)
    {
        for (uint32_t w : {1u, id, 0u, 0u, 0u, 0u, 1u, 1u, 0u, 1u})
            word(w);
        for (uint32_t w : style)
            word(w);
        // Signed here only for the -1, which the cast turns into 0xFFFFFFFF.
        for (int32_t w : {0, 0, -1, 4, 0, 2, 0, 0, 4, 4, 0, 0})
            word(uint32_t(w));
        for (float f : {0.0f, 0.0f, 400.0f, 0.0f, 400.0f, 400.0f, 0.0f, 400.0f})
            real(f);
        // Indices into the four corners above: 0-1-2 and 0-2-3 are the two triangles, then 0-1,
        // 1-2, 2-3 and 3-0 go round the edges. The reals after them give an outward diagonal for
        // each corner.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 1u, 1u, 2u, 2u, 3u, 3u, 0u})
            word(i);
        for (float f : {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f})
            real(f);
    };
    // Appends one placed item: which resource, at what depth, and its clip value, where 0 is
    // passed for the item that clips nothing.
    auto item = [&](uint32_t resource, uint32_t depth, uint32_t clip)
    {
        for (uint32_t w : {1u, resource, depth, clip, 256u, 256u, 256u, 256u, 0u, 0u, 0u, 0u})
            word(w);
        for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
            real(f);
        for (int i = 0; i < 3; ++i)
            word(0);
    };
    const std::vector<uint8_t> jpeg = Jpeg(4, 4, false, 90);
    // One byte for each of the 4 by 4 pixels: i % 4 is the column, so the left two columns are
    // opaque and the right two clear.
    std::vector<uint8_t> alpha(16);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = i % 4 < 2 ? 255 : 0;
    // packedSize goes in as the room available and comes out as the bytes used, so the vector is
    // cut to it; otherwise the size written in the bitmap's record would cover unused bytes.
    uLongf packedSize = compressBound(uLong(alpha.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, alpha.data(), uLong(alpha.size()));
    packed.resize(packedSize);

    word(0x80000000u);
    word(6);
    // Matches the three resources that follow: the bitmap and the two squares.
    word(3);
    // Both byte counts must be the exact sizes of the JPEG and the zlib run, since the two are
    // appended back to back with nothing between them.
    for (uint32_t w : {2u, 7u, 2u, 4u, 4u, uint32_t(jpeg.size()), uint32_t(packed.size()), 0u})
        word(w);
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    out.insert(out.end(), packed.begin(), packed.end());
    // Brings the next word to a multiple of four: 701 bytes get three zeros and end at 704. The
    // padding is not part of either count.
    while (out.size() % 4 != 0)
        out.push_back(0);
    // The bits of 0.01f as an integer, so that the scale can stand in the style's list of words.
    // It takes the square's side of 400 to 4, the side of the bitmap.
    uint32_t hundredth;
    const float scale = 0.01f;
    std::memcpy(&hundredth, &scale, 4);
    // The 7 in this style repeats the 7 in the bitmap's record, which ties the fill to that
    // bitmap. The second square has a short style without a bitmap.
    square(1, {3, 1, 7, hundredth, 0, 0, 0, hundredth, 0, 0, 0, 0});
    square(2, {1, 0xFF0000FFu});
    word(0);
    word(1);
    for (float f : {0.0f, 400.0f, 0.0f, 400.0f})
        real(f);
    for (uint32_t w : {1u, 20u, 20u, 2u})
        word(w);
    for (int i = 0; i < 4; ++i)
        real(0);
    // The clipping square, resource 2, is placed at depth 1 with clip 2, and the bitmap square
    // follows at depth 2, within that clip.
    item(2, 1, 2);
    item(1, 2, 0);
    word(2);
    for (uint8_t b : {0x85, 0x05, 0, 0})
        out.push_back(b);
    return out;
}

// Writes each seed in turn and goes on after a failure, so one bad seed does not stop the others.
// The exit code is 0 when all were written, 1 when one failed and 2 for wrong arguments.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    bool ok = true;
    // Every seed passes through here. An empty vector is a failure too, because the builders above
    // return one when they could not make their data.
    auto put = [&](const char* target, const std::string& name, const std::vector<uint8_t>& bytes)
    {
        if (bytes.empty() || !Write(root / target / name, bytes))
        {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target, name.c_str());
            ok = false;
        }
    };

    int n = 0;
    // Names count up from container0 in the order Containers returns them, so adding one in the
    // middle renames those after it.
    for (const std::vector<uint8_t>& c : Containers())
        put("Container", "container" + std::to_string(n++), c);
    // A small skeleton with a child bone, a region, a bounding box and a rotation. The region's
    // path "red" must be a name in the atlas: it is in the one below and in the one the
    // SkeletonJson target builds.
    const std::string skeletonJson =
        R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "rotation": 90}],)"
        R"("slots": [{"name": "s", "bone": "arm", "attachment": "r"}, {"name": "h", "bone": "root", "attachment": "h"}],)"
        R"("skins": {"default": {"s": {"r": {"path": "red", "width": 16, "height": 16}},)"
        R"("h": {"h": {"type": "boundingbox", "vertices": [-5, -5, 5, -5, 0, 5]}}}},)"
        R"("animations": {"a": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}}}})";
    const std::string skeletonAtlas = "\np.png\nsize: 64,16\nred\n  xy: 0, 0\n  size: 16, 16\n";
    const uint8_t cache[] = {1, 0, 0, 0, 'a', 0, 7, 0, 0, 0, 2, 0, 0, 0, 'b', 'c', 0, 0xDB, 0x0F, 0x49, 0x40};
    put("AchievementCache", "two.dat", std::vector<uint8_t>(std::begin(cache), std::end(cache)));
    put("SkeletonJson", "arm.json", std::vector<uint8_t>(skeletonJson.begin(), skeletonJson.end()));
    put("SkeletonAtlas", "page.atlas", std::vector<uint8_t>(skeletonAtlas.begin(), skeletonAtlas.end()));
    // The solid image is 64 by 16 to agree with the size line in the atlas text.
    put("SkeletonBlock", "arm.bin",
        Pack::SkeletonBlock(skeletonJson, skeletonAtlas, Pack::MakeSolidPng(64, 16, 0xFF0000FFu), 64, 16));
    put("ImagePng", "gradient.png", Pack::MakePng(8, 6, Pixels(8, 6)));
    put("ImagePng", "pixel.png", Pack::MakeSolidPng(1, 1, 0x80FF0000u));
    put("ImageJpeg", "baseline.jpg", Jpeg(16, 8, false, 75));
    // 9 by 17 is no multiple of the 8-pixel block, so this seed also has partly filled blocks at
    // its right and bottom edges.
    put("ImageJpeg", "progressive.jpg", Jpeg(9, 17, true, 90));
    const ImageFixtures::JpegPair shared =
        ImageFixtures::EncodeJpegAbbreviated(8, 4, std::vector<uint8_t>(8 * 4 * 3, 0x60));
    // The tables go first, because the image stream relies on tables already read.
    std::vector<uint8_t> sharedTables = shared.tables;
    sharedTables.insert(sharedTables.end(), shared.image.begin(), shared.image.end());
    put("ImageJpeg", "shared-tables.jpg", sharedTables);
    put("ImageGif", "still.gif", Gif(8, 8, 1, false));
    put("ImageGif", "frames.gif", Gif(12, 10, 3, true));
    put("ImageDds", "argb.dds",
        ImageFixtures::EncodeDds(2, 2, {0x41, nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}},
                                 std::vector<uint8_t>(16, 0x7F)));
    put("ImageDds", "dxt1.dds",
        ImageFixtures::EncodeDds(4, 4, {0x4, "DXT1", 0, {}}, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0x1B, 0x1B}));
    // A 4 by 4 picture is a single block: 8 bytes in DXT1, 16 in DXT5, where the last eight are
    // the same colour block as in the DXT1 seed.
    put("ImageDds", "dxt5.dds",
        ImageFixtures::EncodeDds(4, 4, {0x4, "DXT5", 0, {}},
                                 {0xFF, 0x00, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x00, 0xF8, 0x1F, 0x00, 0xE4,
                                  0xE4, 0x1B, 0x1B}));
    put("FontChunk", "font", FontChunkBody());
    put("TrueTypeLoad", "dejavu.ttf", FileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    // The TextLayout target reads its first four bytes as the width: 40, which its % 200 leaves
    // alone. The text then mixes '#', an escaped '#', CR LF, a double space and U+25AF, which is
    // outside that target's 32 to 136 font.
    std::vector<uint8_t> layout = {40, 0, 0, 0};
    for (uint8_t b : Text("ab cd#ef\\#gh\r\nij\xE2\x96\xAF  klmnopqrstu"))
        layout.push_back(b);
    put("TextLayout", "wrapped", layout);
    // A hex escape runs on as long as hex digits follow; 'S' and '-' end these two. Text starting
    // with a digit or A to F would need the literal split.
    put("Base64", "text", Text("\x20SGVsbG8sIHdvcmxkIQ=="));
    put("Base64", "url", Text("\x60-_-_YWJj"));
    put("IniText", "options.ini", Text("; comment\r\n[SECTION]\r\nkey = \"two words\" # note\r\nb=1;x\r\n[Other]\nc=\n"));
    // The 4 on the second line counts the command lines after it, so adding or removing one means
    // changing it.
    put("ModelFile", "cylinder.d3d",
        Text("100\r\n4\r\n0     4.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000"
             "     0.0000     0.0000\r\n3     1.0000     2.0000    -3.5000 16777215.0000     0.5000     0.0000"
             "     0.0000     0.0000     0.0000     0.0000\r\n1\r\n11 0 0 0 10 10 10 1 1 1 24\r\n"));
    put("JsonText", "object.json", Text(R"({"a": [1, 2.5, "x", null, true], "b": {"c": "\u00e9"}, "d": null})"));
    // The score table is shared state: it is set up first, then filled, and HighScore_Serialise
    // writes what it holds.
    HighScore_Init();
    HighScore_Add("FIVE5", 300);
    HighScore_Add("EIGHT888", 200);
    put("HighScoreFile", "hiscore.dat", HighScore_Serialise());
    put("CStreamData", "hex", Text("0a0B1c2D0400000061626364"));
    uLongf packedSize = compressBound(2000);
    std::vector<uint8_t> packed(packedSize);
    // A run of 2000 equal bytes packs to a tiny stream, so a short seed unpacks to something far
    // longer.
    const std::string plain(2000, 'z');
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size()));
    packed.resize(packedSize);
    put("CStreamData", "zlib", packed);
    put("VectorBlock", "masked.zvs", VectorBlock());

    RValue real = {};
    real.kind = VALUE_REAL;
    real.val = 2.5;
    put("ValueSerialise", "real", Serialised(real));
    RValue text = {};
    ZVCreateString(&text, "seed text");
    put("ValueSerialise", "string", Serialised(text));
    RValue array = {};
    // Writing to index 1 first makes the value an array reaching that far; the two calls after it
    // fill in both elements.
    RValueArrayElementForWrite(&array, 1);
    RefArray_SetElement(&array, &text, 0);
    RefArray_SetElement(&array, &real, 1);
    put("ValueSerialise", "array", Serialised(array));
    // The array and the string are each released once, after their last use; real holds a plain
    // number and needs no release.
    RValueRelease(&array);
    RValueRelease(&text);
    return ok ? 0 : 1;
}
