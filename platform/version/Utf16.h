#pragma once

// Conversions between UTF-16 (the version block's text) and UTF-8 (this system's 8-bit text).
// Ill-formed input never fails: each broken sequence becomes U+FFFD.

#include <string>
#include <string_view>

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
