// The skeleton JSON reader. Every reference (parent bone, slot bone, skin slot, region, mesh index, weight
// bone) and every number is checked here, so the posing and drawing code can index without checks.
#include "Host/Skeleton/Timelines.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{
// Coordinates, scales and angles beyond this are no pose a screen could show.
constexpr double kMaxValue = 1e7;
// Keys later than this many seconds would make frame counts at any room speed overflow.
constexpr double kMaxTime = 100000.0;
// Vertices of one mesh or polygon, and bones influencing one vertex.
constexpr size_t kMaxVertices = 65535;

// Thrown by Fail and caught in ReadSkeletonData alone, so a check at any depth can stop the whole
// read without passing error codes back up.
struct ReadError
{
    std::string text;
};

// Never returns, so the code after a failed check may rely on the value being good.
[[noreturn]] void Fail(const std::string& text)
{
    throw ReadError{text};
}

// json-c holds a JSON null as a null pointer. An explicit null, a missing key and a container that
// is not an object therefore all come back as nullptr, and the typed readers below treat the three
// alike.
json_object* Member(json_object* o, const char* key)
{
    json_object* v = nullptr;
    if (o == nullptr || !json_object_is_type(o, json_type_object)) return nullptr;
    return json_object_object_get_ex(o, key, &v) ? v : nullptr;
}

// Integers are taken as well as doubles, since 1.0 may be written as 1. A string holding digits is
// refused, and so is a null array element, whose null pointer matches neither type.
double Number(json_object* v, const char* what)
{
    if (!json_object_is_type(v, json_type_double) && !json_object_is_type(v, json_type_int))
        Fail(std::string("not a number: ") + what);
    const double d = json_object_get_double(v);
    // Tested as a double, before any narrowing, so what passes fits both a float and an int32_t.
    // NaN compares false with everything and would slip past the fabs test, hence isfinite.
    if (!std::isfinite(d) || std::fabs(d) > kMaxValue) Fail(std::string("number out of range: ") + what);
    return d;
}

// The fallback stands in for a missing key only; a value that is present but of the wrong type or
// range fails the read.
float Float(json_object* o, const char* key, float fallback)
{
    json_object* v = Member(o, key);
    return v != nullptr ? float(Number(v, key)) : fallback;
}

// 3.0 is taken as 3, while 3.5 fails rather than being rounded. The cast cannot overflow, because
// Number stops at kMaxValue.
int32_t Int(json_object* o, const char* key, int32_t fallback)
{
    json_object* v = Member(o, key);
    if (v == nullptr) return fallback;
    const double d = Number(v, key);
    if (d != std::trunc(d)) Fail(std::string("not a whole number: ") + key);
    return int32_t(d);
}

// Only true and false are accepted; 0, 1 or "true" fail.
bool Bool(json_object* o, const char* key, bool fallback)
{
    json_object* v = Member(o, key);
    if (v == nullptr) return fallback;
    if (!json_object_is_type(v, json_type_boolean)) Fail(std::string("not a boolean: ") + key);
    return json_object_get_boolean(v);
}

std::string String(json_object* o, const char* key, const std::string& fallback)
{
    json_object* v = Member(o, key);
    if (v == nullptr || json_object_is_type(v, json_type_null)) return fallback;
    if (!json_object_is_type(v, json_type_string)) Fail(std::string("not a string: ") + key);
    // The length is passed along so that a string with an escaped zero character inside is kept
    // whole instead of ending there.
    return std::string(json_object_get_string(v), size_t(json_object_get_string_len(v)));
}

// A missing member is nullptr and left for the caller to judge; a member of another type fails
// here.
json_object* Object(json_object* o, const char* key)
{
    json_object* v = Member(o, key);
    if (v != nullptr && !json_object_is_type(v, json_type_object)) Fail(std::string("not an object: ") + key);
    return v;
}

// Same contract as Object. ReadBones turns the nullptr into an error, while ReadSlots takes it as
// having no slots.
json_object* Array(json_object* o, const char* key)
{
    json_object* v = Member(o, key);
    if (v != nullptr && !json_object_is_type(v, json_type_array)) Fail(std::string("not an array: ") + key);
    return v;
}

// A missing array gives an empty vector, which the size and vertex count checks in ReadAttachment
// then refuse.
std::vector<float> Floats(json_object* o, const char* key)
{
    std::vector<float> out;
    json_object* a = Array(o, key);
    if (a == nullptr) return out;
    const size_t n = json_object_array_length(a);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(float(Number(json_object_array_get_idx(a, i), key)));
    return out;
}

// Returns -1 for a character that is no hex digit; Colour tests for it before combining the two
// digits.
int Hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbbaa" (or "rrggbb", opaque) into four channels of 0..1.
void Colour(json_object* o, const char* key, float* rgba)
{
    // A missing colour leaves rgba untouched, so callers must fill in their default, opaque white,
    // beforehand.
    json_object* v = Member(o, key);
    if (v == nullptr) return;
    if (!json_object_is_type(v, json_type_string)) Fail(std::string("not a colour: ") + key);
    const char* s = json_object_get_string(v);
    const size_t n = std::strlen(s);
    if (n != 8 && n != 6) Fail(std::string("not a colour: ") + key);
    // Alpha for the six-digit form; with eight digits the last turn of the loop (i = 6) overwrites
    // it. "ff8000" becomes 1, 128 / 255 (about 0.502), 0 and 1.
    rgba[3] = 1;
    for (size_t i = 0; i < n; i += 2)
    {
        const int hi = Hex(s[i]), lo = Hex(s[i + 1]);
        if (hi < 0 || lo < 0) Fail(std::string("not a colour: ") + key);
        rgba[i / 2] = float(hi * 16 + lo) / 255.0f;
    }
}

// Needs a vertexCount of at most kMaxVertices, which ReadAttachment checks first: the highest
// index is then 65534 and fits a uint16_t.
std::vector<uint16_t> Triangles(json_object* o, size_t vertexCount)
{
    std::vector<uint16_t> out;
    json_object* a = Array(o, "triangles");
    if (a == nullptr) Fail("mesh without triangles");
    const size_t n = json_object_array_length(a);
    if (n % 3 != 0) Fail("mesh triangle list not a multiple of three");
    for (size_t i = 0; i < n; ++i)
    {
        const double d = Number(json_object_array_get_idx(a, i), "triangles");
        // Each index is tested before the cast, which would otherwise wrap or cut it to some other
        // vertex.
        if (d < 0 || d >= double(vertexCount) || d != std::trunc(d)) Fail("mesh triangle index out of range");
        out.push_back(uint16_t(d));
    }
    return out;
}

// Fills a SkSkeletonData that the caller owns, turning names into indices through the maps at the
// end of the class. A Fail leaves the data partly filled, so the caller has to throw it away. One
// Reader serves one Read, as the maps keep their names.
class Reader
{
public:
    Reader(const SkAtlas* atlas, float scale, SkSkeletonData* data) : m_pAtlas(atlas), m_Scale(scale), m_Data(data) {}

    void Read(json_object* root)
    {
        if (!json_object_is_type(root, json_type_object)) Fail("the root is not an object");
        if (json_object* header = Object(root, "skeleton"))
        {
            m_Data->width = Float(header, "width", 0);
            m_Data->height = Float(header, "height", 0);
        }
        // The order matters: slots name bones, skins name slots and weighted meshes index bones,
        // and animations name bones, slots and events. A list read too early would find its names
        // missing.
        ReadBones(Array(root, "bones"));
        ReadSlots(Array(root, "slots"));
        ReadSkins(Member(root, "skins"));
        ReadEvents(Object(root, "events"));
        if (json_object* animations = Object(root, "animations"))
        {
            // The foreach macro expands to variable declarations followed by a loop, so the braces
            // around it are needed even for one statement.
            json_object_object_foreach(animations, name, animation) ReadAnimation(name, animation);
        }
    }

private:
    void ReadBones(json_object* bones)
    {
        if (bones == nullptr || json_object_array_length(bones) == 0) Fail("no bones");
        for (size_t i = 0; i < json_object_array_length(bones); ++i)
        {
            // An entry that is not an object has no members for the helpers to find, so it ends at
            // the missing name check.
            json_object* b = json_object_array_get_idx(bones, i);
            SkBoneData bone;
            bone.name = String(b, "name", "");
            if (bone.name.empty()) Fail("bone without a name");
            // The first bone has to be the root: the map is still empty, so a parent named there
            // is not found. Every later bone must name one.
            const std::string parent = String(b, "parent", "");
            if (!parent.empty())
            {
                // Only an earlier bone can be a parent, which also rules out cycles.
                bone.parent = Find(m_Bones, parent);
                if (bone.parent < 0) Fail("parent bone not found: " + parent);
            }
            else if (i > 0)
                Fail("a second root bone: " + bone.name);
            // Lengths and positions take the loader's scale; angles and scale factors have no unit
            // of length and stay as written.
            bone.length = Float(b, "length", 0) * m_Scale;
            bone.x = Float(b, "x", 0) * m_Scale;
            bone.y = Float(b, "y", 0) * m_Scale;
            bone.rotation = Float(b, "rotation", 0);
            bone.scaleX = Float(b, "scaleX", 1);
            bone.scaleY = Float(b, "scaleY", 1);
            bone.inheritScale = Bool(b, "inheritScale", true);
            bone.inheritRotation = Bool(b, "inheritRotation", true);
            // The size before push_back is the index this bone is about to get. With a repeated
            // name emplace keeps the earlier index, but the later bone still takes its own place
            // in the list.
            m_Bones.emplace(bone.name, int32_t(m_Data->bones.size()));
            m_Data->bones.push_back(bone);
        }
    }

    void ReadSlots(json_object* slots)
    {
        if (slots == nullptr) return;
        for (size_t i = 0; i < json_object_array_length(slots); ++i)
        {
            json_object* s = json_object_array_get_idx(slots, i);
            SkSlotData slot;
            slot.name = String(s, "name", "");
            if (slot.name.empty()) Fail("slot without a name");
            const std::string bone = String(s, "bone", "");
            // A slot without a bone looks up the empty name, which no bone can have, and so fails
            // as well.
            slot.bone = Find(m_Bones, bone);
            if (slot.bone < 0) Fail("slot bone not found: " + bone);
            float c[4] = {1, 1, 1, 1};
            Colour(s, "color", c);
            slot.r = c[0], slot.g = c[1], slot.b = c[2], slot.a = c[3];
            // Kept as a name, because the skins that hold the attachments are read later.
            slot.attachmentName = String(s, "attachment", "");
            slot.additive = Bool(s, "additive", false);
            m_Slots.emplace(slot.name, int32_t(m_Data->slots.size()));
            m_Data->slots.push_back(slot);
        }
    }

    // Takes two layouts: an object keyed by skin name, or an array of objects with "name" and
    // "attachments". Without skins the data simply has none.
    void ReadSkins(json_object* skins)
    {
        if (skins == nullptr) return;
        if (json_object_is_type(skins, json_type_object))
        {
            json_object_object_foreach(skins, name, slotMap) ReadSkin(name, slotMap);
        }
        else if (json_object_is_type(skins, json_type_array))
        {
            for (size_t i = 0; i < json_object_array_length(skins); ++i)
            {
                json_object* s = json_object_array_get_idx(skins, i);
                ReadSkin(String(s, "name", ""), Object(s, "attachments"));
            }
        }
        else
            Fail("skins are neither an object nor an array");
        // The default skin first, as the skin lists show it.
        for (size_t i = 0; i < m_Data->skins.size(); ++i)
            if (m_Data->skins[i]->name == "default")
            {
                // Moves entry i to the front and shifts those before it by one, keeping their
                // order: a, b, default, c becomes default, a, b, c. A swap would put a behind b.
                // Without a skin of that name neither the order nor defaultSkin changes.
                std::rotate(m_Data->skins.begin(), m_Data->skins.begin() + long(i), m_Data->skins.begin() + long(i) + 1);
                m_Data->defaultSkin = m_Data->skins[0].get();
                break;
            }
    }

    void ReadSkin(const std::string& name, json_object* slotMap)
    {
        if (name.empty()) Fail("skin without a name");
        // The map serves as a set here; the 0 carries no meaning, only whether the name was new.
        if (!m_Skins.emplace(name, 0).second) Fail("a second skin named " + name);
        auto skin = std::make_unique<SkSkin>(name);
        // A skin without attachments is accepted and stays empty.
        if (slotMap != nullptr)
        {
            if (!json_object_is_type(slotMap, json_type_object)) Fail("skin is not an object: " + name);
            json_object_object_foreach(slotMap, slotName, attachments)
            {
                const int32_t slot = Find(m_Slots, slotName);
                if (slot < 0) Fail(std::string("skin slot not found: ") + slotName);
                if (!json_object_is_type(attachments, json_type_object)) Fail("skin slot is not an object");
                json_object_object_foreach(attachments, attachmentName, a)
                {
                    // The attachment is filed under its JSON key, which may differ from its own
                    // name. A nullptr means a kind that is left out, and the skin gets no entry
                    // for it.
                    if (SkAttachment* attachment = ReadAttachment(attachmentName, a))
                        skin->AddAttachment(slot, attachmentName, attachment);
                }
            }
        }
        m_Data->skins.push_back(std::move(skin));
    }

    // The regions returned belong to the atlas, so it must outlive the skeleton data. Without an
    // atlas the attachments get a null region and the read goes on; with one, an unknown path
    // fails.
    const SkAtlasRegion* Region(const std::string& path)
    {
        if (m_pAtlas == nullptr) return nullptr;
        // The name map is filled at the first look-up. emplace keeps the first of several regions
        // with one name.
        if (m_Regions.empty())
            for (const auto& r : m_pAtlas->regions)
                m_Regions.emplace(r->name, r.get());
        const auto found = m_Regions.find(path);
        if (found == m_Regions.end()) Fail("region not found in atlas: " + path);
        return found->second;
    }

    // Builds one attachment and hands it over as a raw pointer, which ReadSkin passes to the skin.
    // Until release() a unique_ptr holds it, so a Fail in the middle, as from Triangles or Region,
    // frees it.
    SkAttachment* ReadAttachment(const std::string& key, json_object* a)
    {
        if (!json_object_is_type(a, json_type_object)) Fail("attachment is not an object: " + key);
        // The defaults form a chain: the name falls back to the key, the path to the name and the
        // type to "region". A key "head" with nothing else is thus a region attachment drawn from
        // the atlas region "head".
        const std::string name = String(a, "name", key);
        const std::string path = String(a, "path", name);
        const std::string type = String(a, "type", "region");
        float c[4] = {1, 1, 1, 1};
        Colour(a, "color", c);
        if (type == "region")
        {
            auto r = std::make_unique<SkRegionAttachment>(name);
            r->path = path;
            r->x = Float(a, "x", 0) * m_Scale;
            r->y = Float(a, "y", 0) * m_Scale;
            r->scaleX = Float(a, "scaleX", 1);
            r->scaleY = Float(a, "scaleY", 1);
            r->rotation = Float(a, "rotation", 0);
            // The default of 32 is in file units, so it is scaled just as a written size is.
            r->width = Float(a, "width", 32) * m_Scale;
            r->height = Float(a, "height", 32) * m_Scale;
            r->r = c[0], r->g = c[1], r->b = c[2], r->a = c[3];
            // The region and the scaled placement are set before UpdateOffset is called; keep new
            // fields above these two calls.
            r->SetRegion(Region(path));
            r->UpdateOffset();
            return r.release();
        }
        if (type == "boundingbox")
        {
            auto box = std::make_unique<SkBoundingBoxAttachment>(name);
            box->vertices = Floats(a, "vertices");
            // Six values are three points, the least that makes a polygon.
            if (box->vertices.size() % 2 != 0 || box->vertices.size() < 6 || box->vertices.size() / 2 > kMaxVertices)
                Fail("bounding box needs three or more x, y pairs: " + name);
            // The count is optional and only cross-checked. A negative one turns into a huge
            // size_t and cannot match.
            if (Member(a, "vertexCount") != nullptr && size_t(Int(a, "vertexCount", 0)) != box->vertices.size() / 2)
                Fail("bounding box vertex count does not match: " + name);
            for (float& v : box->vertices)
                v *= m_Scale;
            return box.release();
        }
        if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh")
        {
            std::vector<float> uvs = Floats(a, "uvs");
            std::vector<float> vertices = Floats(a, "vertices");
            if (uvs.size() % 2 != 0 || uvs.size() < 6 || uvs.size() / 2 > kMaxVertices)
                Fail("mesh needs three or more uv pairs: " + name);
            // The uvs settle how many vertices the mesh has; positions, triangles and hull are all
            // checked against this count.
            const size_t vertexCount = uvs.size() / 2;
            const int32_t hull = Int(a, "hull", 0);
            if (hull < 0 || size_t(hull) > vertexCount * 2) Fail("mesh hull out of range: " + name);
            // A weighted mesh is known by its type, or by more vertex values than plain x, y pairs.
            if (type == "mesh" && vertices.size() == uvs.size())
            {
                auto m = std::make_unique<SkMeshAttachment>(name);
                m->path = path;
                m->vertices = std::move(vertices);
                for (float& v : m->vertices)
                    v *= m_Scale;
                m->regionUVs = std::move(uvs);
                m->triangles = Triangles(a, vertexCount);
                m->hullLength = hull;
                m->r = c[0], m->g = c[1], m->b = c[2], m->a = c[3];
                m->region = Region(path);
                // Comes after the uvs and the region have been stored.
                m->UpdateUVs();
                return m.release();
            }
            auto m = std::make_unique<SkSkinnedMeshAttachment>(name);
            m->path = path;
            // Each vertex is a bone count, then bone, x, y, weight for every bone. The values 2,
            // 0, x, y, w, 1, x, y, w are one vertex on bones 0 and 1: bones receives 2, 0, 1 and
            // weights receives two x, y, w triples. i walks the values and read counts the
            // vertices.
            size_t i = 0, read = 0;
            while (i < vertices.size())
            {
                const float count = vertices[i++];
                // Tested before the casts and the length sum below, so count * 4 stays small and
                // cannot wrap.
                if (count < 1 || count > float(m_Data->bones.size()) || count != std::trunc(count))
                    Fail("weighted mesh bone count out of range: " + name);
                // Covers all of this vertex's groups at once, so the inner loop can read i to i +
                // 3 without further checks.
                if (i + size_t(count) * 4 > vertices.size()) Fail("weighted mesh ends inside a vertex: " + name);
                m->bones.push_back(int32_t(count));
                for (int32_t k = 0; k < int32_t(count); ++k, i += 4)
                {
                    const float bone = vertices[i];
                    if (bone < 0 || bone >= float(m_Data->bones.size()) || bone != std::trunc(bone))
                        Fail("weighted mesh bone index out of range: " + name);
                    m->bones.push_back(int32_t(bone));
                    // x and y are lengths and take the scale; the weight is a share and does not.
                    m->weights.push_back(vertices[i + 1] * m_Scale);
                    m->weights.push_back(vertices[i + 2] * m_Scale);
                    m->weights.push_back(vertices[i + 3]);
                }
                ++read;
            }
            // Triangles index the uvs, so both lists have to describe the same number of vertices.
            if (read != vertexCount) Fail("weighted mesh vertex count does not match its uvs: " + name);
            m->regionUVs = std::move(uvs);
            m->triangles = Triangles(a, vertexCount);
            m->hullLength = hull;
            m->r = c[0], m->g = c[1], m->b = c[2], m->a = c[3];
            m->region = Region(path);
            m->UpdateUVs();
            return m.release();
        }
        // Kinds of attachment this runtime does not draw are left out.
        return nullptr;
    }

    void ReadEvents(json_object* events)
    {
        if (events == nullptr) return;
        json_object_object_foreach(events, name, e)
        {
            // Each event has its own heap object, so the pointers that animation keys hold stay
            // valid while the vector grows or moves.
            auto data = std::make_unique<SkEventData>();
            data->name = name;
            // These values are defaults, which a key in an animation can override one by one.
            data->intValue = Int(e, "int", 0);
            data->floatValue = Float(e, "float", 0);
            data->stringValue = String(e, "string", "");
            m_Events.emplace(data->name, int32_t(m_Data->events.size()));
            m_Data->events.push_back(std::move(data));
        }
    }

    // Key times and curves of one timeline; the duration grows to its last key.
    void ReadKeys(json_object* keys, SkTimeline* timeline, std::vector<SkCurve>* curves, float* duration,
                  const std::string& what)
    {
        // Callers loop over the same keys again after this call and rely on its checks that keys
        // is an array and every entry an object. It therefore has to run first.
        if (!json_object_is_type(keys, json_type_array)) Fail("timeline is not an array: " + what);
        for (size_t i = 0; i < json_object_array_length(keys); ++i)
        {
            json_object* k = json_object_array_get_idx(keys, i);
            if (!json_object_is_type(k, json_type_object)) Fail("key is not an object: " + what);
            // A key without a time counts as being at 0, so leaving it out is normal for the first
            // key and out of order after a later one.
            const double t = Member(k, "time") != nullptr ? Number(Member(k, "time"), "time") : 0.0;
            if (t < 0 || t > kMaxTime) Fail("key time out of range: " + what);
            // Compared as floats, the form in which the times are stored. Equal times are allowed.
            if (!timeline->times.empty() && float(t) < timeline->times.back()) Fail("keys out of order: " + what);
            timeline->times.push_back(float(t));
            // Attachment and event timelines pass nullptr, as their keys have no easing.
            if (curves != nullptr)
            {
                SkCurve curve;
                if (json_object* c = Member(k, "curve"))
                {
                    if (json_object_is_type(c, json_type_string))
                    {
                        // Other curve names leave the curve at its linear default.
                        if (std::strcmp(json_object_get_string(c), "stepped") == 0) curve.kind = SkCurve::STEPPED;
                    }
                    else if (json_object_is_type(c, json_type_array) && json_object_array_length(c) == 4)
                    {
                        curve.kind = SkCurve::BEZIER;
                        // Holding both control x values within 0 to 1 keeps the curve from running
                        // backwards in time, so each moment has one value. The y values are free,
                        // which lets a curve overshoot its keys.
                        curve.cx1 = std::clamp(float(Number(json_object_array_get_idx(c, 0), "curve")), 0.0f, 1.0f);
                        curve.cy1 = float(Number(json_object_array_get_idx(c, 1), "curve"));
                        curve.cx2 = std::clamp(float(Number(json_object_array_get_idx(c, 2), "curve")), 0.0f, 1.0f);
                        curve.cy2 = float(Number(json_object_array_get_idx(c, 3), "curve"));
                    }
                    else if (!json_object_is_type(c, json_type_null))
                        Fail("bad curve: " + what);
                }
                // One curve per key, the last included, so curves and times share an index.
                curves->push_back(curve);
            }
        }
        // The times never decrease, so the last is the largest. duration is shared by all
        // timelines of the animation and only grows.
        if (!timeline->times.empty()) *duration = std::max(*duration, timeline->times.back());
    }

    // Each timeline is built in two passes over its keys: ReadKeys takes times and curves, then a
    // loop here takes the values. All are gathered locally and joined to the data at the end.
    void ReadAnimation(const std::string& name, json_object* a)
    {
        if (!json_object_is_type(a, json_type_object)) Fail("animation is not an object: " + name);
        if (!m_Animations.emplace(name, 0).second) Fail("a second animation named " + name);
        std::vector<std::unique_ptr<SkTimeline>> timelines;
        float duration = 0;
        if (json_object* bones = Object(a, "bones"))
        {
            json_object_object_foreach(bones, boneName, boneMap)
            {
                const int32_t bone = Find(m_Bones, boneName);
                if (bone < 0) Fail(std::string("animation bone not found: ") + boneName);
                if (!json_object_is_type(boneMap, json_type_object)) Fail("bone timelines are not an object");
                json_object_object_foreach(boneMap, kind, keys)
                {
                    // Other bone timeline kinds are passed over before ReadKeys, so their keys are
                    // neither checked nor counted in the duration.
                    SkBoneTimeline::Kind k;
                    if (std::strcmp(kind, "rotate") == 0) k = SkBoneTimeline::ROTATE;
                    else if (std::strcmp(kind, "translate") == 0) k = SkBoneTimeline::TRANSLATE;
                    else if (std::strcmp(kind, "scale") == 0) k = SkBoneTimeline::SCALE;
                    else continue;
                    auto t = std::make_unique<SkBoneTimeline>(k, bone);
                    ReadKeys(keys, t.get(), &t->curves, &duration, name);
                    for (size_t i = 0; i < json_object_array_length(keys); ++i)
                    {
                        json_object* key = json_object_array_get_idx(keys, i);
                        // Rotation stores one value per key, the others two: key i is at values[i]
                        // for rotate and at values[2 * i] for translate and scale.
                        if (k == SkBoneTimeline::ROTATE) t->values.push_back(Float(key, "angle", 0));
                        else
                        {
                            // A missing axis means no change, which is 1 for a factor and 0 for an
                            // offset. Only translation is a length and takes m_Scale.
                            const float unit = k == SkBoneTimeline::SCALE ? 1.0f : 0.0f;
                            const float s = k == SkBoneTimeline::TRANSLATE ? m_Scale : 1.0f;
                            t->values.push_back(Float(key, "x", unit) * s);
                            t->values.push_back(Float(key, "y", unit) * s);
                        }
                    }
                    // A timeline without keys is dropped, so those that are kept have a first and
                    // a last key to work from.
                    if (!t->times.empty()) timelines.push_back(std::move(t));
                }
            }
        }
        if (json_object* slots = Object(a, "slots"))
        {
            json_object_object_foreach(slots, slotName, slotMap)
            {
                const int32_t slot = Find(m_Slots, slotName);
                if (slot < 0) Fail(std::string("animation slot not found: ") + slotName);
                if (!json_object_is_type(slotMap, json_type_object)) Fail("slot timelines are not an object");
                json_object_object_foreach(slotMap, kind, keys)
                {
                    // Slot timelines of other kinds are ignored without an error.
                    if (std::strcmp(kind, "color") == 0)
                    {
                        auto t = std::make_unique<SkColorTimeline>(slot);
                        ReadKeys(keys, t.get(), &t->curves, &duration, name);
                        for (size_t i = 0; i < json_object_array_length(keys); ++i)
                        {
                            float c[4] = {1, 1, 1, 1};
                            Colour(json_object_array_get_idx(keys, i), "color", c);
                            // Four values per key, with white for a key that has no colour, so key
                            // i starts at values[4 * i].
                            t->values.insert(t->values.end(), c, c + 4);
                        }
                        if (!t->times.empty()) timelines.push_back(std::move(t));
                    }
                    else if (std::strcmp(kind, "attachment") == 0)
                    {
                        auto t = std::make_unique<SkAttachmentTimeline>(slot);
                        ReadKeys(keys, t.get(), nullptr, &duration, name);
                        // A null or missing name becomes the empty string, which stands for no
                        // attachment.
                        for (size_t i = 0; i < json_object_array_length(keys); ++i)
                            t->names.push_back(String(json_object_array_get_idx(keys, i), "name", ""));
                        if (!t->times.empty()) timelines.push_back(std::move(t));
                    }
                }
            }
        }
        if (json_object* events = Array(a, "events"))
        {
            auto t = std::make_unique<SkEventTimeline>();
            ReadKeys(events, t.get(), nullptr, &duration, name);
            for (size_t i = 0; i < json_object_array_length(events); ++i)
            {
                json_object* e = json_object_array_get_idx(events, i);
                const std::string eventName = String(e, "name", "");
                const int32_t index = Find(m_Events, eventName);
                if (index < 0) Fail("event not found: " + eventName);
                // Borrowed from m_Data->events; the key keeps this pointer, so the event data has
                // to live as long as the animation.
                const SkEventData* data = m_Data->events[size_t(index)].get();
                SkEvent event;
                event.data = data;
                // ReadKeys pushed one time per key, so index i matches the JSON array.
                event.time = t->times[i];
                // What the key does not give comes from the event's own defaults.
                event.intValue = Int(e, "int", data->intValue);
                event.floatValue = Float(e, "float", data->floatValue);
                event.stringValue = String(e, "string", data->stringValue);
                t->keys.push_back(event);
            }
            if (!t->times.empty()) timelines.push_back(std::move(t));
        }
        // duration is the latest key time found, or 0 for an animation without keys.
        m_Data->animations.push_back(std::make_unique<SkAnimation>(name, std::move(timelines), duration));
    }

    // Names already read, for look-ups that stay quick however many there are: the first of a name wins, as the
    // data's own look-ups find it.
    using Names = std::unordered_map<std::string, int32_t>;
    // Returns an index into the list the map was built from, or -1; every caller tests for that
    // before using it.
    static int32_t Find(const Names& names, const std::string& name)
    {
        const auto found = names.find(name);
        return found != names.end() ? found->second : -1;
    }

    const SkAtlas* m_pAtlas;
    float m_Scale;
    SkSkeletonData* m_Data;
    Names m_Bones, m_Slots, m_Skins, m_Events, m_Animations;
    std::unordered_map<std::string, const SkAtlasRegion*> m_Regions;
};
} // namespace

// Parses the text into a json-c tree, has Reader turn it into skeleton data and frees the tree.
// Returns data that the caller owns, or nullptr with the reason in m_Error; a successful read
// leaves m_Error empty.
SkSkeletonData* SkSkeletonJson::ReadSkeletonData(const char* text, size_t length)
{
    m_Error.clear();
    // The upper limit is there because the tokener takes its length as an int.
    if (text == nullptr || length == 0 || length > size_t(INT32_MAX))
    {
        m_Error = "Error reading skeleton JSON: no text";
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new();
    json_object* root = json_tokener_parse_ex(tokener, text, int(length));
    // The status lives in the tokener, so it has to be fetched before the tokener is freed.
    const json_tokener_error status = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    if (root == nullptr || status != json_tokener_success)
    {
        m_Error = std::string("Error parsing skeleton JSON: ") +
                  (status == json_tokener_continue ? "unexpected end of text" : json_tokener_error_desc(status));
        json_object_put(root);
        return nullptr;
    }
    auto data = std::make_unique<SkSkeletonData>();
    try
    {
        // A scale that is zero, negative, infinite or NaN is replaced by 1, so the lengths
        // multiplied by it stay finite and keep their sign.
        Reader(m_pAtlas, std::isfinite(scale) && scale > 0 ? scale : 1.0f, data.get()).Read(root);
    }
    catch (const ReadError& e)
    {
        m_Error = "Error reading skeleton JSON: " + e.text;
        // The tree has to be released on this path too; the partly filled data goes with its
        // unique_ptr.
        json_object_put(root);
        return nullptr;
    }
    json_object_put(root);
    return data.release();
}
