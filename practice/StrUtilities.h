#pragma once

// String routines of the practice selection. Strings are 8-bit text (UTF-8).

#include <string>

// FolderPath with a trailing backslash ensured (none added to an empty path), then each ASCII letter
// upper-cased byte by byte; every other byte stays as it is.
std::string NormalizeFolderPath(std::string FolderPath);
