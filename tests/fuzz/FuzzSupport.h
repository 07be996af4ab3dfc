#pragma once

// What the fuzzers share: checks of properties that every input must keep (a breach aborts, which libFuzzer
// records as a crash with its input), and a scratch folder for inputs that must be read from disk.

#include <string>
#include <string_view>

#define FUZZ_CHECK(condition) ((condition) ? void() : FuzzCheckFailed(#condition, __FILE__, __LINE__))

[[noreturn]] void FuzzCheckFailed(const char* condition, const char* file, int line);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool IsUtf8(std::string_view text);

// A folder of this process, made on first use and removed when the process exits.
const std::string& ScratchFolder();

// Writes `bytes` to the file `name` in the scratch folder, replacing it; returns its path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);
