/*
 * Turns a Windows folder path into an existing local one by choosing a root and then descending
 * name by name. Drives and shares get their root from the Wine prefix, other paths start from /.
 * Each name is matched against the disk, so the result carries the spelling found there. A missing
 * mapping or folder ends in failToResolve, whose message quotes the path as the caller gave it.
 */
#include "platform/data/WindowsPath.h"

#include "platform/registry/RegistryFile.h"

#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

[[noreturn]] void failToResolve(const QString& path, const QString& what)
{
    throw EADSDatabaseError(QStringLiteral("Cannot connect to '%1': %2").arg(path, what).toStdString());
}

// The limit of 128 keeps the drive to ASCII letters; isLetter alone would also accept one such as
// é.
bool startsWithDrive(const QString& path)
{
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() && path[0].unicode() < 128;
}

// cleanPath removes the doubled slash that the root / brings: with Data and Tutor, //Data/Tutor
// becomes /Data/Tutor. With no names it drops the trailing slash.
QString joined(const QString& root, const QStringList& names)
{
    return QDir::cleanPath(root + QLatin1Char('/') + names.join(QLatin1Char('/')));
}

// The Wine prefix's dosdevices folder, which maps `subject` (a drive, a server) of `path`.
QString dosDevices(const QString& path, const QString& subject)
{
    const QString prefix = WinePrefixFolder();
    if (prefix.isEmpty())
        failToResolve(path, subject + QStringLiteral(" is not mapped: WINEPREFIX names no absolute folder"));
    const QString devices = prefix + QStringLiteral("/dosdevices");
    if (!QFileInfo(devices).isDir())
        failToResolve(
            path, subject + QStringLiteral(" is not mapped: there is no Wine prefix folder '%1'").arg(devices));
    return devices;
}

// The folder `name` in `folder` that maps `subject` of `path`: a drive's or a share's root, where ".." stops, or
// the folder of a server's shares. "." and ".." name none.
QString mappedFolder(const QString& path, const QString& subject, const QString& folder, const QString& name)
{
    // ".." exists in each folder, so as a server name it would otherwise lead out of the folder of
    // servers.
    const QString entry
        = name == QLatin1String(".") || name == QLatin1String("..") ? QString() : FindEntryIgnoringCase(folder, name);
    // isDir follows links, so a drive whose link has lost its target counts as not mapped.
    if (entry.isEmpty() || !QFileInfo(folder + QLatin1Char('/') + entry).isDir())
        failToResolve(
            path, subject + QStringLiteral(" is not mapped: '%1' has no folder '%2'").arg(folder, name.toLower()));
    return folder + QLatin1Char('/') + entry;
}

} // namespace

QString WinePrefixFolder()
{
    // The same prefix as the one whose user.reg is the registry.
    return QString::fromStdString(WinePrefixPath());
}

QString FindEntryIgnoringCase(const QString& folder, const QString& name)
{
    const QFileInfo exact(folder + QLatin1Char('/') + name);
    // exists() is false for a link without a target; isSymLink still finds it, so the caller
    // reports it as no folder rather than as missing.
    if (exact.exists() || exact.isSymLink())
        return name;
    // Sorted, so that among entries differing only in case the choice does not depend on the order
    // on disk.
    const QStringList entries
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

QString ResolveWindowsFolder(const QString& path)
{
    QString root = QStringLiteral("/");
    QStringList names;
    QString rest = path;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    bool network = rest.startsWith(QLatin1String("//"));

    // The long-path prefix: \\?\C:\... is C:\..., \\?\UNC\server\share\... is \\server\share\...
    if (rest.startsWith(QLatin1String("//?/")) || rest == QLatin1String("//?")) {
        // A bare prefix leaves nothing here, which is neither a drive nor UNC and is refused
        // below.
        rest = rest.mid(4);
        // UNC must be a whole name: UNCLE\share is not taken as a network path.
        network = rest.startsWith(QLatin1String("UNC"), Qt::CaseInsensitive)
            && (rest.size() == 3 || rest[3] == QLatin1Char('/'));
        if (network)
            rest = rest.mid(3);
        else if (!startsWithDrive(rest))
            failToResolve(path, QStringLiteral("the prefix \\\\?\\ is followed by neither a drive letter nor UNC"));
    }

    if (network) {
        QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            failToResolve(path, QStringLiteral("the network path names no server"));
        const QString server = parts.takeFirst();
        if (parts.isEmpty())
            failToResolve(path, QStringLiteral("the network path names no share on server '%1'").arg(server));
        const QString share = parts.takeFirst();
        const QString subject = QStringLiteral("server '%1'").arg(server);
        const QString shares = mappedFolder(path, subject, dosDevices(path, subject) + QStringLiteral("/unc"), server);
        root = mappedFolder(path, QStringLiteral("share '%1' on server '%2'").arg(share, server), shares, share);
        rest = parts.join(QLatin1Char('/'));
    } else if (startsWithDrive(rest)) {
        const QString drive = rest.left(2).toLower();
        const QString subject = QStringLiteral("drive ") + drive.toUpper();
        root = mappedFolder(path, subject, dosDevices(path, subject), drive);
        // C:\MediData leaves /MediData. C:MediData leaves MediData and is resolved from the
        // drive's root as well, since no working folder is kept per drive.
        rest = rest.mid(2);
    } else if (!rest.startsWith(QLatin1Char('/'))) {
        // The working directory goes into the names, not the root, so ".." can climb out of it up
        // to /.
        names = QDir::currentPath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }

    for (const QString& name : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("."))
            continue;
        // A name is looked up before a following ".." takes it away, so Missing\..\Tutor fails
        // when Missing does not exist.
        if (name == QLatin1String("..")) {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        const QString folder = joined(root, names);
        const QString entry = FindEntryIgnoringCase(folder, name);
        if (entry.isEmpty())
            failToResolve(path, QStringLiteral("there is no folder '%1' in '%2'").arg(name, folder));
        if (!QFileInfo(folder + QLatin1Char('/') + entry).isDir())
            failToResolve(path, QStringLiteral("'%1' in '%2' is not a folder").arg(entry, folder));
        names.append(entry);
    }
    return joined(root, names);
}
