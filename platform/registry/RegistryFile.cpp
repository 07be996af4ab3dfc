/*
 * Loads a Wine registry file into a tree of keys and answers lookups in it. ParseRegistryText
 * takes the text line by line from one TLineReader, which ParseHexList also advances when a value
 * runs over several lines. Names are folded in case both when stored and when looked up, so both
 * sides must use the same helpers. A value that cannot be decoded is kept and marked unreadable,
 * so that a reader can tell it from an absent one.
 */
#include "platform/registry/RegistryFile.h"

#include "platform/core/Utf16.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One code point of UTF-8 text at pos. A byte that starts no valid sequence stands for itself (as Latin-1).
char32_t DecodeUtf8(std::string_view s, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(s[pos]);
    std::size_t length = 0;
    char32_t code = 0;
    // The lowest code that needs this many bytes. A lower one is an overlong form: C0 80 would
    // give 0, below 0x80, and is refused.
    char32_t smallest = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    }
    // Length is still 0 for a byte that cannot lead a sequence, such as 0x80 or 0xFF. A sequence
    // cut off by the end of the text is invalid too.
    bool valid = length != 0 && s.size() - pos >= length;
    for (std::size_t i = 1; valid && i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[pos + i]);
        valid = (next & 0xC0) == 0x80;
        code = (code << 6) | (next & 0x3F);
    }
    if (!valid || code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        // Only the lead byte is used up, so what follows is decoded on its own: E9 61 62 gives é,
        // a, b.
        ++pos;
        return lead;
    }
    pos += length;
    return code;
}

// Bytes that are not UTF-8 stand for themselves, as Latin-1.
std::u16string Latin1FallbackToUtf16(std::string_view s)
{
    std::u16string out;
    for (std::size_t pos = 0; pos < s.size();)
        AppendUtf16(out, DecodeUtf8(s, pos));
    return out;
}


// The simple upper-case mapping of the Latin, Greek and Cyrillic letters; other units stay as they are.
char16_t FoldCase(char16_t c)
{
    const auto minus = [c](int d) { return static_cast<char16_t>(c - d); };
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? minus(0x20) : c;
    // 0xF7 is the division sign amid the letters. Final sigma, 0x3C2, is left out because its
    // capital is 0x3A3, not 0x20 below it.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F)
        || (c >= 0xFF41 && c <= 0xFF5A))
        return minus(0x20);
    if (c >= 0x450 && c <= 0x45F)
        return minus(0x50);
    if (c == 0xFF)
        return 0x178;
    if (c == 0x3C2)
        return 0x3A3;
    // Runs of pairs: the upper-case letter first.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x481)
        || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return static_cast<char16_t>(c & ~1);
    // The capital is odd here: 0x13A becomes 0x139, and 0x139 stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c & 1 ? c : minus(1);
    return c;
}

std::u16string FoldName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = FoldCase(c);
    return folded;
}

// Calls f with each non-empty part of a backslash-separated path; stops when f returns false.
template <typename F> bool ForEachPart(std::u16string_view path, F f)
{
    while (!path.empty()) {
        const std::size_t end = std::min(path.find(u'\\'), path.size());
        if (end > 0 && !f(path.substr(0, end)))
            return false;
        // After the last part end + 1 lies beyond the text, and remove_prefix must not be given
        // more than the size.
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return true;
}

// Hands out views into the text, which must outlive the reader and its lines. A text ending in LF
// yields one more, empty line before the end is reported.
class TLineReader {
public:
    explicit TLineReader(std::string_view text)
        : text_(text)
    {
    }

    // The next line without its LF and one CR before it.
    std::optional<std::string_view> Next()
    {
        if (done_)
            return std::nullopt;
        std::string_view line = text_.substr(pos_);
        const std::size_t end = line.find('\n');
        if (end == std::string_view::npos) {
            done_ = true;
        } else {
            line = line.substr(0, end);
            pos_ += end + 1;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

// Unescapes the text at pos up to the first unescaped terminator; pos then stands after it.
// False when the line ends first.
bool ParseEscaped(std::string_view line, std::size_t& pos, char terminator, std::u16string& out)
{
    // When this returns false, out holds the part read so far; the callers here drop it.
    while (pos < line.size()) {
        const char c = line[pos];
        if (c == terminator) {
            ++pos;
            return true;
        }
        if (c != '\\') {
            AppendUtf16(out, DecodeUtf8(line, pos));
            continue;
        }
        // A backslash at the end of the line escapes nothing, so the text counts as unfinished.
        if (++pos == line.size())
            return false;
        const char escaped = line[pos];
        const auto control = [&](char16_t unit) {
            out += unit;
            ++pos;
        };
        switch (escaped) {
        case 'a':
            control(0x07);
            break;
        case 'b':
            control(0x08);
            break;
        case 'e':
            control(0x1B);
            break;
        case 'f':
            control(0x0C);
            break;
        case 'n':
            control(0x0A);
            break;
        case 'r':
            control(0x0D);
            break;
        case 't':
            control(0x09);
            break;
        case 'v':
            control(0x0B);
            break;
        case 'x': {
            // One UTF-16 code unit in up to four hex digits; "\x" without one is the letter itself.
            ++pos;
            unsigned unit = 0;
            int digits = 0;
            // Stops after four digits, so \x00e9a is é followed by a. A character above 0xFFFF
            // takes two such escapes, one for each surrogate.
            for (; digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0; ++digits)
                unit = unit * 16 + static_cast<unsigned>(HexDigit(line[pos++]));
            out += digits > 0 ? static_cast<char16_t>(unit) : u'x';
            break;
        }
        default:
            if (escaped >= '0' && escaped <= '7') {
                unsigned unit = 0;
                // At most three digits: \101 is 65, the letter A, and \1018 is A followed by 8.
                for (int digits = 0; digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7'; ++digits)
                    unit = unit * 8 + static_cast<unsigned>(line[pos++] - '0');
                out += static_cast<char16_t>(unit);
            } else {
                // An escaped backslash, quote or bracket stands for itself. Decoding from here
                // takes a multi-byte character whole.
                AppendUtf16(out, DecodeUtf8(line, pos));
            }
        }
    }
    return false;
}

// One to eight hex digits at pos.
std::optional<std::uint32_t> ParseHexNumber(std::string_view s, std::size_t& pos)
{
    std::uint32_t number = 0;
    int digits = 0;
    for (; pos < s.size() && HexDigit(s[pos]) >= 0; ++digits, ++pos) {
        // A ninth digit would not fit 32 bits; it makes the number invalid instead of being left
        // for the caller.
        if (digits == 8)
            return std::nullopt;
        number = number * 16 + static_cast<std::uint32_t>(HexDigit(s[pos]));
    }
    if (digits == 0)
        return std::nullopt;
    return number;
}

// A comma-separated list of one- or two-digit hex bytes. A trailing backslash continues it on the next line.
std::optional<std::vector<std::uint8_t>> ParseHexList(std::string_view rest, TLineReader& lines)
{
    // The lines are joined before any byte is read, so a malformed list still uses up its
    // continuation lines.
    std::string list;
    for (;;) {
        const std::string_view part = TrimRight(rest);
        if (part.empty() || part.back() != '\\') {
            list += part;
            break;
        }
        list += part.substr(0, part.size() - 1);
        // Taken from the caller's reader, so that parsing of entries resumes after the list. A
        // text that ends right after a backslash makes the value unreadable.
        const auto next = lines.Next();
        if (!next)
            return std::nullopt;
        rest = TrimLeft(*next);
    }

    std::vector<std::uint8_t> bytes;
    const std::string_view s = TrimLeft(list);
    // An empty list is a valid value without data, not a failure.
    if (s.empty())
        return bytes;
    // Two digits and a comma for each byte: the 8 characters of 01,02,03 reserve 3.
    bytes.reserve(s.size() / 3 + 1);
    std::size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < s.size() && IsBlank(s[pos]))
            ++pos;
    };
    // Each round needs a byte and then a comma or the end, so a trailing comma makes the list
    // invalid.
    for (;;) {
        skipBlanks();
        if (pos == s.size() || HexDigit(s[pos]) < 0)
            return std::nullopt;
        int byte = HexDigit(s[pos++]);
        if (pos < s.size() && HexDigit(s[pos]) >= 0)
            byte = byte * 16 + HexDigit(s[pos++]);
        bytes.push_back(static_cast<std::uint8_t>(byte));
        skipBlanks();
        if (pos == s.size())
            return bytes;
        if (s[pos++] != ',')
            return std::nullopt;
    }
}

// Gives UTF-16 units, low byte first, and a closing NUL unit: A becomes 41 00 00 00. Even an empty
// text has two bytes, so TRegIniFile returns it as "" and not as the default.
std::vector<std::uint8_t> TextData(std::u16string_view text)
{
    std::vector<std::uint8_t> data;
    data.reserve(2 * text.size() + 2);
    for (const char16_t unit : text) {
        data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    data.insert(data.end(), { 0, 0 });
    return data;
}

// A quoted text at pos (on its opening quote); the rest of the line is ignored.
std::optional<std::vector<std::uint8_t>> ParseQuoted(std::string_view s, std::size_t pos)
{
    std::u16string text;
    if (pos >= s.size() || s[pos] != '"' || !ParseEscaped(s, ++pos, '"', text))
        return std::nullopt;
    return TextData(text);
}

// "type(N):" at pos, pos then after the colon.
std::optional<std::uint32_t> ParseTypeNumber(std::string_view s, std::size_t& pos)
{
    const auto type = ParseHexNumber(s, pos);
    if (!type || s.substr(pos, 2) != "):")
        return std::nullopt;
    pos += 2;
    return type;
}

// The data after "name"=. A form that cannot be decoded gives a value that is not readable.
TRegValue ParseData(std::string_view s, TLineReader& lines)
{
    TRegValue value;
    // Stays unset unless a branch decodes its form completely; Readable is taken from it at the
    // end. An empty list of bytes still counts as decoded.
    std::optional<std::vector<std::uint8_t>> data;
    std::size_t pos = 0;
    if (s.starts_with('"')) {
        value.Type = REG_SZ;
        data = ParseQuoted(s, 0);
    } else if (s.starts_with("str(")) {
        // The number in brackets is the registry type in hex, so str(2) gives an expandable
        // string.
        pos = 4;
        if (const auto type = ParseTypeNumber(s, pos)) {
            value.Type = *type;
            data = ParseQuoted(s, pos);
        }
    } else if (s.starts_with("dword:")) {
        pos = 6;
        const auto number = ParseHexNumber(s, pos);
        value.Type = REG_DWORD;
        // Stored low byte first: dword:00000102 gives 02 01 00 00. Anything but blanks after the
        // digits makes the value unreadable.
        if (number && TrimLeft(s.substr(pos)).empty())
            data = std::vector<std::uint8_t> { static_cast<std::uint8_t>(*number),
                static_cast<std::uint8_t>(*number >> 8), static_cast<std::uint8_t>(*number >> 16),
                static_cast<std::uint8_t>(*number >> 24) };
    } else if (s.starts_with("hex:")) {
        value.Type = REG_BINARY;
        data = ParseHexList(s.substr(4), lines);
    } else if (s.starts_with("hex(")) {
        pos = 4;
        if (const auto type = ParseTypeNumber(s, pos)) {
            value.Type = *type;
            data = ParseHexList(s.substr(pos), lines);
        }
    }
    if (data)
        value.Data = std::move(*data);
    value.Readable = data.has_value();
    return value;
}

} // namespace

const TRegValue* TRegistryKey::FindValue(std::string_view Name) const
{
    // An empty Name finds the key's default value, which the file writes as @ and the parser
    // stores under the empty name.
    const auto found = values_.find(FoldName(Latin1FallbackToUtf16(Name)));
    return found == values_.end() ? nullptr : &found->second;
}

const TRegistryKey* TRegistryKey::FindSubkey(std::string_view Path) const
{
    // A path without any names gives this key itself. The walk stops at the first missing part,
    // before the null pointer would be followed.
    const TRegistryKey* key = this;
    ForEachPart(Latin1FallbackToUtf16(Path), [&](std::u16string_view part) {
        const auto found = key->subkeys_.find(FoldName(part));
        key = found == key->subkeys_.end() ? nullptr : found->second;
        return key != nullptr;
    });
    return key;
}

void TRegistryKey::SetValue(std::u16string_view Name, TRegValue Value)
{
    // Names that differ only in case are one value, and the later one replaces the earlier.
    values_.insert_or_assign(FoldName(Name), std::move(Value));
}

// The one key made here is the nameless root at which CreateKey starts.
TRegistryHive::TRegistryHive()
    : keys_(1)
{
}

TRegistryKey& TRegistryHive::CreateKey(std::u16string_view Path)
{
    TRegistryKey* key = &keys_.front();
    ForEachPart(Path, [&](std::u16string_view part) {
        // Parents hold plain pointers to keys in keys_, so its elements must stay in place as it
        // grows. A key that occurs twice in the text is found again here and gathers the values of
        // both places.
        TRegistryKey*& child = key->subkeys_[FoldName(part)];
        if (!child)
            child = &keys_.emplace_back();
        key = child;
        return true;
    });
    return *key;
}

std::unique_ptr<TRegistryHive> ParseRegistryText(std::string_view Text)
{
    TLineReader lines(Text);
    // The whole line must match; with any other header the text is refused before a hive is made.
    if (lines.Next() != kHeader)
        return nullptr;

    auto hive = std::make_unique<TRegistryHive>();
    // Values before the first key line, or after a key line that cannot be read, belong to no key.
    TRegistryKey* current = nullptr;
    while (const auto next = lines.Next()) {
        const std::string_view line = TrimLeft(*next);
        if (line.empty())
            continue;
        // Skips the opening bracket, quote or @. For @ the name stays empty.
        std::size_t pos = 1;
        std::u16string name;
        if (line.front() == '[') {
            // The file doubles the backslashes in a key's path; ParseEscaped makes them single,
            // and CreateKey splits the path there.
            current = ParseEscaped(line, pos, ']', name) ? &hive->CreateKey(name) : nullptr;
        } else if (line.front() == '"' || line.front() == '@') {
            if (line.front() == '"' && !ParseEscaped(line, pos, '"', name))
                continue;
            const std::string_view rest = TrimLeft(line.substr(pos));
            if (!rest.starts_with('='))
                continue;
            // Parsed even when there is no current key, because a hex list has to use up its
            // continuation lines.
            TRegValue value = ParseData(TrimLeft(rest.substr(1)), lines);
            if (current)
                current->SetValue(name, std::move(value));
        }
        // Options (#time, #class, #link, ...), comments and other lines carry nothing that is read here.
    }
    return hive;
}

std::unique_ptr<TRegistryHive> LoadRegistryFile(const std::string& FileName)
{
    // With an error code is_regular_file does not throw; a path that cannot be examined counts as
    // no file.
    std::error_code error;
    if (FileName.empty() || !std::filesystem::is_regular_file(FileName, error))
        return nullptr;
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        return nullptr;
    std::string text;
    char buffer[65536];
    // The last read comes up short and reports failure, so gcount must be tested as well or the
    // tail is lost: 70000 bytes arrive as 65536 and 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Reaching the end sets other flags; bad means a real read error, and a partly read registry
    // is not used.
    if (in.bad())
        return nullptr;
    return ParseRegistryText(text);
}

std::string WinePrefixPath()
{
    std::string folder;
    const char* prefix = std::getenv("WINEPREFIX");
    // A relative WINEPREFIX does not fall back to the home folder: it is taken here and gives an
    // empty result below.
    if (prefix && *prefix) {
        folder = prefix;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            // Without HOME the user database names the home folder. Its text lies in storage that
            // a later call may overwrite, so it is copied at once.
            const passwd* user = getpwuid(getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (home && *home)
            folder = std::string(home) + "/.wine";
    }
    if (!folder.starts_with('/'))
        return {};
    return folder;
}

std::string CurrentUserRegistryFileName()
{
    // Without a prefix the name stays empty instead of becoming /user.reg, and LoadRegistryFile
    // answers an empty name with null.
    const std::string folder = WinePrefixPath();
    return folder.empty() ? std::string() : folder + "/user.reg";
}

std::string RegValueText(const TRegValue& Value)
{
    std::u16string text;
    // Takes two bytes at a time, low byte first: 41 00 is A. The condition leaves out an odd last
    // byte and copes with empty data, where a size minus one would wrap around.
    for (std::size_t i = 0; i + 1 < Value.Data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(Value.Data[i] | (Value.Data[i + 1] << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    return Utf16ToUtf8(text);
}
