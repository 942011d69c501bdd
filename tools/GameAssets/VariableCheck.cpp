// skarnhold-varcheck: lists the variables of the game that some of its code reads and none of its code writes.
// Reading a variable that was never set is a fatal runtime error, so each name on the list is a crash waiting
// for the path that reaches it.
//   skarnhold-varcheck <source root> [--verbose]
// The game reaches its variables only through the accessors of its helper header (Get, Set, GetGlobal, ...),
// naming them with VAR(name). A record handed on to a helper of the game's own, bound to a loop variable, a
// local array or a field of a table, is followed to the accessors applied to it there. A use that cannot be
// followed counts as a write and never as a read, so that nothing is listed on a guess; --verbose prints those
// uses. Reads after an Exists of the same variable are allowed. Instance variables read on an object's own
// instance are further checked against the objects that the writes can reach (see ObjectCheck); reads there
// that play never reaches are allowed one by one, with a reason, in kAllowedFile. Reads through another
// instance (a with over an object or over the instance a global holds, a target's variable) need a write there
// that can come first (see ForeignCheck). Exit status: 0 when nothing is listed, 1 when something is, 2 on an
// error.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct CheckError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CheckError("cannot read " + path.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Object-by-object findings that are known not to be reachable in play, each with its reason.
constexpr const char* kAllowedFile = "tools/GameAssets/VariableCheckAllowed.txt";

// What a use of a variable record does; a mask of these.
enum Use : unsigned
{
    kInstanceRead = 1,
    kInstanceWrite = 2,
    kGlobalRead = 4,
    kGlobalWrite = 8,
    kGuard = 16,  // Exists: asks whether the variable holds anything, which is never an error
    kUnknown = 32 // followed nowhere: taken as a write of either kind
};

struct Token
{
    std::string text;
    int line;
};

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdent(const std::string& s)
{
    return !s.empty() && IsIdentStart(s[0]);
}

// C++ tokens without comments and preprocessor lines; a string or character literal is one token, its text
// the opening quote.
std::vector<Token> Tokenize(const std::string& s, const std::string& file)
{
    std::vector<Token> out;
    size_t i = 0;
    int line = 1;
    bool lineStart = true;
    const size_t n = s.size();
    auto at = [&](size_t k) { return k < n ? s[k] : '\0'; };
    while (i < n)
    {
        const char c = s[i];
        if (c == '\n')
        {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (c == '#' && lineStart)
        {
            while (i < n && s[i] != '\n')
            {
                if (s[i] == '\\' && at(i + 1) == '\n')
                {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (c == '/' && at(i + 1) == '/')
        {
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && at(i + 1) == '*')
        {
            const size_t end = s.find("*/", i + 2);
            if (end == std::string::npos) throw CheckError(file + ":" + std::to_string(line) + ": unclosed comment");
            line += static_cast<int>(std::count(s.begin() + i, s.begin() + end, '\n'));
            i = end + 2;
            continue;
        }
        if (c == 'R' && at(i + 1) == '"')
        {
            const size_t open = s.find('(', i + 2);
            if (open == std::string::npos) throw CheckError(file + ":" + std::to_string(line) + ": bad raw string");
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open);
            if (end == std::string::npos) throw CheckError(file + ":" + std::to_string(line) + ": unclosed raw string");
            out.push_back({"\"", line});
            line += static_cast<int>(std::count(s.begin() + i, s.begin() + end, '\n'));
            i = end + close.size();
            continue;
        }
        if (c == '"' || c == '\'')
        {
            size_t k = i + 1;
            while (k < n && s[k] != c)
            {
                if (s[k] == '\\') ++k;
                if (s[k] == '\n') throw CheckError(file + ":" + std::to_string(line) + ": unclosed literal");
                ++k;
            }
            out.push_back({std::string(1, c), line});
            i = k + 1;
            continue;
        }
        if (IsIdentStart(c))
        {
            size_t k = i;
            while (k < n && IsIdentChar(s[k]))
                ++k;
            out.push_back({s.substr(i, k - i), line});
            i = k;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(at(i + 1)))))
        {
            size_t k = i;
            while (k < n)
            {
                const char d = s[k];
                if (IsIdentChar(d) || d == '.' || (d == '\'' && IsIdentChar(at(k + 1))))
                    ++k;
                else if ((d == '+' || d == '-') &&
                         (s[k - 1] == 'e' || s[k - 1] == 'E' || s[k - 1] == 'p' || s[k - 1] == 'P'))
                    ++k;
                else
                    break;
            }
            out.push_back({s.substr(i, k - i), line});
            i = k;
            continue;
        }
        if ((c == ':' && at(i + 1) == ':') || (c == '-' && at(i + 1) == '>'))
        {
            out.push_back({s.substr(i, 2), line});
            i += 2;
            continue;
        }
        out.push_back({std::string(1, c), line});
        ++i;
    }
    return out;
}

// A source file: its tokens and, for every bracket, the index of its partner.
struct Source
{
    std::string path; // relative to the root
    std::vector<Token> tokens;
    std::vector<size_t> partner;
    std::vector<std::string> includes; // as written, from the root
    bool header = false;

    const std::string& T(size_t i) const
    {
        static const std::string none;
        return i < tokens.size() ? tokens[i].text : none;
    }
    std::string Where(size_t i) const { return path + ":" + std::to_string(tokens[i].line); }
};

void MatchBrackets(Source& src)
{
    src.partner.assign(src.tokens.size(), SIZE_MAX);
    std::vector<size_t> open;
    for (size_t i = 0; i < src.tokens.size(); ++i)
    {
        const std::string& t = src.tokens[i].text;
        if (t == "(" || t == "[" || t == "{")
            open.push_back(i);
        else if (t == ")" || t == "]" || t == "}")
        {
            const char want = t == ")" ? '(' : t == "]" ? '[' : '{';
            if (open.empty() || src.tokens[open.back()].text[0] != want)
                throw CheckError(src.Where(i) + ": unbalanced '" + t + "'");
            src.partner[open.back()] = i;
            src.partner[i] = open.back();
            open.pop_back();
        }
    }
    if (!open.empty()) throw CheckError(src.Where(open.back()) + ": unclosed '" + src.T(open.back()) + "'");
}

struct Range
{
    size_t begin, end; // tokens [begin, end)
};

// The comma-separated parts of the group that opens at `open`: arguments, parameters or list elements.
std::vector<Range> Elements(const Source& src, size_t open)
{
    std::vector<Range> parts;
    const size_t close = src.partner[open];
    size_t start = open + 1;
    for (size_t i = open + 1; i < close; ++i)
    {
        const std::string& t = src.T(i);
        if (t == "(" || t == "[" || t == "{")
            i = src.partner[i];
        else if (t == ",")
        {
            parts.push_back({start, i});
            start = i + 1;
        }
    }
    if (start < close || !parts.empty()) parts.push_back({start, close});
    return parts;
}

// What a record expression names: a variable by VAR, a local name (a helper's parameter, a loop variable, an
// array), or a field of a table of records.
struct Ref
{
    enum Kind
    {
        kVariable,
        kSymbol,
        kField
    } kind;
    std::string name;
    size_t token;           // the VAR, symbol or field token
    size_t file = SIZE_MAX; // set where a binding keeps the reference
};

// The records an argument or list element is, when it is nothing else: VAR(x), &VAR(x), VAR(x).id, p, *p,
// *list[i], f.field, *f->field, and either side of a ?: choice.
std::vector<Ref> RefsOf(const Source& src, Range r)
{
    std::vector<Ref> refs;
    size_t b = r.begin, e = r.end;
    while (b < e && (src.T(b) == "*" || src.T(b) == "&"))
        ++b;
    while (b < e && src.T(b) == "(" && src.partner[b] == e - 1)
    {
        ++b;
        --e;
        while (b < e && (src.T(b) == "*" || src.T(b) == "&"))
            ++b;
    }
    if (b >= e) return refs;
    // cond ? a : b
    for (size_t i = b; i < e; ++i)
    {
        const std::string& t = src.T(i);
        if (t == "(" || t == "[" || t == "{")
            i = src.partner[i];
        else if (t == "?")
        {
            size_t depth = 0, colon = SIZE_MAX;
            for (size_t k = i + 1; k < e; ++k)
            {
                const std::string& u = src.T(k);
                if (u == "(" || u == "[" || u == "{")
                    k = src.partner[k];
                else if (u == "?")
                    ++depth;
                else if (u == ":" && depth-- == 0)
                {
                    colon = k;
                    break;
                }
            }
            if (colon == SIZE_MAX) return refs;
            std::vector<Ref> a = RefsOf(src, {i + 1, colon}), c = RefsOf(src, {colon + 1, e});
            if (a.empty() || c.empty()) return {};
            a.insert(a.end(), c.begin(), c.end());
            return a;
        }
    }
    size_t k = b;
    std::optional<Ref> ref;
    if (src.T(k) == "VAR" && src.T(k + 1) == "(" && IsIdent(src.T(k + 2)) && src.T(k + 3) == ")")
    {
        ref = Ref{Ref::kVariable, src.T(k + 2), k};
        k += 4;
    }
    else if (IsIdent(src.T(k)))
    {
        ref = Ref{Ref::kSymbol, src.T(k), k};
        ++k;
        // A table a function returns: Table().field.
        if (k < e && src.T(k) == "(" && src.partner[k] + 2 < e &&
            (src.T(src.partner[k] + 1) == "." || src.T(src.partner[k] + 1) == "->"))
            k = src.partner[k] + 1;
        while (k < e && src.T(k) == "[")
            k = src.partner[k] + 1;
        if (k + 1 < e && src.T(k) == "." && (src.T(k + 1) == "first" || src.T(k + 1) == "second"))
            k += 2;
        else if (k + 1 < e && (src.T(k) == "." || src.T(k) == "->") && IsIdent(src.T(k + 1)) && src.T(k + 1) != "id")
        {
            ref = Ref{Ref::kField, src.T(k + 1), k + 1};
            k += 2;
            while (k < e && src.T(k) == "[")
                k = src.partner[k] + 1;
        }
    }
    if (!ref) return refs;
    // The slot id of a record is the record for the runner's own variable calls; either half of a pair of
    // records is one of the pair.
    if (k + 1 < e && src.T(k) == "." && src.T(k + 1) == "id") k += 2;
    if (k != e) return refs;
    refs.push_back(*ref);
    return refs;
}

// The helper header's accessors and the runner's variable calls, by the argument that takes the record.
const std::map<std::string, std::pair<size_t, unsigned>>& Accessors()
{
    static const std::map<std::string, std::pair<size_t, unsigned>> table = {
        {"Get", {1, kInstanceRead}},
        {"GetReal", {1, kInstanceRead}},
        {"GetAt", {1, kInstanceRead}},
        {"GetOn", {1, kInstanceRead}},
        {"Exists", {1, kGuard}},
        {"Set", {1, kInstanceWrite}},
        {"SetAt", {1, kInstanceWrite}},
        {"SetOn", {1, kInstanceWrite}},
        {"GetGlobal", {0, kGlobalRead}},
        {"GetGlobalReal", {0, kGlobalRead}},
        {"GetGlobalAt", {0, kGlobalRead}},
        {"SetGlobal", {0, kGlobalWrite}},
        {"SetGlobalAt", {0, kGlobalWrite}},
        {"Variable_GetValue", {1, kInstanceRead}},
        {"Variable_SetValue", {1, kInstanceWrite}},
        {"Variable_GetValueOnTarget", {1, kInstanceRead}},
        {"Variable_SetValueOnTarget", {1, kInstanceWrite}},
        {"Global_GetValue", {0, kGlobalRead}},
        {"Global_SetValue", {0, kGlobalWrite}},
    };
    return table;
}

const std::set<std::string>& Keywords()
{
    static const std::set<std::string> words = {
        "if",      "for",           "while",    "switch",   "return",  "sizeof", "catch",  "decltype",
        "alignof", "static_assert", "requires", "noexcept", "alignas", "new",    "delete", "throw"};
    return words;
}

// A function or lambda of the game with record parameters.
struct Helper
{
    std::string name;
    size_t file;
    size_t arity;
    std::map<size_t, std::string> params; // argument position -> parameter name
    Range body;
};

// A name bound to records inside a scope: a loop variable over a list of records, a local array of records,
// a local reference to one; or a field of a table of records, bound wherever the table is filled in.
struct Binding
{
    std::string name;
    size_t file;
    Range scope;
    std::vector<Ref> targets;
};

class Checker
{
public:
    explicit Checker(fs::path root) : m_Root(std::move(root)) {}

    void Load()
    {
        std::vector<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(m_Root / "game"))
        {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
            // The helper header defines the accessors this check knows by name.
            if (p.filename() == "Game.h" || p.filename() == "GameSupport.cpp") continue;
            paths.push_back(p);
        }
        std::sort(paths.begin(), paths.end());
        for (const fs::path& p : paths)
        {
            Source src;
            src.path = fs::relative(p, m_Root).string();
            src.header = p.extension() == ".h";
            const std::string text = ReadText(p);
            src.tokens = Tokenize(text, src.path);
            static const std::regex include(R"re(#\s*include\s*"([^"]+)")re");
            for (std::sregex_iterator m(text.begin(), text.end(), include), end; m != end; ++m)
                src.includes.push_back((*m)[1]);
            MatchBrackets(src);
            m_Sources.push_back(std::move(src));
        }
        // The runner's built-in variables are always there.
        const std::regex builtin(R"(BuiltinVariable_Add\(\s*"([A-Za-z_][A-Za-z0-9_]*)\")");
        for (const auto& entry : fs::recursive_directory_iterator(m_Root / "Files"))
        {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
            const std::string text = ReadText(entry.path());
            for (std::sregex_iterator m(text.begin(), text.end(), builtin), end; m != end; ++m)
                m_Builtins.insert((*m)[1]);
        }
        if (m_Builtins.empty()) throw CheckError("no built-in variables found under Files/");
        if (m_Sources.empty()) throw CheckError("no game sources found under game/");
        // Reads the check object by object cannot see to be unreachable: "<object> <variable>: <reason>" a line.
        if (fs::exists(m_Root / kAllowedFile))
        {
            std::istringstream lines(ReadText(m_Root / kAllowedFile));
            std::string line;
            while (std::getline(lines, line))
            {
                if (line.empty() || line[0] == '#') continue;
                const size_t colon = line.find(':');
                if (colon == std::string::npos) throw CheckError(std::string(kAllowedFile) + ": no reason in: " + line);
                m_Allowed[line.substr(0, colon)] = line.substr(line.find_first_not_of(' ', colon + 1));
            }
        }
        // Objects and their parents, for the check object by object (a tree without the description skips it).
        const fs::path objects = m_Root / "game/assets/objects.json";
        if (fs::exists(objects))
        {
            const std::string text = ReadText(objects);
            // A parent is given by name, or by position (-1 for none).
            const std::regex object(
                R"re("name":\s*"([A-Za-z_0-9]+)",\s*"sprite"[^{}]*?"parent":\s*(-?[0-9]+|"[A-Za-z_0-9]+"))re");
            std::vector<std::pair<std::string, std::string>> list;
            for (std::sregex_iterator m(text.begin(), text.end(), object), end; m != end; ++m)
                list.emplace_back((*m)[1], (*m)[2]);
            for (const auto& [name, parent] : list)
            {
                if (parent[0] == '"')
                {
                    m_Parents[name] = parent.substr(1, parent.size() - 2);
                    continue;
                }
                const int index = std::stoi(parent);
                m_Parents[name] = index >= 0 && size_t(index) < list.size() ? list[size_t(index)].first : "";
            }
        }
        std::map<std::string, size_t> byPath;
        for (size_t f = 0; f < m_Sources.size(); ++f)
            byPath[m_Sources[f].path] = f;
        m_Includes.resize(m_Sources.size());
        for (size_t f = 0; f < m_Sources.size(); ++f)
        {
            std::vector<size_t> todo{f};
            while (!todo.empty())
            {
                const size_t g = todo.back();
                todo.pop_back();
                for (const std::string& name : m_Sources[g].includes)
                {
                    const auto it = byPath.find(name);
                    if (it != byPath.end() && m_Includes[f].insert(it->second).second) todo.push_back(it->second);
                }
            }
        }
    }

    void Analyse()
    {
        // Aliases of record types (a list of records, a pair of them) are record types too.
        for (bool grown = true; grown;)
        {
            grown = false;
            for (const Source& src : m_Sources)
                for (size_t i = 0; i + 2 < src.tokens.size(); ++i)
                {
                    if (src.T(i) != "using" || !IsIdent(src.T(i + 1)) || src.T(i + 2) != "=" ||
                        m_RecordTypes.count(src.T(i + 1)))
                        continue;
                    for (size_t k = i + 3; k < src.tokens.size() && src.T(k) != ";"; ++k)
                        if (RecordType(src.T(k)))
                        {
                            m_RecordTypes.insert(src.T(i + 1));
                            grown = true;
                            break;
                        }
                }
        }
        for (size_t f = 0; f < m_Sources.size(); ++f)
        {
            FindHelpers(f);
            FindBindings(f);
        }
        for (size_t f = 0; f < m_Sources.size(); ++f)
            FindTables(f);
        FillNamedTables();
        // Summaries depend on each other (a helper hands its record to another): grow them to a fixed point.
        for (bool changed = true; changed;)
        {
            changed = false;
            for (size_t h = 0; h < m_Helpers.size(); ++h)
                for (const auto& [position, param] : m_Helpers[h].params)
                {
                    const unsigned mask = UsesOfSymbol(m_Helpers[h].file, m_Helpers[h].body, param);
                    unsigned& have = m_HelperUse[{h, position}];
                    if ((have | mask) != have)
                    {
                        have |= mask;
                        changed = true;
                    }
                }
            for (size_t b = 0; b < m_Bindings.size(); ++b)
            {
                const Binding& binding = m_Bindings[b];
                unsigned mask = 0;
                if (binding.file == SIZE_MAX)
                    mask = UsesOfField(binding.scope.begin, binding.name);
                else
                    mask = UsesOfSymbol(binding.file, binding.scope, binding.name);
                if ((m_BindingUse[b] | mask) != m_BindingUse[b])
                {
                    m_BindingUse[b] |= mask;
                    changed = true;
                }
            }
        }
        Collect();
    }

    int Report(bool verbose)
    {
        int listed = 0;
        auto list = [&](const char* scope, const std::string& name, const std::vector<std::string>& where)
        {
            ++listed;
            std::printf("%s variable %s is read and never written:", scope, name.c_str());
            for (const std::string& w : where)
                std::printf(" %s", w.c_str());
            std::printf("\n");
        };
        for (const auto& [name, where] : m_Reads[0])
            if (!m_Written[0].count(name) && !m_Unknown.count(name) && !m_Builtins.count(name))
            {
                if (AllReadsGuarded(name))
                    std::printf("allowed: instance variable %s is read only after Exists has found it set\n",
                                name.c_str());
                else
                    list("instance", name, where);
            }
        for (const auto& [name, where] : m_Reads[1])
            if (!m_Written[1].count(name) && !m_Unknown.count(name) && !m_Builtins.count(name))
                list("global", name, where);
        listed += ObjectCheck();
        listed += ForeignCheck();
        // An allowance that nothing needs any more goes, so that the list only ever holds live exceptions.
        for (const auto& [key, reason] : m_Allowed)
            if (!m_AllowedUsed.count(key))
            {
                ++listed;
                std::printf("allowance %s in %s is no longer needed\n", key.c_str(), kAllowedFile);
            }
        if (verbose)
        {
            for (const auto& [name, where] : m_Unknown)
                for (const std::string& w : where)
                    std::printf("not followed: %s at %s (taken as written)\n", name.c_str(), w.c_str());
            for (const auto& [key, mask] : m_HelperUse)
                std::printf("helper %s (%s) parameter %zu: use mask %u\n", m_Helpers[key.first].name.c_str(),
                            m_Sources[m_Helpers[key.first].file].path.c_str(), key.second, mask);
            for (const std::string& read : m_ForeignList)
                std::printf("read through another instance: %s\n", read.c_str());
            for (const auto& [global, objects] : m_InstanceGlobals)
                for (const std::string& object : objects)
                    std::printf("global %s holds instances of %s\n", global.c_str(), object.c_str());
            for (size_t b = 0; b < m_Bindings.size(); ++b)
                std::printf("binding %s (%s): use mask %u\n", m_Bindings[b].name.c_str(),
                            m_Bindings[b].file == SIZE_MAX ? "table field" : m_Sources[m_Bindings[b].file].path.c_str(),
                            m_BindingUse[b]);
        }
        std::printf("%zu sources, %zu helpers with record parameters, %zu bindings, %zu uses not followed, "
                    "%zu reads checked object by object, %zu reads through another instance\n",
                    m_Sources.size(), m_Helpers.size(), m_Bindings.size(), m_UnknownCount, m_ObjectReads,
                    m_ForeignReads);
        std::printf("skarnhold-varcheck: %d variable%s read and never written\n", listed, listed == 1 ? "" : "s");
        return listed == 0 ? 0 : 1;
    }

private:
    bool RecordType(const std::string& word) const { return m_RecordTypes.count(word) != 0; }

    // A record compared with another (which one is this?) is neither read nor written. Tokens [first, last]
    // hold the record expression.
    static bool Compared(const Source& src, size_t first, size_t last)
    {
        auto comparison = [](const std::string& t) { return t == "==" || t == "!="; };
        size_t before = first;
        if (before > 0 && src.T(before - 1) == "&") --before;
        return (before > 1 && comparison(src.T(before - 2) + src.T(before - 1))) ||
               comparison(src.T(last + 1) + src.T(last + 2));
    }

    // The function a call group belongs to: the name before the parenthesis (the last part of a qualified or
    // member name).
    std::string Callee(const Source& src, size_t open) const
    {
        if (open == 0) return {};
        const std::string& t = src.T(open - 1);
        if (!IsIdent(t) || Keywords().count(t)) return {};
        return t;
    }

    // Where a definition's body starts, when the parentheses at `open` are a parameter list followed by one.
    size_t BodyAfter(const Source& src, size_t open) const
    {
        size_t k = src.partner[open] + 1;
        while (k < src.tokens.size())
        {
            const std::string& t = src.T(k);
            if (t == "{") return k;
            if (t == "const" || t == "mutable" || t == "noexcept" || t == "override" || t == "final")
                ++k;
            else if (t == "->")
            {
                ++k;
                while (k < src.tokens.size() && src.T(k) != "{" && src.T(k) != ";" && src.T(k) != ")" &&
                       src.T(k) != ",")
                    k += src.T(k) == "(" || src.T(k) == "[" ? src.partner[k] - k + 1 : 1;
            }
            else
                return SIZE_MAX;
        }
        return SIZE_MAX;
    }

    void FindHelpers(size_t f)
    {
        const Source& src = m_Sources[f];
        for (size_t i = 0; i < src.tokens.size(); ++i)
        {
            if (src.T(i) != "(") continue;
            const size_t close = src.partner[i];
            bool records = false;
            for (size_t k = i + 1; k < close && !records; ++k)
                records = RecordType(src.T(k));
            if (!records) continue;
            const size_t body = BodyAfter(src, i);
            if (body == SIZE_MAX) continue;
            std::string name;
            if (i > 0 && src.T(i - 1) == "]")
            {
                const size_t capture = src.partner[i - 1];
                if (capture >= 2 && src.T(capture - 1) == "=" && IsIdent(src.T(capture - 2))) name = src.T(capture - 2);
            }
            else
                name = Callee(src, i);
            if (name.empty()) continue;
            const std::vector<Range> params = Elements(src, i);
            Helper helper{name, f, params.size(), {}, {body + 1, src.partner[body]}};
            for (size_t p = 0; p < params.size(); ++p)
            {
                bool record = false;
                std::string last;
                for (size_t k = params[p].begin; k < params[p].end; ++k)
                {
                    if (src.T(k) == "=") break;
                    if (RecordType(src.T(k))) record = true;
                    if (IsIdent(src.T(k))) last = src.T(k);
                }
                if (record && !RecordType(last)) helper.params[p] = last;
            }
            if (!helper.params.empty())
            {
                m_HelpersByName[name].push_back(m_Helpers.size());
                m_Helpers.push_back(std::move(helper));
            }
        }
    }

    // The scope a declaration at `at` lives in: to the end of the innermost block around it, or of the file.
    Range ScopeFrom(const Source& src, size_t from, size_t at) const
    {
        size_t end = src.tokens.size();
        for (size_t k = at; k-- > 0;)
            if (src.T(k) == "{" && src.partner[k] > at)
            {
                end = src.partner[k];
                break;
            }
        return {from, end};
    }

    // The records a list of elements stands for, nested lists flattened; empty when anything else is in it.
    std::vector<Ref> ListRefs(const Source& src, size_t open) const
    {
        std::vector<Ref> all;
        for (const Range& part : Elements(src, open))
        {
            if (part.begin == part.end) continue; // after a trailing comma
            std::vector<Ref> refs = src.T(part.begin) == "{" && src.partner[part.begin] == part.end - 1
                                        ? ListRefs(src, part.begin)
                                        : RefsOf(src, part);
            if (refs.empty()) return {};
            all.insert(all.end(), refs.begin(), refs.end());
        }
        return all;
    }

    // The records of an argument or an initializer: one record expression or a list of them.
    std::vector<Ref> ArgumentRefs(const Source& src, Range r) const
    {
        if (r.end > r.begin && src.T(r.begin) == "{" && src.partner[r.begin] == r.end - 1)
            return ListRefs(src, r.begin);
        return RefsOf(src, r);
    }

    void FindBindings(size_t f)
    {
        const Source& src = m_Sources[f];
        for (size_t i = 0; i < src.tokens.size(); ++i)
        {
            // for (const VariableSlotRecord* v : {&VAR(a), &VAR(b)}) and for (... v : list)
            if (src.T(i) == "for" && src.T(i + 1) == "(")
            {
                const size_t open = i + 1, close = src.partner[open];
                for (size_t k = open + 1; k < close; ++k)
                {
                    if (src.T(k) == "(" || src.T(k) == "[" || src.T(k) == "{")
                    {
                        k = src.partner[k];
                        continue;
                    }
                    if (src.T(k) != ":") continue;
                    // One name, or the names of a structured binding, each standing for any of the records.
                    std::vector<std::string> names;
                    if (IsIdent(src.T(k - 1)))
                        names.push_back(src.T(k - 1));
                    else if (src.T(k - 1) == "]")
                        for (size_t q = src.partner[k - 1] + 1; q < k - 1; ++q)
                            if (IsIdent(src.T(q))) names.push_back(src.T(q));
                    const std::vector<Ref> targets = ArgumentRefs(src, {k + 1, close});
                    if (targets.empty() || names.empty()) break;
                    size_t end = close + 1;
                    if (src.T(end) == "{")
                        end = src.partner[end];
                    else
                        // One statement: to its semicolon, or to the end of the block around it.
                        while (end < src.tokens.size() && src.T(end) != ";" && src.T(end) != "}")
                            end += src.T(end) == "(" || src.T(end) == "[" || src.T(end) == "{"
                                       ? src.partner[end] - end + 1
                                       : 1;
                    for (const std::string& name : names)
                        AddBinding({name, f, {close + 1, end}, targets}, f);
                    break;
                }
            }
            // const VariableSlotRecord* list[] = {...};  const VariableSlotRecord& v = VAR(a);  auto& v = VAR(a);
            if (src.T(i) == "=" && i >= 1 && src.T(i + 1) != "=" && src.T(i - 1) != "=" && src.T(i - 1) != "!" &&
                src.T(i - 1) != "<" && src.T(i - 1) != ">")
            {
                size_t nameAt = i - 1;
                while (nameAt > 0 && src.T(nameAt) == "]")
                    nameAt = src.partner[nameAt] - 1;
                if (!IsIdent(src.T(nameAt))) continue;
                bool typed = false;
                for (size_t k = nameAt; k-- > 0;)
                {
                    const std::string& t = src.T(k);
                    if (t == ";" || t == "{" || t == "}" || t == "(" || t == ")" || t == ",") break;
                    if (RecordType(t) || t == "auto") typed = true;
                }
                if (!typed) continue;
                size_t end = i + 1;
                while (end < src.tokens.size() && src.T(end) != ";" && src.T(end) != ",")
                    end += src.T(end) == "(" || src.T(end) == "[" || src.T(end) == "{" ? src.partner[end] - end + 1 : 1;
                const std::vector<Ref> targets = ArgumentRefs(src, {i + 1, end});
                if (!targets.empty()) AddBinding({src.T(nameAt), f, ScopeFrom(src, end, i), targets}, f);
            }
        }
    }

    // Tables of records: a struct with record fields, filled in by aggregate initialisation. A field is bound to
    // the records given for it wherever the table is filled in; its uses are those of a field of that name in the
    // files that see the struct (its own file and those that include it).
    void FindTables(size_t f)
    {
        const Source& src = m_Sources[f];
        for (size_t i = 0; i + 1 < src.tokens.size(); ++i)
        {
            if (src.T(i) != "struct") continue;
            const bool named = IsIdent(src.T(i + 1));
            const size_t open = named ? i + 2 : i + 1;
            if (src.T(open) != "{") continue;
            const size_t close = src.partner[open];
            Table table{named ? src.T(i + 1) : "", f, {}, {}};
            bool aggregate = true;
            size_t start = open + 1;
            for (size_t k = open + 1; k <= close && aggregate; ++k)
            {
                const std::string& t = src.T(k);
                if (k < close && (t == "(" || t == "{" || t == "["))
                {
                    // A member function: not a plain table.
                    if (t == "(") aggregate = false;
                    k = src.partner[k];
                    continue;
                }
                if (t != ";" && k != close) continue;
                bool record = false;
                for (size_t m = start; m < k; ++m)
                    record = record || RecordType(src.T(m));
                size_t from = start;
                for (size_t m = start; m <= k; ++m)
                {
                    if (m < k && (src.T(m) == "[" || src.T(m) == "{" || src.T(m) == "("))
                    {
                        m = src.partner[m];
                        continue;
                    }
                    if (m < k && src.T(m) != ",") continue;
                    std::string name;
                    for (size_t q = from; q < m; ++q)
                    {
                        if (src.T(q) == "[" || src.T(q) == "=" || src.T(q) == "{") break;
                        if (IsIdent(src.T(q))) name = src.T(q);
                    }
                    if (!name.empty() && m > from)
                    {
                        table.fields.push_back(name);
                        if (record) table.recordFields.insert(name);
                    }
                    from = m + 1;
                }
                start = k + 1;
            }
            if (!aggregate || table.recordFields.empty()) continue;
            const size_t index = m_Tables.size();
            m_Tables.push_back(table);
            if (!named) FillTable(f, index, close + 1);
        }
    }

    // The fillings of named tables, in every file that sees them.
    void FillNamedTables()
    {
        for (size_t t = 0; t < m_Tables.size(); ++t)
        {
            if (m_Tables[t].name.empty()) continue;
            for (size_t f = 0; f < m_Sources.size(); ++f)
            {
                if (!Sees(f, t)) continue;
                const Source& src = m_Sources[f];
                for (size_t k = 1; k < src.tokens.size(); ++k)
                    if (src.T(k) == m_Tables[t].name && src.T(k - 1) != "struct") FillTable(f, t, k + 1);
            }
        }
    }

    // A filling after the table's name or body: [name] [[n]...] [=] {...}, each element of an array a filling.
    void FillTable(size_t f, size_t table, size_t k)
    {
        const Source& src = m_Sources[f];
        if (IsIdent(src.T(k))) ++k;
        bool array = false;
        while (src.T(k) == "[")
        {
            array = true;
            k = src.partner[k] + 1;
        }
        if (src.T(k) == "=") ++k;
        if (src.T(k) != "{") return;
        std::vector<size_t> fillings;
        if (array)
        {
            for (const Range& part : Elements(src, k))
                if (src.T(part.begin) == "{" && src.partner[part.begin] == part.end - 1) fillings.push_back(part.begin);
        }
        else
            fillings.push_back(k);
        const Table& t = m_Tables[table];
        for (size_t open : fillings)
        {
            const std::vector<Range> parts = Elements(src, open);
            for (size_t p = 0; p < parts.size() && p < t.fields.size(); ++p)
            {
                const std::string& field = t.fields[p];
                if (!t.recordFields.count(field)) continue;
                const std::vector<Ref> refs = ArgumentRefs(src, parts[p]);
                if (!refs.empty()) AddFieldBinding(table, field, f, refs);
            }
        }
    }

    bool Sees(size_t file, size_t table) const
    {
        return m_Tables[table].file == file || m_Includes[file].count(m_Tables[table].file) != 0;
    }

    void AddBinding(Binding binding, size_t file)
    {
        for (Ref& r : binding.targets)
            r.file = file;
        m_Bindings.push_back(std::move(binding));
        m_BindingUse.push_back(0);
    }

    void AddFieldBinding(size_t table, const std::string& field, size_t file, std::vector<Ref> refs)
    {
        for (Ref& r : refs)
            r.file = file;
        const auto it = m_FieldBinding.find({table, field});
        if (it != m_FieldBinding.end())
        {
            Binding& have = m_Bindings[it->second];
            have.targets.insert(have.targets.end(), refs.begin(), refs.end());
            return;
        }
        m_FieldBinding[{table, field}] = m_Bindings.size();
        m_Bindings.push_back({field, SIZE_MAX, {table, 0}, std::move(refs)});
        m_BindingUse.push_back(0);
    }

    // What the call at `open` does with a record given as its argument `position`.
    unsigned CallUse(size_t f, size_t open, size_t position) const
    {
        const size_t arguments = Elements(m_Sources[f], open).size();
        const Source& src = m_Sources[f];
        const std::string callee = Callee(src, open);
        if (callee.empty() || callee == "VAR") return kUnknown;
        const auto accessor = Accessors().find(callee);
        if (accessor != Accessors().end())
            return accessor->second.first == position ? accessor->second.second : kUnknown;
        const auto helpers = m_HelpersByName.find(callee);
        if (helpers == m_HelpersByName.end()) return kUnknown;
        // A helper of the same file first (names local to a file may repeat elsewhere), else any of that name.
        // Overloads are told apart by their number of parameters where that is enough (defaults aside).
        std::vector<size_t> candidates;
        for (size_t h : helpers->second)
            if (m_Helpers[h].file == f) candidates.push_back(h);
        if (candidates.empty()) candidates = helpers->second;
        std::vector<size_t> sameArity;
        for (size_t h : candidates)
            if (m_Helpers[h].arity == arguments) sameArity.push_back(h);
        if (!sameArity.empty()) candidates = sameArity;
        unsigned mask = 0;
        bool found = false;
        for (size_t h : candidates)
            if (m_Helpers[h].params.count(position))
            {
                found = true;
                const auto use = m_HelperUse.find({h, position});
                if (use != m_HelperUse.end()) mask |= use->second;
            }
        return found ? mask : kUnknown;
    }

    // Every record argument of every call in a range, with what the call does with it.
    void ForEachRecordArgument(size_t f, Range r, const std::function<void(const Ref&, unsigned)>& visit) const
    {
        const Source& src = m_Sources[f];
        for (size_t i = r.begin; i < r.end; ++i)
        {
            if (src.T(i) != "(" || (i > 0 && src.T(i - 1) == "VAR")) continue;
            const std::vector<Range> args = Elements(src, i);
            for (size_t a = 0; a < args.size(); ++a)
                for (const Ref& ref : ArgumentRefs(src, args[a]))
                    visit(ref, CallUse(f, i, a));
        }
    }

    // What a scope does with a local name: every mention of it must be a record argument of a call, a record
    // handed to another binding, or it counts as not followed.
    unsigned UsesOfSymbol(size_t f, Range scope, const std::string& name) const
    {
        const Source& src = m_Sources[f];
        unsigned mask = 0;
        std::set<size_t> seen;
        ForEachRecordArgument(f, scope,
                              [&](const Ref& ref, unsigned use)
                              {
                                  if (ref.kind == Ref::kSymbol && ref.name == name)
                                  {
                                      mask |= use;
                                      seen.insert(ref.token);
                                  }
                              });
        for (size_t b = 0; b < m_Bindings.size(); ++b)
            for (const Ref& t : m_Bindings[b].targets)
                if (t.file == f && t.kind == Ref::kSymbol && t.name == name && t.token >= scope.begin &&
                    t.token < scope.end)
                {
                    mask |= m_BindingUse[b];
                    seen.insert(t.token);
                }
        for (size_t i = scope.begin; i < scope.end; ++i)
            if (src.T(i) == name && !seen.count(i) && (i < 2 || src.T(i - 2) != "VAR") &&
                (i == 0 || (src.T(i - 1) != "." && src.T(i - 1) != "->")) && src.T(i + 1) != "::" &&
                !Compared(src, i, i))
                mask |= kUnknown;
        return mask;
    }

    // What the code that sees a table does with one of its fields. A field name that more than one table seen
    // there has for records cannot be told apart: such a use is not followed.
    unsigned UsesOfField(size_t table, const std::string& field) const
    {
        unsigned mask = 0;
        for (size_t f = 0; f < m_Sources.size(); ++f)
        {
            if (!Sees(f, table)) continue;
            bool shared = false;
            for (size_t t = 0; t < m_Tables.size(); ++t)
                shared = shared || (t != table && Sees(f, t) && m_Tables[t].recordFields.count(field));
            const Source& src = m_Sources[f];
            std::set<size_t> seen;
            ForEachRecordArgument(f, {0, src.tokens.size()},
                                  [&](const Ref& ref, unsigned use)
                                  {
                                      if (ref.kind == Ref::kField && ref.name == field)
                                      {
                                          mask |= shared ? unsigned(kUnknown) : use;
                                          seen.insert(ref.token);
                                      }
                                  });
            for (size_t b = 0; b < m_Bindings.size(); ++b)
                for (const Ref& t : m_Bindings[b].targets)
                    if (t.file == f && t.kind == Ref::kField && t.name == field)
                    {
                        mask |= shared ? unsigned(kUnknown) : m_BindingUse[b];
                        seen.insert(t.token);
                    }
            for (size_t i = 1; i < src.tokens.size(); ++i)
                if (src.T(i) == field && (src.T(i - 1) == "." || src.T(i - 1) == "->") && !seen.count(i) &&
                    !Compared(src, i, i))
                    mask |= kUnknown;
        }
        return mask;
    }

    // The outermost function body around a token; the whole file at file scope.
    Range FunctionAround(const Source& src, size_t token) const
    {
        Range r{0, src.tokens.size()};
        for (size_t k = token; k-- > 0;)
            if (src.T(k) == "{" && src.partner[k] > token && k > 0 &&
                (src.T(k - 1) == ")" || src.T(k - 1) == "const" || src.T(k - 1) == "noexcept"))
                r = {k, src.partner[k]};
        return r;
    }

    // Whether each instance read of a variable comes after an Exists of it in the same function: a variable
    // that is only ever asked about is never read unset.
    bool AllReadsGuarded(const std::string& name) const
    {
        for (const UseSite& read : m_Uses)
        {
            if (read.name != name || !(read.mask & kInstanceRead)) continue;
            const Range function = FunctionAround(m_Sources[read.file], read.token);
            bool guarded = false;
            for (const UseSite& guard : m_Uses)
                guarded = guarded || (guard.name == name && (guard.mask & kGuard) && guard.file == read.file &&
                                      guard.token >= function.begin && guard.token < read.token);
            if (!guarded) return false;
        }
        return true;
    }

    void Note(const std::string& name, unsigned mask, const std::string& where, size_t file, size_t token)
    {
        if (mask & kInstanceRead) m_Reads[0][name].push_back(where);
        if (mask & kGlobalRead) m_Reads[1][name].push_back(where);
        if (mask & kInstanceWrite) m_Written[0].insert(name);
        if (mask & kGlobalWrite) m_Written[1].insert(name);
        if (mask & kUnknown)
        {
            m_Unknown[name].push_back(where);
            ++m_UnknownCount;
        }
        m_Uses.push_back({name, mask, file, token});
    }

    void Collect()
    {
        std::map<std::pair<size_t, size_t>, unsigned> done;
        for (size_t f = 0; f < m_Sources.size(); ++f)
        {
            const Source& src = m_Sources[f];
            ForEachRecordArgument(f, {0, src.tokens.size()},
                                  [&](const Ref& ref, unsigned use)
                                  {
                                      if (ref.kind == Ref::kVariable) done[{f, ref.token}] |= use;
                                  });
        }
        for (size_t b = 0; b < m_Bindings.size(); ++b)
            for (const Ref& t : m_Bindings[b].targets)
                if (t.kind == Ref::kVariable) done[{t.file, t.token}] |= m_BindingUse[b];
        for (size_t f = 0; f < m_Sources.size(); ++f)
        {
            const Source& src = m_Sources[f];
            for (size_t i = 0; i + 3 < src.tokens.size(); ++i)
            {
                if (src.T(i) != "VAR" || src.T(i + 1) != "(" || src.T(i + 3) != ")") continue;
                const std::string& name = src.T(i + 2);
                if (m_Builtins.count(name) || Compared(src, i, i + 3)) continue;
                const auto it = done.find({f, i});
                Note(name, it == done.end() || it->second == 0 ? unsigned(kUnknown) : it->second, src.Where(i), f, i);
            }
        }
    }

    // A body whose own instance ("self") is known by the objects that run it: an object event, a script, or a
    // helper function with a parameter named self.
    struct Context
    {
        std::string name;
        size_t file;
        Range body;
        bool event, script;
        size_t selfPosition;           // helpers: the argument that is the instance
        std::set<std::string> objects; // whose instances it runs on
        bool any = false;              // may run on an instance of any object
    };

    // The object an event function belongs to: vtl_Object_<object>_<event>_<number>.
    std::string EventObject(const std::string& function) const
    {
        const std::string prefix = "vtl_Object_";
        std::string best;
        if (function.rfind(prefix, 0) != 0) return best;
        for (const auto& [name, parent] : m_Parents)
            if (function.size() > prefix.size() + name.size() &&
                function.compare(prefix.size(), name.size(), name) == 0 &&
                function[prefix.size() + name.size()] == '_' && name.size() > best.size())
                best = name;
        return best;
    }

    void FindContexts()
    {
        for (size_t f = 0; f < m_Sources.size(); ++f)
        {
            const Source& src = m_Sources[f];
            for (size_t i = 1; i < src.tokens.size(); ++i)
            {
                if (src.T(i) != "(" || src.T(i - 1) == "]") continue;
                const size_t body = BodyAfter(src, i);
                if (body == SIZE_MAX) continue;
                const std::string& callee = src.T(i - 1);
                Context c{"", f, {body + 1, src.partner[body]}, false, false, SIZE_MAX, {}, false};
                if (callee == "GAME_EVENT" || callee == "GAME_SCRIPT")
                {
                    c.name = src.T(i + 1);
                    c.event = callee == "GAME_EVENT";
                    c.script = !c.event;
                    if (c.event)
                    {
                        const std::string object = EventObject(c.name);
                        if (object.empty()) continue;
                        c.objects.insert(object);
                    }
                }
                else
                {
                    if (!IsIdent(callee) || Keywords().count(callee)) continue;
                    const std::vector<Range> params = Elements(src, i);
                    for (size_t p = 0; p < params.size(); ++p)
                        if (params[p].end > params[p].begin && src.T(params[p].end - 1) == "self") c.selfPosition = p;
                    if (c.selfPosition == SIZE_MAX) continue;
                    c.name = callee;
                }
                m_ContextsByName[c.name].push_back(m_Contexts.size());
                m_Contexts.push_back(std::move(c));
            }
        }
    }

    // The innermost context around a token, and whether "self" there is still the context's own instance
    // (no with-statement or lambda that takes an instance of its own lies in between).
    const Context* ContextOf(size_t file, size_t token, bool& ownSelf) const
    {
        const Context* best = nullptr;
        for (const Context& c : m_Contexts)
            if (c.file == file && c.body.begin <= token && token < c.body.end &&
                (best == nullptr || c.body.begin > best->body.begin))
                best = &c;
        ownSelf = best != nullptr;
        if (best == nullptr) return nullptr;
        const Source& src = m_Sources[file];
        for (size_t k = token; k-- > best->body.begin;)
        {
            const std::string& t = src.T(k);
            if (t != "(" || src.partner[k] < token) continue;
            if (Callee(src, k) == "With") ownSelf = false;
            if (k > 0 && src.T(k - 1) == "]")
                for (size_t q = k + 1; q < src.partner[k]; ++q)
                    if (src.T(q) == "self") ownSelf = false;
        }
        return best;
    }

    // The objects each script and helper runs on, from its calls: a call that hands on its own instance from
    // a context of known objects adds those objects; any other call, or a mention that is not a call (a
    // script by index, a function by address), lets it run on any object.
    void SpreadContexts()
    {
        struct Site
        {
            size_t callee; // context name index into m_ContextsByName
            size_t file, token;
            bool passesSelf;
        };
        std::vector<std::pair<std::string, Site>> sites;
        for (size_t f = 0; f < m_Sources.size(); ++f)
        {
            const Source& src = m_Sources[f];
            for (size_t i = 0; i < src.tokens.size(); ++i)
            {
                const std::string& t = src.T(i);
                if (t == "Script" && src.T(i + 1) == "::" && m_ContextsByName.count(src.T(i + 2)))
                {
                    // CallScript(Script::name, self, ...)
                    const bool call = i >= 2 && src.T(i - 1) == "(" && src.T(i - 2) == "CallScript" &&
                                      src.T(i + 3) == "," && src.T(i + 4) == "self" && src.T(i + 5) == ",";
                    sites.push_back({src.T(i + 2), {0, f, i, call}});
                    continue;
                }
                const auto named = m_ContextsByName.find(t);
                if (named == m_ContextsByName.end() || (i > 0 && src.T(i - 1) == "::")) continue;
                const Context& any = m_Contexts[named->second.front()];
                if (any.event || any.script) continue;
                bool definition = false;
                for (size_t c : named->second)
                    definition = definition || (m_Contexts[c].file == f && src.T(i + 1) == "(" &&
                                                src.partner[i + 1] + 1 == m_Contexts[c].body.begin - 1);
                if (definition) continue;
                bool passes = false;
                if (src.T(i + 1) == "(")
                {
                    const std::vector<Range> args = Elements(src, i + 1);
                    // A declaration names the parameter with its type; it is no call.
                    if (any.selfPosition < args.size())
                    {
                        const Range& a = args[any.selfPosition];
                        bool typed = false;
                        for (size_t q = a.begin; q < a.end; ++q)
                            typed = typed || src.T(q) == "CInstance";
                        if (typed) continue;
                        passes = a.end == a.begin + 1 && src.T(a.begin) == "self";
                    }
                }
                sites.push_back({t, {0, f, i, passes}});
            }
        }
        // One that nothing here calls is run by something this check does not see.
        std::set<std::string> called;
        for (const auto& [name, site] : sites)
            called.insert(name);
        for (Context& c : m_Contexts)
            if (!c.event && !called.count(c.name)) c.any = true;
        for (bool grown = true; grown;)
        {
            grown = false;
            for (const auto& [name, site] : sites)
            {
                bool own = false;
                const Context* from = ContextOf(site.file, site.token, own);
                // A function of the calling file first (a static helper's name may repeat in other files).
                std::vector<size_t> callees;
                for (size_t c : m_ContextsByName[name])
                    if (m_Contexts[c].file == site.file) callees.push_back(c);
                if (callees.empty()) callees = m_ContextsByName[name];
                for (size_t c : callees)
                {
                    Context& to = m_Contexts[c];
                    if (to.event || to.any) continue;
                    if (!site.passesSelf || !own || from == nullptr || from->any)
                    {
                        to.any = true;
                        grown = true;
                        continue;
                    }
                    for (const std::string& object : from->objects)
                        grown = to.objects.insert(object).second || grown;
                }
            }
        }
    }

    bool Related(const std::string& a, const std::string& b) const
    {
        auto ancestorOf = [&](const std::string& older, std::string younger)
        {
            for (int guard = 0; guard < 256 && !younger.empty(); ++guard)
            {
                if (younger == older) return true;
                const auto it = m_Parents.find(younger);
                younger = it == m_Parents.end() ? "" : it->second;
            }
            return false;
        };
        return ancestorOf(a, b) || ancestorOf(b, a);
    }

    // Instance variables read on an instance of some object while every write of them reaches only objects
    // unrelated to it (neither its ancestors nor its descendants). Get/Set on the own instance of a context
    // whose objects are known count for those objects; any other write may reach any object and clears the
    // variable.
    int ObjectCheck()
    {
        if (m_Parents.empty()) return 0;
        FindContexts();
        SpreadContexts();
        static const std::set<std::string> direct = {"Get", "GetReal", "GetAt", "Set", "SetAt"};
        std::map<std::string, std::set<std::string>> holders; // variable -> objects it is written on
        std::set<std::string> anywhere;
        std::vector<std::tuple<std::string, std::string, std::string>> reads; // variable, object, where
        for (const UseSite& use : m_Uses)
        {
            if (!(use.mask & (kInstanceRead | kInstanceWrite | kUnknown))) continue;
            const Source& src = m_Sources[use.file];
            const size_t t = use.token;
            bool own = t >= 4 && src.T(t - 1) == "," && src.T(t - 2) == "self" && src.T(t - 3) == "(" &&
                       direct.count(src.T(t - 4));
            const Context* context = own ? ContextOf(use.file, t, own) : nullptr;
            own = own && context != nullptr && !context->any;
            if (use.mask & (kInstanceWrite | kUnknown))
            {
                if (own && !(use.mask & kUnknown))
                    holders[use.name].insert(context->objects.begin(), context->objects.end());
                else
                    anywhere.insert(use.name);
            }
            if ((use.mask & kInstanceRead) && own)
                for (const std::string& object : context->objects)
                    reads.emplace_back(use.name, object, src.Where(t));
        }
        int listed = 0;
        m_ObjectReads = 0;
        std::set<std::pair<std::string, std::string>> done;
        for (const auto& [name, object, where] : reads)
        {
            // A variable that nothing writes at all is listed once, above.
            const auto written = holders.find(name);
            if (anywhere.count(name) || written == holders.end() || written->second.empty() ||
                !done.insert({name, object}).second)
                continue;
            ++m_ObjectReads;
            bool reached = false;
            for (const std::string& holder : written->second)
                reached = reached || Related(holder, object);
            if (reached) continue;
            const auto allowed = m_Allowed.find(object + " " + name);
            if (allowed != m_Allowed.end())
            {
                std::printf("allowed: instance variable %s read by %s: %s\n", name.c_str(), object.c_str(),
                            allowed->second.c_str());
                m_AllowedUsed.insert(allowed->first);
                continue;
            }
            ++listed;
            std::printf("instance variable %s is read by %s and written only by unrelated objects:", name.c_str(),
                        object.c_str());
            for (const std::string& holder : written->second)
                std::printf(" %s", holder.c_str());
            std::printf(" (%s)\n", where.c_str());
        }
        return listed;
    }

    // The objects named in a range of tokens by Object::name.
    std::set<std::string> ObjectsNamed(const Source& src, Range r) const
    {
        std::set<std::string> objects;
        for (size_t k = r.begin; k + 2 < r.end; ++k)
            if (src.T(k) == "Object" && src.T(k + 1) == "::" && m_Parents.count(src.T(k + 2)))
                objects.insert(src.T(k + 2));
        return objects;
    }

    // Globals that hold an instance of known objects: every value stored in one names its object (an
    // instance made or found by Object::name) or is no instance at all.
    void FindInstanceGlobals()
    {
        std::map<std::string, std::set<std::string>> found;
        std::set<std::string> unknown;
        for (const Source& src : m_Sources)
            for (size_t i = 0; i + 1 < src.tokens.size(); ++i)
            {
                if (src.T(i) != "SetGlobal" || src.T(i + 1) != "(") continue;
                const std::vector<Range> args = Elements(src, i + 1);
                if (args.size() != 2) continue;
                const std::vector<Ref> refs = RefsOf(src, args[0]);
                if (refs.size() != 1 || refs[0].kind != Ref::kVariable)
                {
                    // A global chosen at run time: any of them may get any value.
                    for (const Ref& ref : refs)
                        if (ref.kind == Ref::kVariable) unknown.insert(ref.name);
                    continue;
                }
                const std::string& name = refs[0].name;
                const Range value = args[1];
                const std::set<std::string> objects = ObjectsNamed(src, value);
                const size_t length = value.end - value.begin;
                const bool none =
                    (length == 1 && (src.T(value.begin) == "TARGET_NOONE" || src.T(value.begin) == "noone")) ||
                    (length == 2 && src.T(value.begin) == "-" && src.T(value.begin + 1) == "4");
                if (!objects.empty())
                    found[name].insert(objects.begin(), objects.end());
                else if (!none)
                    unknown.insert(name);
            }
        for (const auto& [name, objects] : found)
            if (!unknown.count(name) && !m_Unknown.count(name)) m_InstanceGlobals[name] = objects;
    }

    // The objects whose instances a with-target or a target of GetOn names: Object::name, a global that holds
    // instances of known objects, or a function without arguments that returns one of those. Empty when the
    // target is not known.
    std::set<std::string> TargetObjects(const Source& src, Range r, int depth = 0) const
    {
        std::set<std::string> objects = ObjectsNamed(src, r);
        if (!objects.empty()) return objects;
        for (size_t k = r.begin; k + 4 < r.end; ++k)
        {
            if ((src.T(k) != "GetGlobal" && src.T(k) != "GetGlobalReal") || src.T(k + 1) != "(" ||
                src.T(k + 2) != "VAR" || src.T(k + 3) != "(")
                continue;
            const auto global = m_InstanceGlobals.find(src.T(k + 4));
            if (global == m_InstanceGlobals.end()) return {};
            objects.insert(global->second.begin(), global->second.end());
        }
        if (!objects.empty() || depth > 1) return objects;
        for (size_t k = r.begin; k + 2 < r.end; ++k)
        {
            if (!IsIdent(src.T(k)) || src.T(k + 1) != "(" || src.partner[k + 1] != k + 2) continue;
            const auto function = m_Functions.find(src.T(k));
            if (function == m_Functions.end()) continue;
            const auto& [file, body] = function->second;
            for (const std::string& object : TargetObjects(m_Sources[file], body, depth + 1))
                objects.insert(object);
        }
        return objects;
    }

    // Functions of the game without parameters, by name, with their bodies (a name defined twice is left out).
    void FindFunctions()
    {
        std::set<std::string> twice;
        for (size_t f = 0; f < m_Sources.size(); ++f)
        {
            const Source& src = m_Sources[f];
            for (size_t i = 1; i + 1 < src.tokens.size(); ++i)
            {
                if (!IsIdent(src.T(i - 1)) || src.T(i) != "(" || src.partner[i] != i + 1) continue;
                const size_t body = BodyAfter(src, i);
                if (body == SIZE_MAX) continue;
                if (!m_Functions.emplace(src.T(i - 1), std::make_pair(f, Range{body + 1, src.partner[body]})).second)
                    twice.insert(src.T(i - 1));
            }
        }
        for (const std::string& name : twice)
            m_Functions.erase(name);
    }

    // The objects whose instance a use of a record works on when that is another instance than the code's own:
    // Get/Set on self inside the body of a with over known objects, or GetOn/SetOn with a known target.
    // Empty when the use is on the code's own instance or the instance is not known.
    std::set<std::string> ForeignObjects(size_t file, size_t t) const
    {
        const Source& src = m_Sources[file];
        size_t call = SIZE_MAX;
        for (size_t k = t; k-- > 0;)
            if (src.T(k) == "(" && src.partner[k] > t)
            {
                call = k;
                break;
            }
        if (call == SIZE_MAX) return {};
        const std::string callee = Callee(src, call);
        const std::vector<Range> args = Elements(src, call);
        if (args.size() < 2 || args[1].begin != t) return {};
        if (callee == "GetOn" || callee == "SetOn") return TargetObjects(src, args[0]);
        static const std::set<std::string> direct = {"Get", "GetReal", "GetAt", "Set", "SetAt", "Exists"};
        if (!direct.count(callee) || args[0].end != args[0].begin + 1 || src.T(args[0].begin) != "self") return {};
        // The innermost with around the use, when the use lies in its body; a lambda of its own that takes an
        // instance in between hides it.
        for (size_t k = call; k-- > 0;)
        {
            if (src.T(k) != "(" || src.partner[k] < t) continue;
            if (k > 0 && src.T(k - 1) == "]")
                for (size_t q = k + 1; q < src.partner[k]; ++q)
                    if (src.T(q) == "self") return {};
            if (Callee(src, k) != "With") continue;
            const std::vector<Range> with = Elements(src, k);
            if (with.size() != 4 || t < with[3].begin) return {};
            return TargetObjects(src, with[0]);
        }
        return {};
    }

    // Instance variables read through another instance (a with over an object or over the instance a global
    // holds, or a target's variable) before anything writes them there: nothing written on that object by its
    // own code or by code elsewhere, and no write earlier in the same function. Such a read depends on the
    // order of play alone and fails on the first path that reaches it before the write: a variable read on a
    // controller that starts without it, for one. A read after an Exists of it in the same function is safe.
    int ForeignCheck()
    {
        if (m_Parents.empty()) return 0;
        FindFunctions();
        FindInstanceGlobals();
        struct Write
        {
            std::set<std::string> objects; // empty: any
            size_t file, token;
        };
        std::map<std::string, std::vector<Write>> writes;
        struct Read
        {
            std::string name;
            std::set<std::string> objects;
            size_t file, token;
        };
        std::vector<Read> reads;
        static const std::set<std::string> direct = {"Get", "GetReal", "GetAt", "Set", "SetAt"};
        for (const UseSite& use : m_Uses)
        {
            if (!(use.mask & (kInstanceRead | kInstanceWrite | kUnknown))) continue;
            const std::set<std::string> foreign = ForeignObjects(use.file, use.token);
            if (use.mask & (kInstanceWrite | kUnknown))
            {
                std::set<std::string> objects = foreign;
                const Source& src = m_Sources[use.file];
                const size_t t = use.token;
                bool own = foreign.empty() && !(use.mask & kUnknown) && t >= 4 && src.T(t - 1) == "," &&
                           src.T(t - 2) == "self" && src.T(t - 3) == "(" && direct.count(src.T(t - 4));
                const Context* context = own ? ContextOf(use.file, t, own) : nullptr;
                if (own && context != nullptr && !context->any) objects = context->objects;
                writes[use.name].push_back({objects, use.file, use.token});
            }
            if ((use.mask & kInstanceRead) && !foreign.empty())
            {
                reads.push_back({use.name, foreign, use.file, use.token});
                for (const std::string& object : foreign)
                    m_ForeignList.push_back(use.name + " on " + object + " at " + m_Sources[use.file].Where(use.token));
            }
        }
        m_ForeignReads = reads.size();
        int listed = 0;
        std::set<std::pair<std::string, std::string>> done;
        for (const Read& read : reads)
        {
            const Source& src = m_Sources[read.file];
            const Range function = FunctionAround(src, read.token);
            auto earlier = [&](size_t file, size_t token)
            { return file != read.file || token < function.begin || token >= function.end || token < read.token; };
            bool guarded = false;
            for (const UseSite& guard : m_Uses)
                guarded = guarded || (guard.name == read.name && (guard.mask & kGuard) && guard.file == read.file &&
                                      guard.token >= function.begin && guard.token < read.token);
            if (guarded) continue;
            for (const std::string& object : read.objects)
            {
                bool written = false;
                for (const Write& w : writes[read.name])
                {
                    if (!earlier(w.file, w.token)) continue;
                    bool reaches = w.objects.empty();
                    for (const std::string& holder : w.objects)
                        reaches = reaches || Related(holder, object);
                    written = written || reaches;
                }
                if (written || !done.insert({read.name, object}).second) continue;
                const auto allowed = m_Allowed.find(object + " " + read.name);
                if (allowed != m_Allowed.end())
                {
                    std::printf("allowed: instance variable %s read on %s through another instance: %s\n",
                                read.name.c_str(), object.c_str(), allowed->second.c_str());
                    m_AllowedUsed.insert(allowed->first);
                    continue;
                }
                ++listed;
                std::printf("instance variable %s is read on %s through another instance before anything writes it "
                            "there (%s)\n",
                            read.name.c_str(), object.c_str(), src.Where(read.token).c_str());
            }
        }
        return listed;
    }

    struct Table
    {
        std::string name; // empty for an unnamed struct
        size_t file;
        std::vector<std::string> fields;
        std::set<std::string> recordFields;
    };
    struct UseSite
    {
        std::string name;
        unsigned mask;
        size_t file, token;
    };

    fs::path m_Root;
    std::vector<Source> m_Sources;
    std::set<std::string> m_Builtins;
    std::map<std::string, std::string> m_Parents; // object -> its parent ("" for none)
    std::map<std::string, std::string> m_Allowed; // "<object> <variable>" -> why the read is never reached
    std::set<std::string> m_AllowedUsed;
    std::vector<Context> m_Contexts;
    std::map<std::string, std::vector<size_t>> m_ContextsByName;
    std::set<std::string> m_RecordTypes{"VariableSlotRecord"};
    std::vector<std::set<size_t>> m_Includes; // the game files each file includes, directly or not
    std::vector<Helper> m_Helpers;
    std::map<std::string, std::vector<size_t>> m_HelpersByName;
    std::map<std::pair<size_t, size_t>, unsigned> m_HelperUse;
    std::vector<Binding> m_Bindings;
    std::vector<unsigned> m_BindingUse;
    std::map<std::pair<size_t, std::string>, size_t> m_FieldBinding;
    std::vector<Table> m_Tables;
    std::map<std::string, std::vector<std::string>> m_Reads[2];
    std::set<std::string> m_Written[2];
    std::map<std::string, std::vector<std::string>> m_Unknown;
    size_t m_UnknownCount = 0;
    size_t m_ObjectReads = 0;
    size_t m_ForeignReads = 0;
    std::vector<std::string> m_ForeignList;                         // the reads through another instance, for --verbose
    std::map<std::string, std::set<std::string>> m_InstanceGlobals; // global -> the objects whose instances it holds
    std::map<std::string, std::pair<size_t, Range>> m_Functions;    // functions without parameters
    std::vector<UseSite> m_Uses;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--verbose"))
    {
        std::fprintf(stderr, "usage: skarnhold-varcheck <source root> [--verbose]\n");
        return 2;
    }
    try
    {
        Checker checker(argv[1]);
        checker.Load();
        checker.Analyse();
        return checker.Report(argc == 3);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "skarnhold-varcheck: %s\n", e.what());
        return 2;
    }
}
