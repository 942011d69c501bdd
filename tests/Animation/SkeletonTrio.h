// The test skeleton: a root, an arm and a hand; a region, a bounding box, a mesh and a weighted mesh; two
// skins; a 2-second "walk", a 1-second "wave" and an empty "idle". Its atlas page is 64 × 16: red, green
// and blue squares of 16 pixels side by side, the rest clear.
#pragma once

#include "tools/ContainerWriter/ContainerWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Trio
{
// Supplies one small skeleton to tests as its separate ingredients and as a finished sprite
// record. Block packs the JSON, the atlas text and the PNG page together, and Sprite puts that
// block into a record. The three ingredients depend on one another: the attachment paths in the
// JSON name regions of the atlas, and the atlas rectangles must lie on the squares that Png paints
// at x 0, 16 and 32. Moving or renaming a square therefore means changing all three.
inline const char* kAtlas = "\n"
                            "trio.png\n"
                            "size: 64,16\n"
                            "format: RGBA8888\n"
                            "filter: Linear,Linear\n"
                            "repeat: none\n"
                            "red\n"
                            "  rotate: false\n"
                            "  xy: 0, 0\n"
                            "  size: 16, 16\n"
                            "  orig: 16, 16\n"
                            "  offset: 0, 0\n"
                            "  index: -1\n"
                            "green\n"
                            "  rotate: false\n"
                            "  xy: 16, 0\n"
                            "  size: 16, 16\n"
                            "  orig: 16, 16\n"
                            "  offset: 0, 0\n"
                            "  index: -1\n"
                            "blue\n"
                            "  rotate: false\n"
                            "  xy: 32, 0\n"
                            "  size: 16, 16\n"
                            "  orig: 16, 16\n"
                            "  offset: 0, 0\n"
                            "  index: -1\n";

// Bones: root at the origin; arm 10 along the root, turned 90°; hand 20 along the arm.
inline std::string Json(const std::string& extraSkin = "", const std::string& extraAnimation = "")
{
    // The literal is broken at two places so a caller can splice in more entries: extraSkin
    // follows the last slot of the default skin, extraAnimation follows "idle". Each must begin
    // with a comma when not empty, or the JSON breaks. The weighted mesh lists for each vertex a
    // bone count, then bone index, x, y and weight for each bone. Its second vertex takes half of
    // (-20, -30) on the root and half of (-20, 0) on the arm, which the arm's turn and offset put
    // at (10, -20), so it rests at (-5, -25).
    return R"({
  "skeleton": {"width": 40, "height": 40, "unknownField": [1, 2, 3]},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "rotation": 90, "length": 20},
    {"name": "hand", "parent": "arm", "x": 20}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "hitbox", "bone": "root", "attachment": "hitbox"},
    {"name": "cape", "bone": "root", "attachment": "cape", "color": "ffffff80"},
    {"name": "blob", "bone": "root", "attachment": "blob"}
  ],
  "skins": {
    "default": {
      "body": {"body": {"name": "body", "path": "red", "width": 16, "height": 16}},
      "hitbox": {"hitbox": {"type": "boundingbox", "vertexCount": 4,
                            "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}},
      "cape": {"cape": {"type": "mesh", "path": "green", "hull": 3,
                        "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                        "vertices": [20, 20, 36, 20, 20, 36]}},
      "blob": {"blob": {"type": "skinnedmesh", "path": "blue", "hull": 3,
                        "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                        "vertices": [1, 0, -30, -30, 1,
                                     2, 0, -20, -30, 0.5, 1, -20, 0, 0.5,
                                     1, 1, 0, 0, 1]}})" +
           extraSkin + R"(
    },
    "gold": {
      "body": {"body": {"path": "blue", "width": 16, "height": 16}}
    }
  },
  "events": {"step": {"int": 7, "string": "left"}},
  "animations": {
    "walk": {
      "bones": {
        "arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}, {"time": 2, "angle": 0}]},
        "root": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 20, "y": 0}],
                 "shear": [{"time": 0}]}
      },
      "slots": {"body": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 2, "color": "00000000"}]}},
      "events": [{"time": 1, "name": "step"}]
    },
    "wave": {
      "bones": {
        "arm": {"rotate": [{"time": 0, "angle": 30}, {"time": 1, "angle": 30}]},
        "hand": {"rotate": [{"time": 0, "angle": 0, "curve": "stepped"}, {"time": 1, "angle": 45}],
                 "scale": [{"time": 0, "x": 2, "y": 3}]}
      },
      "slots": {"body": {"attachment": [{"time": 0.5, "name": null}]}}
    },
    "idle": {})" + extraAnimation +
           R"(
  }
})";
}

// The page: red, green and blue squares, then clear.
inline std::vector<uint8_t> Png()
{
    // Starting from zeros leaves alpha at 0 too, so whatever the loops do not paint stays
    // transparent.
    std::vector<uint8_t> rgba(64 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
        {
            // Rows are 64 pixels wide although only 48 are painted: pixel (20, 1) is number 84 and
            // starts at byte 336.
            uint8_t* p = &rgba[size_t(y * 64 + x) * 4];
            // The square's number is also its colour channel: x = 20 gives 1, green. Stopping at x
            // = 48 keeps this index at 2 or less, off the alpha byte.
            p[x / 16] = 255;
            p[3] = 255;
        }
    return Pack::MakePng(64, 16, rgba);
}

inline std::vector<uint8_t> Block()
{
    // The 64 and 16 must agree with the PNG and with the size line of the atlas.
    return Pack::SkeletonBlock(Json(), kAtlas, Png(), 64, 16);
}

// The sprite record "spr_trio": 64 square, precise, holding the block.
inline Pack::Sprite Sprite()
{
    Pack::Sprite trio;
    trio.name = "spr_trio";
    // The record's size is its own and follows neither the 40 by 40 in the JSON nor the 64 by 16
    // page.
    trio.width = trio.height = 64;
    trio.precise = 1;
    trio.specialKind = 2;
    trio.specialBlock = Block();
    return trio;
}
} // namespace Trio
