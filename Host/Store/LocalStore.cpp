// The local store file: read whole, changed in memory, written to a temporary file and renamed over it.
#include "Host/Store/LocalStore.h"

#include "Host/Win32/SafeFile.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <unordered_set>

namespace
{
struct StoreFile
{
    std::vector<LocalStoreProduct> products;
    std::vector<LocalStorePurchase> purchases;
    // Lines the store does not read, written back as they are.
    std::vector<std::string> other;
};

const char* FileName()
{
    const char* name = std::getenv("SKARNHOLD_STORE_FILE");
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

// The payload as one field of a line, and back.
std::string EncodePayload(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
        if (c <= ' ' || c == '%' || c == 0x7F)
            out += {'%', kHex[c >> 4], kHex[c & 15]};
        else
            out += char(c);
    return out;
}

std::string DecodePayload(const std::string& field)
{
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '%' && i + 2 < field.size())
        {
            const int high = digit(field[i + 1]), low = digit(field[i + 2]);
            if (high >= 0 && low >= 0)
            {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// A field that is a whole number in the range of an int, with nothing after it.
bool WholeNumber(const std::string& field, int* out)
{
    std::istringstream in(field);
    return in >> *out && in.peek() == std::char_traits<char>::eof();
}

bool Load(StoreFile* file)
{
    const char* name = FileName();
    if (name == nullptr) return false;
    // A link or anything but a regular file (a named pipe would block) is not a store.
    std::vector<uint8_t> bytes;
    if (!Host_ReadWholeFile(name, true, bytes)) return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line))
    {
        // A line ended by a carriage return and a line feed reads as one ended by the line feed alone: the
        // return would stay at the end of a product's title.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "product")
        {
            LocalStoreProduct p;
            if (fields >> p.id >> p.price >> p.type)
            {
                std::getline(fields >> std::ws, p.title);
                file->products.push_back(p);
                continue;
            }
        }
        else if (kind == "purchase")
        {
            LocalStorePurchase p;
            std::string flag;
            int consumed = 0;
            // The consumed flag is a whole number: a field such as "0.5" or "1abc" is not read as a flag and
            // a payload, and the line is kept as it is.
            if (fields >> p.orderId >> p.productId >> p.token >> flag && WholeNumber(flag, &consumed))
            {
                p.consumed = consumed != 0;
                std::string payload;
                if (fields >> payload) p.payload = DecodePayload(payload);
                file->purchases.push_back(p);
                continue;
            }
        }
        if (!line.empty()) file->other.push_back(line);
    }
    return true;
}

bool Save(const StoreFile& file)
{
    const char* name = FileName();
    if (name == nullptr) return false;
    std::ostringstream out;
    for (const LocalStoreProduct& p : file.products)
        out << "product " << p.id << ' ' << p.price << ' ' << p.type << ' ' << p.title << '\n';
    for (const LocalStorePurchase& p : file.purchases)
    {
        out << "purchase " << p.orderId << ' ' << p.productId << ' ' << p.token << ' ' << (p.consumed ? 1 : 0);
        if (!p.payload.empty()) out << ' ' << EncodePayload(p.payload);
        out << '\n';
    }
    for (const std::string& line : file.other)
        out << line << '\n';
    // Written beside the store under a fresh name and renamed over it: a link planted at the store or beside
    // it is replaced, never written through.
    const std::string text = out.str();
    return Host_WriteFileAtomic(name, text.data(), text.size());
}

// The number after each "order-" and "token-" in the text (its first 19 digits at most).
void NumbersHeld(const std::string& text, std::unordered_set<size_t>* held)
{
    for (const char* prefix : {"order-", "token-"})
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        {
            size_t number = 0, digits = 0;
            for (size_t i = at + 6; i < text.size() && digits < 19 && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
                number = number * 10 + size_t(text[i] - '0');
            if (digits > 0) held->insert(number);
        }
}

// Ids come from the game: one without blanks or control characters keeps the file's lines whole. Its length
// is not limited: a catalogue line holds an id of any length, and each can be bought.
bool PlainId(const std::string& id)
{
    if (id.empty()) return false;
    for (unsigned char c : id)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}
} // namespace

bool LocalStore_Available()
{
    StoreFile file;
    return Load(&file);
}

bool LocalStore_FindProduct(const std::string& id, LocalStoreProduct* out)
{
    StoreFile file;
    if (!Load(&file)) return false;
    for (const LocalStoreProduct& p : file.products)
        if (p.id == id)
        {
            *out = p;
            return true;
        }
    return false;
}

bool LocalStore_Buy(const std::string& productId, const std::string& payload, LocalStorePurchase* out)
{
    StoreFile file;
    if (!PlainId(productId) || !Load(&file)) return false;
    bool known = false;
    for (const LocalStoreProduct& p : file.products)
        known = known || p.id == productId;
    if (!known) return false;
    // The first number whose order id and token no line of the file holds, read or not: a number that one
    // of them already has would make two purchases of one order. The numbers held are gathered once, so a
    // file whose numbers run on from its count costs one pass, not one for each number tried.
    std::unordered_set<size_t> held;
    for (const LocalStorePurchase& p : file.purchases)
    {
        NumbersHeld(p.orderId, &held);
        NumbersHeld(p.token, &held);
    }
    for (const std::string& line : file.other)
        NumbersHeld(line, &held);
    size_t n = file.purchases.size() + 1;
    while (held.count(n) != 0)
        ++n;
    LocalStorePurchase p;
    p.orderId = "order-" + std::to_string(n);
    p.productId = productId;
    p.token = "token-" + std::to_string(n);
    p.payload = payload;
    file.purchases.push_back(p);
    if (!Save(file)) return false;
    *out = p;
    return true;
}

bool LocalStore_Consume(const std::string& productId, LocalStorePurchase* out)
{
    StoreFile file;
    if (!Load(&file)) return false;
    for (LocalStorePurchase& p : file.purchases)
        if (p.productId == productId && !p.consumed)
        {
            p.consumed = true;
            if (!Save(file)) return false;
            *out = p;
            return true;
        }
    return false;
}

std::vector<LocalStorePurchase> LocalStore_OpenPurchases()
{
    StoreFile file;
    std::vector<LocalStorePurchase> open;
    if (!Load(&file)) return open;
    for (const LocalStorePurchase& p : file.purchases)
        if (!p.consumed) open.push_back(p);
    return open;
}
