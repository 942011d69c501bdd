// skarnhold-linkgen: writes the compiled game's link tables from the container description and the game's
// sources.
//   skarnhold-linkgen <assets folder> <output .cpp> <output index header> <game source> ...
// Every script and object event of the description gets its code-table entry, in code-index order; each
// needs a game source named after its function, and one without fails the generation. The
// variable and built-in records are the names that the sources use through the helper macros. The index
// header names every script, object, room, sound, sprite and font by its place in the container, and every
// text by its id in the game's text table (texts.tsv). Fails, naming the file, on a description or a text
// table it cannot use.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <json-c/json.h>

namespace fs = std::filesystem;

namespace
{
struct LinkError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LinkError("cannot read " + path.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

json_object* Get(json_object* o, const char* key)
{
    json_object* v = nullptr;
    return json_object_object_get_ex(o, key, &v) ? v : nullptr;
}

struct Entry
{
    std::string name;
    bool script = false;
    // The game source that holds the function: a script's file is named as the script, an event's file as
    // its handler.
    std::string File() const { return script ? name.substr(std::strlen("vtl_Script_")) : name; }
};

// Writes the file only when its text changed, so that an unchanged table does not rebuild the game.
void WriteIfChanged(const fs::path& path, const std::string& text)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in)
        {
            std::stringstream s;
            s << in.rdbuf();
            if (s.str() == text) return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.good()) throw LinkError("cannot write " + path.string());
}

bool IsIdentifier(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}
struct TextName
{
    int32_t id;
    std::string name;
};

// The game's texts: one line per text id, "id<TAB>shown<TAB>name<TAB>what it labels". The id is the text's line
// in the language files and the name the game's identifier of it; both are written in the table, so that a
// text added anywhere leaves every other name on its text.
std::vector<TextName> ReadTextNames(const fs::path& path)
{
    std::istringstream lines(ReadText(path));
    std::vector<TextName> texts;
    std::set<int32_t> ids;
    std::set<std::string> names;
    int32_t number = 0;
    for (std::string line; std::getline(lines, line);)
    {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string where = path.filename().string() + ":" + std::to_string(number) + ": ";
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        if (fields.size() < 3) throw LinkError(where + "a text needs an id, a shown flag and a name");
        const std::string& id = fields[0];
        if (id.empty() || id.size() > 9 ||
            !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw LinkError(where + "the id is not a number: " + id);
        const std::string& name = fields[2];
        if (!IsIdentifier(name)) throw LinkError(where + "the text name is not an identifier: " + name);
        const int32_t value = std::stoi(id);
        if (!ids.insert(value).second) throw LinkError(where + "text id " + id + " is listed twice");
        if (!names.insert(name).second) throw LinkError(where + "text name " + name + " is used twice");
        texts.push_back({value, name});
    }
    return texts;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: skarnhold-linkgen <assets folder> <output .cpp> <output header> <game source> ...\n");
        return 2;
    }
    try
    {
        const fs::path assets = argv[1];
        json_object* scripts = json_tokener_parse(ReadText(assets / "scripts.json").c_str());
        json_object* objects = json_tokener_parse(ReadText(assets / "objects.json").c_str());
        json_object* counts = json_tokener_parse(ReadText(assets / "link.json").c_str());
        if (!scripts || !objects || !counts) throw LinkError("the description is not JSON");

        std::map<int32_t, Entry> table;
        std::vector<std::string> scriptNames;
        json_object* scriptList = Get(scripts, "scripts");
        for (size_t i = 0; i < json_object_array_length(scriptList); ++i)
        {
            json_object* s = json_object_array_get_idx(scriptList, i);
            const std::string name = json_object_get_string(Get(s, "name"));
            const int32_t code = json_object_get_int(Get(s, "code"));
            if (!IsIdentifier(name)) throw LinkError("script name is not an identifier: " + name);
            if (!table.emplace(code, Entry{"vtl_Script_" + name, true}).second)
                throw LinkError("code index " + std::to_string(code) + " is used twice");
            scriptNames.push_back(name);
        }
        json_object* objectList = Get(objects, "objects");
        for (size_t i = 0; i < json_object_array_length(objectList); ++i)
        {
            json_object* events = Get(json_object_array_get_idx(objectList, i), "events");
            for (size_t k = 0; events && k < json_object_array_length(events); ++k)
            {
                json_object* e = json_object_array_get_idx(events, k);
                const std::string name = json_object_get_string(Get(e, "name"));
                const int32_t code = json_object_get_int(Get(e, "code"));
                if (!IsIdentifier(name)) throw LinkError("event name is not an identifier: " + name);
                if (!table.emplace(code, Entry{name, false}).second)
                    throw LinkError("code index " + std::to_string(code) + " is used twice");
            }
        }
        const int32_t codeCount = static_cast<int32_t>(table.size());
        if (codeCount == 0 || table.begin()->first != 0 || table.rbegin()->first != codeCount - 1)
            throw LinkError("the code indices are not 0 to " + std::to_string(codeCount - 1) + " without a gap");

        // The functions that exist: a game source is named after the function it holds.
        std::set<std::string> written, variables, builtins;
        const std::regex use(R"(\b(VAR|BUILTIN)\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*\))");
        for (int i = 4; i < argc; ++i)
        {
            const fs::path source = argv[i];
            written.insert(source.stem().string());
            const std::string text = ReadText(source);
            for (std::sregex_iterator m(text.begin(), text.end(), use), end; m != end; ++m)
                ((*m)[1] == "VAR" ? variables : builtins).insert((*m)[2]);
        }
        // Names given in the helper header itself are not uses.
        variables.erase("name");
        builtins.erase("name");
        // Every variable name the game uses needs its own instance slot: a name past the slot count would be kept
        // aside, where a variable never set reads as 0 instead of unset.
        const int32_t instanceSlots = json_object_get_int(Get(counts, "instanceSlots"));
        if (int64_t(variables.size()) > instanceSlots)
            throw LinkError("instanceSlots in link.json is " + std::to_string(instanceSlots) + ", fewer than the " +
                            std::to_string(variables.size()) + " variable names the game uses");

        std::string cpp = "// Generated by skarnhold-linkgen from the game's container description and sources.\n"
                          "#include \"Files/Code/Code_Compiled.h\"\n\n#include <cstring>\n\n";
        // Every script and event of the description has its source: one left without would be a code-table entry
        // that the runner finds empty when the game reaches it.
        std::string missing;
        for (const auto& [code, entry] : table)
            if (!written.count(entry.File())) missing += (missing.empty() ? "" : ", ") + entry.File();
        if (!missing.empty()) throw LinkError("no source file for " + missing);
        for (const auto& [code, entry] : table)
        {
            const std::string& name = entry.name;
            if (entry.script)
                cpp += "RValue* " + name + "(CInstance*, CInstance*, RValue*, int32_t, RValue**);\n";
            else
                cpp += "void " + name + "(CInstance*, CInstance*);\n";
        }
        cpp += "\nextern \"C\" const uint8_t g_SkarnholdContainer[];\nextern \"C\" const uint8_t g_SkarnholdContainerEnd[];\n\n";
        cpp += "static CodeTableEntry s_CodeTable[" + std::to_string(codeCount) + "] = {\n";
        for (const auto& [code, entry] : table)
            cpp += "    {\"" + entry.name + "\", CodeTable_Function(" + entry.name + ")},\n";
        cpp += "};\n\n";
        for (const std::string& v : variables)
            cpp += "VariableSlotRecord vtl_Var_" + v + " = {\"" + v + "\", -1};\n";
        cpp += "\nstatic VariableSlotRecord* s_Variables[] = {\n";
        for (const std::string& v : variables)
            cpp += "    &vtl_Var_" + v + ",\n";
        cpp += "    nullptr,\n};\n\n";
        for (const std::string& b : builtins)
            cpp += "BuiltinSlotRecord vtl_Builtin_" + b + " = {\"" + b + "\", -1};\n";
        cpp += "\nstatic BuiltinSlotRecord* s_Builtins[] = {\n";
        for (const std::string& b : builtins)
            cpp += "    &vtl_Builtin_" + b + ",\n";
        cpp += "    nullptr,\n};\n\n";
        cpp += "void SkarnholdGameLink_Init(CompiledGameLink* link)\n{\n"
               "    std::memset(link, 0, sizeof *link);\n"
               "    // The container is embedded writable: the loader may fix records up in place.\n"
               "    link->pContainer = const_cast<uint8_t*>(g_SkarnholdContainer);\n"
               "    link->containerSize = static_cast<uint32_t>(g_SkarnholdContainerEnd - g_SkarnholdContainer);\n"
               "    link->globalCount = " +
               std::to_string(json_object_get_int(Get(counts, "globalSlots"))) +
               ";\n"
               "    link->instanceCount = " +
               std::to_string(instanceSlots) +
               ";\n"
               "    link->codeCount = " +
               std::to_string(codeCount) +
               ";\n"
               "    link->ppVariables = s_Variables;\n"
               "    link->ppBuiltins = s_Builtins;\n"
               "    link->pCodeTable = s_CodeTable;\n}\n";
        WriteIfChanged(argv[2], cpp);

        // Game code names scripts, objects, rooms, sounds, sprites and fonts by index, as the container numbers them,
        // and texts by the ids of the text table.
        std::string header = "// Generated by skarnhold-linkgen: the index of every script, object, room, sound, "
                             "sprite and font of the game, and the id of every text.\n"
                             "#pragma once\n\n#include <cstdint>\n\nnamespace Script\n{\n";
        for (size_t i = 0; i < scriptNames.size(); ++i)
            header += "constexpr int32_t " + scriptNames[i] + " = " + std::to_string(i) + ";\n";
        header += "} // namespace Script\n\nnamespace Object\n{\n";
        for (size_t i = 0; i < json_object_array_length(objectList); ++i)
        {
            const std::string name = json_object_get_string(Get(json_object_array_get_idx(objectList, i), "name"));
            if (!IsIdentifier(name)) throw LinkError("object name is not an identifier: " + name);
            header += "constexpr int32_t " + name + " = " + std::to_string(i) + ";\n";
        }
        header += "} // namespace Object\n\nnamespace Room\n{\n";
        json_object* rooms = json_tokener_parse(ReadText(assets / "rooms.json").c_str());
        if (!rooms) throw LinkError("rooms.json is not JSON");
        json_object* roomList = Get(rooms, "rooms");
        for (size_t i = 0; i < json_object_array_length(roomList); ++i)
        {
            const std::string name = json_object_get_string(Get(json_object_array_get_idx(roomList, i), "name"));
            if (!IsIdentifier(name)) throw LinkError("room name is not an identifier: " + name);
            header += "constexpr int32_t " + name + " = " + std::to_string(i) + ";\n";
        }
        json_object_put(rooms);
        header += "} // namespace Room\n\nnamespace Sound\n{\n";
        json_object* sounds = json_tokener_parse(ReadText(assets / "sounds.json").c_str());
        if (!sounds) throw LinkError("sounds.json is not JSON");
        json_object* soundList = Get(sounds, "sounds");
        for (size_t i = 0; i < json_object_array_length(soundList); ++i)
        {
            const std::string name = json_object_get_string(Get(json_object_array_get_idx(soundList, i), "name"));
            if (!IsIdentifier(name)) throw LinkError("sound name is not an identifier: " + name);
            header += "constexpr int32_t " + name + " = " + std::to_string(i) + ";\n";
        }
        json_object_put(sounds);
        header += "} // namespace Sound\n\nnamespace Sprite\n{\n";
        json_object* sprites = json_tokener_parse(ReadText(assets / "sprites.json").c_str());
        if (!sprites) throw LinkError("sprites.json is not JSON");
        json_object* spriteList = Get(sprites, "sprites");
        for (size_t i = 0; i < json_object_array_length(spriteList); ++i)
        {
            const std::string name = json_object_get_string(Get(json_object_array_get_idx(spriteList, i), "name"));
            if (!IsIdentifier(name)) throw LinkError("sprite name is not an identifier: " + name);
            header += "constexpr int32_t " + name + " = " + std::to_string(i) + ";\n";
        }
        json_object_put(sprites);
        header += "} // namespace Sprite\n\nnamespace Font\n{\n";
        json_object* fonts = json_tokener_parse(ReadText(assets / "fonts.json").c_str());
        if (!fonts) throw LinkError("fonts.json is not JSON");
        json_object* fontList = Get(fonts, "fonts");
        for (size_t i = 0; i < json_object_array_length(fontList); ++i)
        {
            const std::string name = json_object_get_string(Get(json_object_array_get_idx(fontList, i), "name"));
            if (!IsIdentifier(name)) throw LinkError("font name is not an identifier: " + name);
            header += "constexpr int32_t " + name + " = " + std::to_string(i) + ";\n";
        }
        json_object_put(fonts);
        header += "} // namespace Font\n\nnamespace TextId\n{\n";
        for (const TextName& t : ReadTextNames(assets / "texts.tsv"))
            header += "constexpr int32_t " + t.name + " = " + std::to_string(t.id) + ";\n";
        header += "} // namespace TextId\n";
        WriteIfChanged(argv[3], header);

        json_object_put(scripts);
        json_object_put(objects);
        json_object_put(counts);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "skarnhold-linkgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
