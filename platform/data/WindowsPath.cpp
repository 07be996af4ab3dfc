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

bool startsWithDrive(const QString& path)
{
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() && path[0].unicode() < 128;
}

QString joined(const QString& root, const QStringList& names)
{
    return QDir::cleanPath(root + QLatin1Char('/') + names.join(QLatin1Char('/')));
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
    if (exact.exists() || exact.isSymLink())
        return name;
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

    if (startsWithDrive(path)) {
        const QString prefix = WinePrefixFolder();
        const QString drive = path.left(2).toLower();
        if (prefix.isEmpty())
            failToResolve(path,
                QStringLiteral("drive %1 is not mapped: WINEPREFIX names no absolute folder").arg(drive.toUpper()));
        const QString devices = prefix + QStringLiteral("/dosdevices");
        if (!QFileInfo(devices).isDir())
            failToResolve(path,
                QStringLiteral("drive %1 is not mapped: there is no Wine prefix folder '%2'")
                    .arg(drive.toUpper(), devices));
        const QString link = FindEntryIgnoringCase(devices, drive);
        if (link.isEmpty() || !QFileInfo(devices + QLatin1Char('/') + link).isDir())
            failToResolve(path,
                QStringLiteral("drive %1 is not mapped: '%2' has no folder '%3'").arg(drive.toUpper(), devices, drive));
        root = devices + QLatin1Char('/') + link;
        rest = rest.mid(2);
    } else if (!rest.startsWith(QLatin1Char('/'))) {
        names = QDir::currentPath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }

    for (const QString& name : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("."))
            continue;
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
