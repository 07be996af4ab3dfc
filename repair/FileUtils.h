#pragma once

// File utilities of the program.

#include <string>

// Reads the values "FileVersion" and "ProductVersion" of the string table "040904E4" in the version information
// of `FileName`. A file without version information (or one that cannot be read) empties both outputs; otherwise
// each output is overwritten only when its value exists and keeps what the caller passed in when it does not.
// Reports no error of its own; only running out of memory (std::bad_alloc) leaves it.
void GetFileVersionStrings(const std::string& FileName, std::string& FileVersion, std::string& ProductVersion);
