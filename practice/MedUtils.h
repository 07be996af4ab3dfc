#pragma once

// Where Medisoft keeps its data.

#include <string>

// The root data path: the value "Root Data Path" of HKEY_CURRENT_USER\Software\Medisoft through
// NormalizeFolderPath, or "" when the key or the value is missing or holds no text. The registry reader's
// ERegistryException passes through.
std::string GetRootDataPath();
