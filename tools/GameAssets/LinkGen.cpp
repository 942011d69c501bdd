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
#include <cstdint>
#include <cstdio>
#include <cstring>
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

bool IsIdentifier(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

json_object* Get(json_object* o, const char* key)
{
    json_object* v = nullptr;
    return json_object_object_get_ex(o, key, &v) ? v : nullptr;
}

// A description file of the assets folder, parsed; it must be a JSON object.
struct Description
{
    std::string file;
    json_object* root = nullptr;
    Description(const fs::path& assets, const char* name) : file(name)
    {
        root = json_tokener_parse(ReadText(assets / name).c_str());
        if (!root || !json_object_is_type(root, json_type_object))
        {
            // A constructor that throws runs no destructor: the parsed value is let go here.
            json_object_put(root);
            throw LinkError(file + " is not a JSON object");
        }
    }
    ~Description() { json_object_put(root); }
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;

    // The list under `key` of `o` (of the root when none is given); a missing list is refused unless optional,
    // when it counts as empty.
    std::vector<json_object*> List(const char* key, json_object* o = nullptr, bool optional = false) const
    {
        json_object* list = Get(o ? o : root, key);
        std::vector<json_object*> items;
        if (!list && optional) return items;
        if (!list || !json_object_is_type(list, json_type_array))
            throw LinkError(file + ": \"" + key + "\" is not a list");
        for (size_t i = 0; i < json_object_array_length(list); ++i)
        {
            json_object* item = json_object_array_get_idx(list, i);
            if (!item || !json_object_is_type(item, json_type_object))
                throw LinkError(file + ": entry " + std::to_string(i) + " of \"" + key + "\" is not an object");
            items.push_back(item);
        }
        return items;
    }
    // The entry's name, which must be an identifier.
    std::string Name(json_object* entry, const char* what) const
    {
        json_object* name = Get(entry, "name");
        if (!name || !json_object_is_type(name, json_type_string))
            throw LinkError(file + ": " + what + " without a name");
        const std::string text = json_object_get_string(name);
        if (!IsIdentifier(text)) throw LinkError(file + ": " + what + " name is not an identifier: " + text);
        return text;
    }
    // A whole number of the entry.
    int32_t Int(json_object* entry, const char* key, const std::string& owner) const
    {
        json_object* value = Get(entry, key);
        if (!value || !json_object_is_type(value, json_type_int))
            throw LinkError(file + ": " + owner + " has no whole number \"" + key + "\"");
        const int64_t n = json_object_get_int64(value);
        if (n < INT32_MIN || n > INT32_MAX) throw LinkError(file + ": " + owner + "'s \"" + key + "\" is out of range");
        return static_cast<int32_t>(n);
    }
};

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
            throw LinkError(where + "the id is not a whole number of at most nine digits: " + id);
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
        const Description scripts(assets, "scripts.json"), objects(assets, "objects.json"), counts(assets, "link.json");

        std::map<int32_t, Entry> table;
        std::vector<std::string> scriptNames;
        for (json_object* s : scripts.List("scripts"))
        {
            const std::string name = scripts.Name(s, "script");
            const int32_t code = scripts.Int(s, "code", "script " + name);
            if (!table.emplace(code, Entry{"vtl_Script_" + name, true}).second)
                throw LinkError("code index " + std::to_string(code) + " is used twice");
            if (std::find(scriptNames.begin(), scriptNames.end(), name) != scriptNames.end())
                throw LinkError(scripts.file + ": script name " + name + " is used twice");
            scriptNames.push_back(name);
        }
        for (json_object* object : objects.List("objects"))
        {
            for (json_object* e : objects.List("events", object, true))
            {
                const std::string name = objects.Name(e, "event");
                const int32_t code = objects.Int(e, "code", "event " + name);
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
        const int32_t instanceSlots = counts.Int(counts.root, "instanceSlots", "the link");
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
               std::to_string(counts.Int(counts.root, "globalSlots", "the link")) +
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
        header += "} // namespace Script\n\n";
        // One namespace of names by their place in a description's list; a name given twice is refused.
        const auto names = [&](const Description& d, const char* key, const char* what, const char* space)
        {
            header += std::string("namespace ") + space + "\n{\n";
            std::set<std::string> seen;
            int32_t i = 0;
            for (json_object* entry : d.List(key))
            {
                const std::string name = d.Name(entry, what);
                if (!seen.insert(name).second)
                    throw LinkError(d.file + ": " + what + " name " + name + " is used twice");
                header += "constexpr int32_t " + name + " = " + std::to_string(i++) + ";\n";
            }
            header += std::string("} // namespace ") + space + "\n\n";
        };
        names(objects, "objects", "object", "Object");
        names(Description(assets, "rooms.json"), "rooms", "room", "Room");
        names(Description(assets, "sounds.json"), "sounds", "sound", "Sound");
        names(Description(assets, "sprites.json"), "sprites", "sprite", "Sprite");
        names(Description(assets, "fonts.json"), "fonts", "font", "Font");
        header += "namespace TextId\n{\n";
        int32_t textEnd = 0;
        for (const TextName& t : ReadTextNames(assets / "texts.tsv"))
        {
            header += "constexpr int32_t " + t.name + " = " + std::to_string(t.id) + ";\n";
            textEnd = std::max(textEnd, t.id + 1);
        }
        header +=
            "} // namespace TextId\n\nnamespace TextTable\n{\n// One more than the highest text id: the lines of a "
            "language file.\nconstexpr int32_t size = " +
            std::to_string(textEnd) + ";\n} // namespace TextTable\n";
        WriteIfChanged(argv[3], header);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "skarnhold-linkgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
