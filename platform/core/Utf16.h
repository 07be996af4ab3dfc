#pragma once

// Conversions between UTF-16 (the text of registry files and version blocks) and UTF-8 (this system's 8-bit text).
// Ill-formed input never fails: each broken sequence becomes U+FFFD.

#include <string>
#include <string_view>

// Appends one code point (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t code);
void AppendUtf16(std::u16string& out, char32_t code);

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
