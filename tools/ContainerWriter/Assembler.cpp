// Assembles listing-like text into bytecode entries and the variable, function and string records that
// refer into them.
#include "tools/ContainerWriter/Assembler.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

namespace Pack
{
namespace
{
struct OpInfo
{
    const char* name;
    // The top three bits steer the encoding: 0x80 without 0x20 takes one type, 0x40 allows an
    // operand after the word, 0x20 marks the branch group. The low five bits are the slot that the
    // old form renumbers.
    uint8_t opcode;
};

// Names are matched against the base that Line splits off, so the dotted ones match only when a
// type suffix follows them.
const OpInfo kOps[] = {
    {"conv", 0x07},   {"mul", 0x08},     {"div", 0x09},    {"rem", 0x0A},    {"mod", 0x0B},   {"add", 0x0C},
    {"sub", 0x0D},    {"and", 0x0E},     {"or", 0x0F},     {"xor", 0x10},    {"neg", 0x11},   {"not", 0x12},
    {"shl", 0x13},    {"shr", 0x14},     {"set", 0x15},    {"popv", 0x05},   {"pop", 0x45},   {"pushv", 0x80},
    {"push.i", 0x84}, {"dup", 0x86},     {"call", 0xD9},   {"ret", 0x9C},    {"exit", 0x9D},  {"popz", 0x9E},
    {"b", 0xB6},      {"bt", 0xB7},      {"bf", 0xB8},     {"pushenv", 0xBA}, {"popenv", 0xBB}, {"push", 0xC0},
    {"push.l", 0xC1}, {"push.g", 0xC2},  {"push.b", 0xC3}, {"break", 0xFF},
};

// A suffix's position in the list is its 4-bit type code, so the order is part of the encoding.
// "e" stands apart as 15, for a value held in the instruction word itself, and -1 means unknown.
int32_t TypeCode(const std::string& suffix)
{
    static const char* const names[] = {"d", "f", "i", "l", "b", "v", "s", "ds"};
    for (int32_t i = 0; i < 8; ++i)
        if (suffix == names[i]) return i;
    if (suffix == "e") return 15;
    return -1;
}

// Bytes that follow the word for a first type. Code 15 falls to the default of 0, since its value
// sits in the low 16 bits of the word.
int32_t OperandSize(int32_t type)
{
    switch (type)
    {
    case 0:
    case 3: return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7: return 4;
    default: return 0;
    }
}

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    // The cast matters: isspace is undefined for negative char values, which bytes above 127 can
    // be.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Drops a "; comment", leaving quoted text alone.
std::string StripComment(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ';' && !quoted) return line.substr(0, i);
    }
    return line;
}

struct Reference
{
    size_t at; // instruction offset
};

// A label use that Entry fills in after the last line, which is what lets code refer to labels
// further down. 'at' is the offset of the instruction, not of its operand.
struct Pending
{
    size_t at;
    std::string label;
    bool absolute = false; // the label's offset itself, in the 16-bit immediate ("push.i @label")
};

struct VariableKey
{
    std::string name;
    int32_t kind; // -5 global, -7 local, -6 built-in, -1 instance
    // Name and kind both count, so a global and a local of one name keep separate chains and
    // records.
    bool operator<(const VariableKey& o) const { return name != o.name ? name < o.name : kind < o.kind; }
};

// One object serves all entries of an assembly. Labels, references and locals start afresh in each
// entry, while the global and instance tables carry over so a name keeps its index. The options
// are held by reference and the output by pointer, so both must outlive it.
class CAssembler
{
public:
    CAssembler(const AssemblyOptions& options, Assembly* out) : m_options(options), m_out(out) {}

    // Works in passes: the lines are encoded, then labels are patched in, then the reference
    // chains are threaded, and last the finished bytes are copied out. The patches rely on all
    // offsets being final, so nothing may be emitted after the first pass.
    bool Entry(const AssemblySource& source, int32_t index, std::string* error)
    {
        m_entry = index;
        m_bytes.clear();
        m_labels.clear();
        m_pending.clear();
        m_varRefs.clear();
        m_funcRefs.clear();
        m_localNames.clear();
        m_localIndex.clear();
        std::istringstream lines(source.text);
        std::string raw;
        int32_t number = 0;
        while (std::getline(lines, raw))
        {
            ++number;
            std::string reason;
            if (!Line(StripComment(raw), &reason))
            {
                *error = source.name + ":" + std::to_string(number) + ": " + reason;
                return false;
            }
        }
        // Runs after all lines are read, so a label missing here is not defined anywhere in the
        // entry. Labels of other entries are not visible.
        for (const Pending& p : m_pending)
        {
            auto found = m_labels.find(p.label);
            if (found == m_labels.end())
            {
                *error = source.name + ": no label " + p.label;
                return false;
            }
            uint32_t w = Word(p.at);
            // This is the opcode's 0x40 bit, present when an operand may follow. The old form
            // keeps the top three bits, so the test holds there too.
            if (p.absolute && (w & 0x40000000u) != 0)
            {
                // The 32-bit operand after the word.
                SetWord(p.at + 4, uint32_t(found->second));
                continue;
            }
            if (p.absolute)
                w = (w & 0xFFFF0000u) | (uint32_t(found->second) & 0xFFFFu);
            else
            {
                // Branches count 4-byte words from the branch's own offset, not from the next
                // instruction: a branch at 8 to a label at 40 stores (40 - 8) / 4 = 8.
                const int64_t offset = (int64_t(found->second) - int64_t(p.at)) / 4;
                // The offset takes 23 bits. Bit 23 is left as it was, because "pushenv object"
                // uses it as a mark.
                w = (w & 0xFF800000u) | (uint32_t(offset) & 0x7FFFFFu);
            }
            SetWord(p.at, w);
        }
        // The chains: each reference's operand holds the distance to the next one of the same name.
        for (auto& [key, refs] : m_varRefs)
        {
            for (size_t k = 0; k < refs.size(); ++k)
            {
                // Measured between the instructions, not their operands. References at 0, 12 and
                // 40 store 12, 28 and 0, where 0 ends the chain.
                const uint32_t distance = k + 1 < refs.size() ? uint32_t(refs[k + 1] - refs[k]) : 0u;
                // The new form gives the distance 28 bits and the old form 29. The bits above are
                // the flags from VariableOperand or the listing and must survive.
                const uint32_t mask = m_options.newForm ? 0x0FFFFFFFu : 0x1FFFFFFFu;
                uint32_t operand = Word(refs[k] + 4);
                operand = (operand & ~mask) | (distance & mask);
                SetWord(refs[k] + 4, operand);
            }
            // There is one record per variable per entry. A global used in two entries gets two
            // records with the same index, each with its own count and first position.
            Variable v;
            v.name = key.name;
            v.references = uint32_t(refs.size());
            v.first = CodePosition{m_entry, uint32_t(refs[0])};
            // Built-ins are recorded under instance kind -1 and told apart by index -6, so they
            // take no slot in the instance table.
            v.instanceKind = key.kind == -6 ? -1 : key.kind;
            v.index = key.kind == -6 ? -6 : IndexOf(key);
            m_out->variables.push_back(v);
        }
        for (auto& [name, refs] : m_funcRefs)
        {
            // Calls carry no flags in the operand, so the distance takes the whole word.
            for (size_t k = 0; k < refs.size(); ++k)
                SetWord(refs[k] + 4, k + 1 < refs.size() ? uint32_t(refs[k + 1] - refs[k]) : 0u);
            Function f;
            f.name = name;
            f.references = uint32_t(refs.size());
            f.first = CodePosition{m_entry, uint32_t(refs[0])};
            m_out->functions.push_back(f);
        }
        Code code;
        code.name = source.name;
        code.bytecode = m_bytes;
        code.locals = uint16_t(m_localNames.size());
        code.arguments = source.arguments;
        m_out->code.push_back(code);
        // Entries without locals get no name list.
        if (!m_localNames.empty()) m_out->locals.push_back(LocalNames{source.name, m_localNames});
        // The largest count over all entries, handed to the writer by AddTo.
        if (int32_t(m_localNames.size()) > m_out->maxLocals) m_out->maxLocals = int32_t(m_localNames.size());
        return true;
    }

private:
    // Copies through memcpy because a byte vector promises no uint32_t object to point at. The
    // four bytes at 'at' must already exist.
    uint32_t Word(size_t at) const
    {
        uint32_t w;
        std::memcpy(&w, &m_bytes[at], 4);
        return w;
    }
    void SetWord(size_t at, uint32_t w) { std::memcpy(&m_bytes[at], &w, 4); }
    void Emit32(uint32_t w)
    {
        size_t at = m_bytes.size();
        m_bytes.resize(at + 4);
        SetWord(at, w);
    }
    void EmitBytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }

    // Gives globals and instance variables the next free number on first sight and keeps the
    // counts in the output in step. Locals are only looked up, as NoteVariable has already
    // numbered them.
    int32_t IndexOf(const VariableKey& key)
    {
        if (key.kind == -7)
        {
            auto found = m_localIndex.find(key.name);
            return found != m_localIndex.end() ? found->second : 0;
        }
        auto& table = key.kind == -5 ? m_globals : m_instances;
        auto found = table.find(key.name);
        if (found != table.end()) return found->second;
        // Read before the insertion, so the first name gets 0.
        const int32_t index = int32_t(table.size());
        table[key.name] = index;
        if (key.kind == -5)
            m_out->globals = int32_t(table.size());
        else
            m_out->instances = int32_t(table.size());
        return index;
    }

    // Equal texts share one index. Strings are only ever appended, so an index already written
    // into the code stays right.
    int32_t StringIndex(const std::string& text, bool debug)
    {
        auto& list = debug ? m_out->debugStrings : m_out->strings;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == text) return int32_t(i);
        list.push_back(text);
        return int32_t(list.size() - 1);
    }

    // The kind a variable's record takes, from its name and the scope it is used with.
    int32_t KindFor(const std::string& name, int32_t scope)
    {
        // Tested first: a built-in name is a built-in whatever scope it is written with. Scopes
        // other than global and local, such as self, other, an object number or the stack, end as
        // instance variables.
        if (m_options.builtinVariables.count(name) != 0) return -6;
        if (scope == -5) return -5;
        if (scope == -7) return -7;
        return -1;
    }

    // Records that the instruction at 'at' uses the variable. Calls come in the order of emission,
    // so the offsets in a chain rise and their distances stay positive.
    void NoteVariable(const std::string& name, int32_t scope, size_t at)
    {
        const int32_t kind = KindFor(name, scope);
        // Locals are numbered by first use within the entry, so the second new name gets 1.
        if (kind == -7 && m_localIndex.count(name) == 0)
        {
            m_localIndex[name] = int32_t(m_localNames.size());
            m_localNames.push_back(name);
        }
        // Called for its side effect: it fixes the index in order of first use. Left to the chain
        // loop in Entry, numbers would follow the map's sorted order.
        if (kind == -5 || kind == -1) IndexOf(VariableKey{name, kind});
        m_varRefs[VariableKey{name, kind}].push_back(at);
    }

    static std::optional<int32_t> ScopeCode(const std::string& s)
    {
        static const std::map<std::string, int32_t> names = {{"self", -1},  {"other", -2},   {"all", -3},
                                                              {"noone", -4}, {"global", -5}, {"builtin", -6},
                                                              {"local", -7}};
        auto found = names.find(s);
        if (found != names.end()) return found->second;
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 10);
        // The whole text must be a number, so an empty scope or one like "12x" is refused. The
        // named scopes may also be given by number, "-5" for global.
        if (!s.empty() && end != nullptr && *end == '\0') return int32_t(v);
        return std::nullopt;
    }

    // "scope.name" or "scope.name[]": the immediate and the reference word's flags.
    bool VariableOperand(const std::string& text, size_t at, uint32_t* word, uint32_t* operand, std::string* reason)
    {
        const size_t dot = text.find('.');
        if (dot == std::string::npos)
        {
            *reason = "a variable is written scope.name";
            return false;
        }
        std::string scopeText = text.substr(0, dot);
        std::string name = text.substr(dot + 1);
        bool indexed = false;
        // The length test leaves a name that is just "[]" alone.
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0)
        {
            indexed = true;
            name.resize(name.size() - 2);
        }
        // The top bit marks a plain variable; an indexed one leaves it clear.
        uint32_t flags = indexed ? 0u : 0x80000000u;
        int32_t scope = -1;
        // With "stack" the word's low half is left untouched and 0x20000000 stays clear, since the
        // text names no scope to store.
        if (scopeText == "stack")
            scope = 0;
        else
        {
            std::optional<int32_t> code = ScopeCode(scopeText);
            if (!code)
            {
                *reason = "unknown scope " + scopeText;
                return false;
            }
            scope = *code;
            flags |= 0x20000000u;
            // Scopes from 100000 up do not fit the 16-bit immediate, so the base moves into a
            // flag: 100005 is stored as 5 with 0x40000000 set.
            if (scope >= 100000)
            {
                flags |= 0x40000000u;
                scope -= 100000;
            }
            *word = (*word & 0xFFFF0000u) | (uint32_t(scope) & 0xFFFFu);
        }
        *operand = flags;
        // The base is added back so that the variable is noted under the scope as written.
        NoteVariable(name, scopeText == "stack" ? -1 : (flags & 0x40000000u ? scope + 100000 : scope), at);
        return true;
    }

    bool ParseHex(const std::string& hex, std::vector<uint8_t>* bytes)
    {
        if (hex.size() % 2 != 0) return false;
        for (size_t i = 0; i < hex.size(); i += 2)
        {
            // Each pair is parsed alone as a terminated string, and the end pointer must have
            // passed both digits. On failure the bytes before it remain in the vector, so the
            // caller must discard them.
            char part[3] = {hex[i], hex[i + 1], 0};
            char* end = nullptr;
            bytes->push_back(uint8_t(std::strtoul(part, &end, 16)));
            if (end != part + 2) return false;
        }
        return true;
    }

    // Handles one line without its comment: blank, a label, a listing line whose bytes are taken
    // over, or an instruction to encode. Returns false with a reason, to which Entry adds the
    // source name and line number.
    bool Line(const std::string& rawLine, std::string* reason)
    {
        std::string line = Trim(rawLine);
        if (line.empty()) return true;
        if (line.back() == ':' && line.find(' ') == std::string::npos)
        {
            // A label takes the offset of whatever is emitted next. Defining it again moves it,
            // and since uses are resolved at the end, all of them get the last place.
            m_labels[line.substr(0, line.size() - 1)] = m_bytes.size();
            return true;
        }
        // A line of the runner's own listing: the bytes say everything but the names.
        std::vector<uint8_t> listed;
        bool fromListing = false;
        // Recognised by column: eight characters, " : ", then hex bytes and the text, as in
        // "00000000 : 00005207 conv.i.v". The bytes are in memory order, so that one is the word
        // 0x07520000.
        if (line.size() > 11 && line[8] == ' ' && line[9] == ':' && line[10] == ' ')
        {
            std::string rest = Trim(line.substr(11));
            size_t space = rest.find(' ');
            if (space == std::string::npos || !ParseHex(rest.substr(0, space), &listed) || listed.size() < 4)
            {
                *reason = "a listing line without its bytes";
                return false;
            }
            line = Trim(rest.substr(space));
            fromListing = true;
        }
        size_t space = line.find_first_of(" \t");
        std::string mnemonic = line.substr(0, space);
        std::string operandText = space == std::string::npos ? "" : Trim(line.substr(space));
        std::optional<int32_t> immediate;
        if (!fromListing)
        {
            // A trailing "#n" sets the low 16 bits of the word directly. Operands with a quote are
            // skipped because a string may contain "#", and listing lines because their bytes
            // already hold the value.
            size_t hash = operandText.rfind('#');
            if (hash != std::string::npos && operandText.find('"') == std::string::npos)
            {
                immediate = int32_t(std::strtol(operandText.c_str() + hash + 1, nullptr, 0));
                operandText = Trim(operandText.substr(0, hash));
            }
        }

        // Split the mnemonic into its base and type suffixes; the specialised pushes keep their own dot.
        std::vector<std::string> parts;
        {
            size_t start = 0;
            while (true)
            {
                size_t dot = mnemonic.find('.', start);
                parts.push_back(mnemonic.substr(start, dot - start));
                if (dot == std::string::npos) break;
                start = dot + 1;
            }
        }
        std::string base = parts[0];
        size_t firstSuffix = 1;
        // Three parts are needed for a specialised push: "push.i.e" becomes base "push.i" with
        // type e, while "push.i" is a plain push of type i with a 32-bit operand.
        if (base == "push" && parts.size() >= 3)
        {
            base += "." + parts[1];
            firstSuffix = 2;
        }
        // Nothing is emitted for this line yet, so this is where its word will start. References
        // and pending labels are noted under it.
        const size_t at = m_bytes.size();
        if (fromListing)
        {
            uint32_t w;
            std::memcpy(&w, listed.data(), 4);
            const uint8_t opcode = uint8_t(w >> 24);
            const int32_t t1 = int32_t((w >> 16) & 0xF);
            // Emitted first and then patched in place, because only names and strings need new
            // operands. Branch offsets stay as listed, and the bytes are not converted between the
            // old and new form.
            EmitBytes(listed.data(), listed.size());
            if (listed.size() >= 8 && t1 == 5 && operandText.size() > 2 && operandText.front() == '$' &&
                operandText != "$unknown$")
            {
                const std::string name = operandText.substr(1, operandText.size() - 2);
                // Sign-extends the 16-bit scope, so 0xFFFB reads as -5, global.
                int32_t scope = int32_t(int16_t(w & 0xFFFF));
                uint32_t operand = Word(at + 4);
                if ((operand & 0x40000000u) != 0) scope += 100000;
                // Only the flags survive: the chain writes the rest.
                SetWord(at + 4, operand & 0xF0000000u);
                // These two opcodes imply their scope, so it is taken from the opcode rather than
                // from the immediate.
                NoteVariable(name, opcode == 0xC2 ? -5 : opcode == 0xC1 ? -7 : scope, at);
            }
            else if (listed.size() >= 8 && opcode == 0xD9 && !operandText.empty() &&
                     !std::isdigit(static_cast<unsigned char>(operandText[0])) && operandText[0] != '-')
            {
                // Only named calls join a chain; an operand starting with a digit or minus keeps
                // the id in its bytes.
                m_funcRefs[operandText].push_back(at);
            }
            else if (listed.size() >= 8 && (t1 == 6 || t1 == 7) && operandText.size() >= 2 && operandText.front() == '"')
            {
                // The listed index belongs to another string list, so the text is looked up or
                // added here and the operand replaced.
                int32_t index = StringIndex(operandText.substr(1, operandText.size() - 2), t1 == 7);
                SetWord(at + 4, uint32_t(index));
            }
            return true;
        }

        const OpInfo* op = nullptr;
        for (const OpInfo& o : kOps)
            if (base == o.name) op = &o;
        if (op == nullptr)
        {
            *reason = "unknown instruction " + mnemonic;
            return false;
        }
        std::vector<int32_t> types;
        for (size_t i = firstSuffix; i < parts.size(); ++i)
        {
            int32_t t = TypeCode(parts[i]);
            if (t < 0)
            {
                *reason = "unknown type suffix ." + parts[i];
                return false;
            }
            types.push_back(t);
        }
        uint8_t opcode = op->opcode;
        const bool branch = (opcode & 0x20) != 0;
        const bool single = !branch && (opcode & 0x80) != 0;
        // This opcode lacks the 0x40 bit, so no function operand follows the word.
        if (base == "call" && !types.empty() && types[0] == 5) opcode = 0x99;
        // "push" with an immediate type has no operand: the value is in the word.
        if (base == "push" && !types.empty() && types[0] == 15) opcode = 0xC0;
        // Without suffixes the types default to 0, which is "d"; break defaults to 15 and so has
        // no operand.
        int32_t t1 = types.size() > 0 ? types[0] : (base == "break" ? 15 : 0);
        int32_t t2 = types.size() > 1 ? types[1] : (base == "break" ? 15 : 0);
        if (single && types.size() > 1)
        {
            *reason = mnemonic + " takes one type";
            return false;
        }
        // Opcode on top, then the second type, then the first: conv.i.v is 0x07, 5 and 2, giving
        // 0x07520000.
        uint32_t w = uint32_t(opcode) << 24 | uint32_t(t2 & 0xF) << 20 | uint32_t(t1 & 0xF) << 16;
        std::vector<uint8_t> operandBytes;
        const bool hasOperand = (opcode & 0x40) != 0;
        const int32_t size = hasOperand ? OperandSize(t1) : 0;

        // Accepts only text that strtod reads to its end, so callers can tell a missing or
        // malformed number from a real 0.
        auto number = [&](const std::string& s) -> std::optional<double> {
            if (s.empty()) return std::nullopt;
            char* end = nullptr;
            double v = std::strtod(s.c_str(), &end);
            if (end == nullptr || *end != '\0') return std::nullopt;
            return v;
        };

        if (branch)
        {
            if (base == "break")
            {
                // Negative values are kept as 16-bit two's complement, so -9 becomes 0xFFF7. Going
                // through int32_t first matters, as converting a negative double straight to
                // unsigned is undefined.
                std::optional<double> v = number(operandText);
                w = (w & 0xFFFF0000u) | (uint32_t(int32_t(v.value_or(0))) & 0xFFFFu);
            }
            else if (base == "popenv" && operandText == "exit")
                w = (w & 0xFF00FFFFu) | 0x00F00000u;
            else if (operandText.rfind("0x", 0) == 0)
            {
                const int64_t target = std::strtoll(operandText.c_str(), nullptr, 16);
                // A hex target is an offset in this entry and needs no label: from 0x10 to 0x04 is
                // -3 words, stored as 0x7FFFFD.
                w = (w & 0xFF800000u) | (uint32_t((target - int64_t(at)) / 4) & 0x7FFFFFu);
            }
            else if (base == "pushenv" && operandText.rfind("object ", 0) == 0)
            {
                // A script object on the stack is the target.
                w |= 0x800000u;
                m_pending.push_back(Pending{at, Trim(operandText.substr(7))});
            }
            else if (!operandText.empty())
                m_pending.push_back(Pending{at, operandText});
            else
            {
                *reason = mnemonic + " needs a target";
                return false;
            }
        }
        else if (base == "push" && t1 == 15 && operandText.rfind("@", 0) == 0)
            m_pending.push_back(Pending{at, operandText.substr(1), true});
        else if (base == "push.i" || (base == "push" && t1 == 15) || (base == "pushv" && t1 == 15))
        {
            // The value lives in the low half of the word, so only 16 bits survive. Text that is
            // not a number counts as 0.
            std::optional<double> v = number(operandText);
            w = (w & 0xFFFF0000u) | (uint32_t(int32_t(v.value_or(0))) & 0xFFFFu);
        }
        else if (base == "set")
        {
            static const std::map<std::string, int32_t> kinds = {{"lt", 1}, {"le", 2}, {"eq", 3},
                                                                 {"ne", 4}, {"ge", 5}, {"gt", 6}};
            // The comparison goes into bits 8 to 15: "set.v.v lt" becomes 0x15550100.
            auto found = kinds.find(operandText);
            int32_t kind = found != kinds.end() ? found->second : int32_t(number(operandText).value_or(0));
            w |= uint32_t(kind & 0xFF) << 8;
        }
        else if (base == "dup")
            w |= uint32_t(int32_t(number(operandText).value_or(0))) & 0xFFFFu;
        else if (base == "call")
        {
            // Written as a name and an argument count separated by blanks; a missing count is 0.
            std::istringstream parts2(operandText);
            std::string name;
            int32_t count = 0;
            parts2 >> name >> count;
            w |= uint32_t(count) & 0xFFFFu;
            if (opcode == 0xD9)
            {
                if (name.empty())
                {
                    *reason = "call needs a function";
                    return false;
                }
                // A numeric id is written straight into the operand and takes no part in the
                // chains, so it gets no function record.
                if (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '-')
                {
                    const uint32_t id = uint32_t(std::strtol(name.c_str(), nullptr, 10));
                    operandBytes.resize(4);
                    std::memcpy(operandBytes.data(), &id, 4);
                }
                else
                {
                    m_funcRefs[name].push_back(at);
                    // Placeholder that Entry replaces with the distance to the next call of the
                    // same name.
                    operandBytes.assign(4, 0);
                }
            }
        }
        else if ((base == "push" || base == "pushv" || base == "pop" || base == "popv" || base == "push.l" ||
                  base == "push.g" || base == "push.b") &&
                 (t1 == 5 || base == "pop" || base == "popv"))
        {
            if (base == "popv" || base == "pushv")
            {
                // These two name a scope and no variable, so it goes in the immediate; an unknown
                // one becomes -1, self.
                std::optional<int32_t> code = ScopeCode(operandText);
                w |= uint32_t(code.value_or(-1)) & 0xFFFFu;
            }
            else if (base == "pop" && t1 == 15)
            {
                // The swap form: the immediate says it all.
            }
            else
            {
                uint32_t operand = 0;
                std::string text = operandText;
                // The specialised pushes already say the scope, so it may be left out: "push.l.v
                // x" is read as "local.x".
                if (base == "push.l" && text.rfind("local.", 0) != 0) text = "local." + text;
                if (base == "push.g" && text.rfind("global.", 0) != 0) text = "global." + text;
                if (base == "push.b" && text.rfind("builtin.", 0) != 0 && text.find('.') == std::string::npos)
                    text = "self." + text;
                if (!VariableOperand(text, at, &w, &operand, reason)) return false;
                operandBytes.resize(4);
                std::memcpy(operandBytes.data(), &operand, 4);
            }
        }
        else if (hasOperand && size > 0)
        {
            operandBytes.resize(size_t(size));
            if (t1 == 6 || t1 == 7)
            {
                if (operandText.size() < 2 || operandText.front() != '"' || operandText.back() != '"')
                {
                    *reason = "a string is written in double quotes";
                    return false;
                }
                // The text between the outer quotes is taken as it stands, with no escape
                // sequences decoded.
                const int32_t index = StringIndex(operandText.substr(1, operandText.size() - 2), t1 == 7);
                std::memcpy(operandBytes.data(), &index, 4);
            }
            else if (t1 == 4)
            {
                // Booleans fill a whole 32-bit operand, like integers.
                const int32_t v = operandText == "true" ? 1 : operandText == "false" ? 0 : int32_t(number(operandText).value_or(0));
                std::memcpy(operandBytes.data(), &v, 4);
            }
            else if (t1 == 2 && operandText.rfind("@", 0) == 0)
                m_pending.push_back(Pending{at, operandText.substr(1), true});
            else
            {
                // For integers this only checks that there is a number. The value is parsed again
                // below, since a double is exact only up to 2^53 and would turn 9007199254740993
                // into 9007199254740992.
                std::optional<double> v = number(operandText);
                if (!v)
                {
                    *reason = "a number is missing";
                    return false;
                }
                if (t1 == 0)
                    std::memcpy(operandBytes.data(), &*v, 8);
                else if (t1 == 1)
                {
                    const float f = float(*v);
                    std::memcpy(operandBytes.data(), &f, 4);
                }
                else if (t1 == 2)
                {
                    // Base 0 lets hex be written with 0x, and a leading 0 means octal.
                    const int32_t i = int32_t(std::strtoll(operandText.c_str(), nullptr, 0));
                    std::memcpy(operandBytes.data(), &i, 4);
                }
                else if (t1 == 3)
                {
                    const int64_t l = std::strtoll(operandText.c_str(), nullptr, 0);
                    std::memcpy(operandBytes.data(), &l, 8);
                }
            }
        }
        // Applied after the operand handling, so an explicit "#n" wins over the low half set
        // there.
        if (immediate) w = (w & 0xFFFF0000u) | (uint32_t(*immediate) & 0xFFFFu);
        if (!m_options.newForm)
        {
            // The old form numbers the handlers differently; the loader maps them back.
            const uint32_t slot = opcode & 0x1Fu;
            uint32_t old;
            if (slot == 0)
                old = 0;
            else if (slot >= 5 && slot <= 20)
                old = slot - 4;
            else if (slot == 21)
                old = 0x10 + ((w >> 8) & 0x7);
            else if (slot >= 22 && slot <= 29)
                old = slot + 1;
            else if (slot == 30 || slot == 31)
                old = 0x1F;
            else
            {
                *reason = mnemonic + " has no old form";
                return false;
            }
            // The top three bits stay, which keeps popz (0x9F) and break (0xFF) apart though both
            // get 0x1F.
            w = (w & 0xE0FFFFFFu) | (old << 24);
        }
        // The first type decides the instruction's length, so the operand is padded with zeros or
        // cut to match. A break.i, for example, gets four zero bytes.
        if (int32_t(operandBytes.size()) != size) operandBytes.resize(size_t(size));
        // The only place an encoded line reaches the buffer, so a line that fails above adds no
        // bytes.
        Emit32(w);
        EmitBytes(operandBytes.data(), operandBytes.size());
        return true;
    }

    const AssemblyOptions& m_options;
    Assembly* m_out;
    int32_t m_entry = 0;
    std::vector<uint8_t> m_bytes;
    std::map<std::string, size_t> m_labels;
    std::vector<Pending> m_pending;
    // Offsets of the using instructions, in rising order. A key exists only once it has a
    // reference, so Entry may read refs[0].
    std::map<VariableKey, std::vector<size_t>> m_varRefs;
    std::map<std::string, std::vector<size_t>> m_funcRefs;
    // Names in index order; m_localIndex is the reverse lookup, and the two must grow together.
    std::vector<std::string> m_localNames;
    std::map<std::string, int32_t> m_localIndex;
    // These two tables are not cleared between entries, as their indices are shared by the whole
    // assembly.
    std::map<std::string, int32_t> m_globals;
    std::map<std::string, int32_t> m_instances;
};
} // namespace

bool Assemble(const std::vector<AssemblySource>& sources, const AssemblyOptions& options, Assembly* out,
              std::string* error)
{
    *out = Assembly{};
    // The output is emptied first. Assembly stops at the first bad entry, so after a failure it
    // still holds the entries before that one and should not be used as a complete result.
    CAssembler assembler(options, out);
    for (size_t i = 0; i < sources.size(); ++i)
        if (!assembler.Entry(sources[i], int32_t(i), error)) return false;
    return true;
}

// Hands the results to the writer. Variable and function records point at code by entry number and
// offset within the entry, not by file address, so the code list must keep its order.
void Assembly::AddTo(CContainerWriter& writer) const
{
    writer.AddStrings(strings);
    writer.AddCode(code);
    writer.AddVariables(variables, globals, instances, maxLocals);
    writer.AddFunctions(functions, locals);
}

} // namespace Pack
