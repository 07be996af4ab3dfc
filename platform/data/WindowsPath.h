#pragma once

// Resolution of a folder path as a Windows client under Wine names it ("C:\MediData\Tutor\") to a folder
// of this machine.

#include <QString>

// The Wine prefix: $WINEPREFIX, or ~/.wine when it is unset or empty.
QString WinePrefixFolder();

// The existing folder that `path` names, as an absolute local path. `\` and `/` both separate names, empty
// names (doubled or trailing separators) are skipped, "." and ".." are taken lexically. A drive letter resolves
// through the Wine prefix's dosdevices folder (`<x>:`), a network path \\server\share (two leading separators)
// through its folder `unc/server/share`, one leading separator starts at the root, anything else starts at the
// working directory; ".." stops at a drive's or a share's root. The long-path prefix \\?\ may stand before a
// drive letter or before UNC\server\share. Each name, the server's and the share's too, matches an entry of its
// folder without regard to case, an exact match first. Raises EADSDatabaseError naming `path` as given and what
// is missing.
QString ResolveWindowsFolder(const QString& path);

// The entry of `folder` named `name` without regard to case (an exact match first), or an empty string.
QString FindEntryIgnoringCase(const QString& folder, const QString& name);
