/*
 * Checks how ResolveWindowsFolder turns drive paths, network paths and plain paths into folders on
 * this machine through a Wine prefix. initTestCase builds the prefix out of real folders and
 * links, then sets WINEPREFIX and the working directory, which belong to the whole process and
 * which the later tests rely on. The table-driven tests compare either the resolved folder or the
 * message of the EADSDatabaseError. Tests that need another prefix swap the environment, resolve,
 * and put the old values back before they compare.
 */
#include "platform/core/Exceptions.h"
#include "platform/data/WindowsPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A Wine prefix whose drive C: holds MediData/Tutor, the folders Exact and EXACT, and a file notes.txt, and
// whose share \\server\share is a folder elsewhere holding MediData/Tutor and share/MediData.
class TestWindowsPath : public QObject {
    Q_OBJECT
    QTemporaryDir temp_;
    // The same drive without the link; paths that name no drive are expected to resolve under it.
    QString realDriveC_;
    QString driveC_; // as resolved: through the dosdevices link
    QString devices_;
    QString share_; // as resolved: through the link dosdevices/unc/server/share

    // The message of the EADSDatabaseError that resolving `path` raises; empty when it resolves.
    static QString raisedMessage(const QString& path)
    {
        // Only EADSDatabaseError is turned into text; an exception of another type passes through
        // to the caller.
        try {
            ResolveWindowsFolder(path);
        } catch (const EADSDatabaseError& error) {
            return QString::fromStdString(error.Message());
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(temp_.isValid());
        const QString prefix = temp_.filePath(QStringLiteral("prefix"));
        realDriveC_ = prefix + QStringLiteral("/drive_c");
        driveC_ = prefix + QStringLiteral("/dosdevices/c:");
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
        QVERIFY(QDir().mkpath(realDriveC_ + QStringLiteral("/MediData/Tutor")));
        QVERIFY(QDir().mkpath(realDriveC_ + QStringLiteral("/MediData/Exact")));
        // Differs from the folder above in letter case only, so the two are separate folders only
        // on a case-sensitive file system.
        QVERIFY(QDir().mkpath(realDriveC_ + QStringLiteral("/MediData/EXACT")));
        QFile notes(realDriveC_ + QStringLiteral("/MediData/notes.txt"));
        // Opening for writing is what creates the file; it stays empty, as only its name and kind
        // matter.
        QVERIFY(notes.open(QIODevice::WriteOnly));
        // A relative link target is taken from the folder that holds the link, so ../drive_c leads
        // from dosdevices to the drive_c beside it.
        QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:")));
        devices_ = prefix + QStringLiteral("/dosdevices");
        share_ = devices_ + QStringLiteral("/unc/server/share");
        // The share's real folder lies outside the prefix, so it can be reached from the prefix
        // only through the link made below.
        const QString mount = temp_.filePath(QStringLiteral("mnt/medidata"));
        QVERIFY(QDir().mkpath(mount + QStringLiteral("/MediData/Tutor")));
        // A folder named like the share itself, needed by the dot-dot row of networkPaths_data to
        // tell two readings of the path apart.
        QVERIFY(QDir().mkpath(mount + QStringLiteral("/share/MediData")));
        // The parent of the link has to exist before QFile::link can create the share in it.
        QVERIFY(QDir().mkpath(devices_ + QStringLiteral("/unc/server")));
        QVERIFY(QFile::link(mount, share_));
        qputenv("WINEPREFIX", prefix.toUtf8());
        // The relative row of pathsWithoutDrive_data starts from this folder.
        QVERIFY(QDir::setCurrent(realDriveC_));
    }

    void resolves_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder"); // under drive C:

        QTest::newRow("drive letter and backslashes") << "C:\\MediData\\Tutor"
                                                      << "MediData/Tutor";
        QTest::newRow("names in other letter case, lower-case drive") << "c:\\MEDIDATA\\tutor"
                                                                      << "MediData/Tutor";
        QTest::newRow("trailing backslash ignored") << "C:\\MEDIDATA\\TUTOR\\"
                                                    << "MediData/Tutor";
        QTest::newRow("forward slashes") << "C:/MediData/Tutor/"
                                         << "MediData/Tutor";
        QTest::newRow("doubled separators") << "C:\\\\MediData\\\\Tutor"
                                            << "MediData/Tutor";
        // With an empty folder the expected path ends in a slash, which cleanPath removes: the
        // result is the c: link itself.
        QTest::newRow("the drive alone") << "C:\\"
                                         << "";
        // Goes into MediData, stays there, enters Tutor, steps back to MediData and enters Tutor
        // again.
        QTest::newRow("dot and dot-dot") << "C:\\MediData\\.\\Tutor\\..\\Tutor"
                                         << "MediData/Tutor";
        // Both Exact and EXACT match when letter case is ignored. This row and the next ask for
        // one each, so taking whichever is listed first would fail one of them.
        QTest::newRow("an exact match wins over another case") << "C:\\MediData\\EXACT"
                                                               << "MediData/EXACT";
        QTest::newRow("the other exact match") << "C:\\MediData\\Exact"
                                               << "MediData/Exact";
        // The path begins with two backslashes, as a network path does, yet "?" must not be taken
        // for a server name.
        QTest::newRow("the long-path prefix before a drive letter") << "\\\\?\\C:\\MediData\\Tutor"
                                                                    << "MediData/Tutor";
    }
    void resolves()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        // cleanPath works on the text alone and does not follow links, so the result must keep the
        // dosdevices link in it.
        QCOMPARE(ResolveWindowsFolder(path), QDir::cleanPath(driveC_ + QLatin1Char('/') + folder));
    }

    void networkPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder"); // under the share's root

        QTest::newRow("a mapped share") << "\\\\server\\share\\MediData\\Tutor\\"
                                        << "MediData/Tutor";
        QTest::newRow("server, share and names in other letter case") << "\\\\SERVER\\SHARE\\MEDIDATA\\TUTOR\\"
                                                                      << "MediData/Tutor";
        QTest::newRow("forward slashes") << "//server/share/MediData/Tutor"
                                         << "MediData/Tutor";
        QTest::newRow("the share alone") << "\\\\SERVER\\SHARE\\"
                                         << "";
        // At the share's root the step up goes nowhere, and "share" is then a folder inside it,
        // giving share/MediData. Climbing to the server would make "share" the share again and
        // give MediData, which exists too.
        QTest::newRow("dot-dot stops at the share's root") << "\\\\server\\share\\..\\share\\MediData"
                                                           << "share/MediData";
        QTest::newRow("dot skipped, dot-dot above the share's root") << "\\\\server\\share\\.\\..\\..\\MediData"
                                                                     << "MediData";
        QTest::newRow("the long-path prefix before UNC") << "\\\\?\\UNC\\server\\share\\MediData\\Tutor"
                                                         << "MediData/Tutor";
        QTest::newRow("the long-path prefix before unc in lower case") << "\\\\?\\unc\\SERVER\\SHARE\\MEDIDATA"
                                                                       << "MediData";
    }
    void networkPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(ResolveWindowsFolder(path), QDir::cleanPath(share_ + QLatin1Char('/') + folder));
    }

    void pathsWithoutDrive_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("relative to the working directory") << "medidata\\tutor\\";
        QTest::newRow("absolute on this machine") << "%1/medidata/TUTOR";
    }
    void pathsWithoutDrive()
    {
        QFETCH(QString, path);
        // Only the absolute row has the marker; QString::arg() warns when there is none to
        // replace.
        if (path.contains(QLatin1String("%1")))
            path = path.arg(realDriveC_);
        // Without a drive letter no drive mapping is involved, so the result lies under the real
        // folder and not under the link. Names still take the letter case found on disk.
        QCOMPARE(ResolveWindowsFolder(path), realDriveC_ + QStringLiteral("/MediData/Tutor"));
    }

    void fails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("missing"); // %1: drive C: as resolved, %2: the dosdevices folder

        QTest::newRow("a missing folder")
            << "C:\\MediData\\Moved\\" << QStringLiteral("there is no folder 'Moved' in '%1/MediData'");
        // The first missing name is reported: Gone, not the Tutor below it.
        QTest::newRow("a missing folder on the way")
            << "C:\\Gone\\Tutor" << QStringLiteral("there is no folder 'Gone' in '%1'");
        // The name is found despite its letter case, and the message gives it as it is on disk.
        QTest::newRow("a file, not a folder")
            << "C:\\MediData\\NOTES.TXT" << QStringLiteral("'notes.txt' in '%1/MediData' is not a folder");
        QTest::newRow("a drive that is not mapped") << "Q:\\MediData" << QStringLiteral("drive Q: is not mapped");
        // The message names the server as typed, but the folder looked for under unc in lower
        // case.
        QTest::newRow("a server that is not mapped")
            << "\\\\NOSUCH\\SHARE\\MEDIDATA\\"
            << QStringLiteral("server 'NOSUCH' is not mapped: '%2/unc' has no folder 'nosuch'");
        QTest::newRow("a share that is not mapped")
            << "\\\\SERVER\\OTHER\\MEDIDATA\\"
            << QStringLiteral("share 'OTHER' on server 'SERVER' is not mapped: '%2/unc/server' has no folder 'other'");
        QTest::newRow("a share that is not mapped, after the long-path prefix")
            << "\\\\?\\UNC\\server\\other\\MediData"
            << QStringLiteral("share 'other' on server 'server' is not mapped: '%2/unc/server' has no folder 'other'");
        // In the share's place ".." counts as a share name and is refused; followed as a step up,
        // it would lead out of the server's folder.
        QTest::newRow("dot-dot is no share")
            << "\\\\server\\..\\share\\MediData" << QStringLiteral("share '..' on server 'server' is not mapped");
        QTest::newRow("a missing folder on a share")
            << "\\\\SERVER\\SHARE\\MEDIDATA\\MOVED\\"
            << QStringLiteral("there is no folder 'MOVED' in '%2/unc/server/share/MediData'");
        QTest::newRow("a server without a share")
            << "\\\\SERVER\\" << QStringLiteral("the network path names no share on server 'SERVER'");
        QTest::newRow("a network path without a server")
            << "\\\\" << QStringLiteral("the network path names no server");
        QTest::newRow("the long-path prefix before neither drive nor UNC")
            << "\\\\?\\MediData\\Tutor"
            << QStringLiteral("the prefix \\\\?\\ is followed by neither a drive letter nor UNC");
    }
    void fails()
    {
        QFETCH(QString, path);
        QFETCH(QString, missing);
        try {
            ResolveWindowsFolder(path);
            // Reached only when nothing was raised; QFAIL records the failure and leaves the
            // function.
            QFAIL("resolved a path that does not exist");
        } catch (const EADSDatabaseError& error) {
            const QString message = QString::fromStdString(error.Message());
            QVERIFY2(message.startsWith(QStringLiteral("Cannot connect to '%1': ").arg(path)), qPrintable(message));
            missing.replace(QLatin1String("%1"), driveC_).replace(QLatin1String("%2"), devices_);
            // Looks for the text anywhere in the message because some rows, such as the one for
            // "..", give only part of it.
            QVERIFY2(message.contains(missing), qPrintable(message));
        }
    }

    void defaultPrefixIsDotWineInHome()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".wine/dosdevices"))));
        // Maps C: to the same real drive, so only the start of the resolved path tells which
        // prefix was used.
        QVERIFY(QFile::link(realDriveC_, home.filePath(QStringLiteral(".wine/dosdevices/c:"))));
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedPrefix = qgetenv("WINEPREFIX");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("WINEPREFIX", "");
        const QString resolved = ResolveWindowsFolder(QStringLiteral("C:\\MediData"));
        // Put back before comparing: a failed QCOMPARE returns at once and would leave the changed
        // environment to the tests that follow.
        qputenv("HOME", savedHome);
        qputenv("WINEPREFIX", savedPrefix);
        QCOMPARE(resolved, home.filePath(QStringLiteral(".wine/dosdevices/c:/MediData")));
    }

    // Drive letters and shares go through the same prefix as the registry, which refuses a relative one.
    void relativePrefixMapsNoDrive_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("missing");
        QTest::newRow("a drive letter") << "C:\\MediData"
                                        << "drive C: is not mapped: WINEPREFIX names no absolute folder";
        QTest::newRow("a network path") << "\\\\SERVER\\SHARE\\MEDIDATA"
                                        << "server 'SERVER' is not mapped: WINEPREFIX names no absolute folder";
    }
    void relativePrefixMapsNoDrive()
    {
        QFETCH(QString, path);
        QFETCH(QString, missing);
        const QByteArray savedPrefix = qgetenv("WINEPREFIX");
        const QString cwd = QDir::currentPath();
        QTemporaryDir work;
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("prefix/dosdevices/unc/server"))));
        // This link and the next make both paths resolvable from the working directory set below,
        // so the error can come only from the prefix being relative and not from a missing folder.
        QVERIFY(QFile::link(realDriveC_, work.filePath(QStringLiteral("prefix/dosdevices/c:"))));
        QVERIFY(QFile::link(share_, work.filePath(QStringLiteral("prefix/dosdevices/unc/server/share"))));
        QDir::setCurrent(work.path());
        qputenv("WINEPREFIX", "prefix");
        // The helper catches the expected error, so the lines that restore the prefix and the
        // working directory still run.
        const QString message = raisedMessage(path);
        qputenv("WINEPREFIX", savedPrefix);
        // Leaves the temporary folder before it is deleted at the end of the function.
        QDir::setCurrent(cwd);
        QVERIFY2(message.contains(missing), qPrintable(message));
    }

    // A prefix without a dosdevices folder maps neither drives nor shares.
    void prefixWithoutDosDevices_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("subject");
        QTest::newRow("a drive letter") << "C:\\MediData"
                                        << "drive C:";
        QTest::newRow("a network path") << "\\\\SERVER\\SHARE\\MEDIDATA"
                                        << "server 'SERVER'";
    }
    void prefixWithoutDosDevices()
    {
        QFETCH(QString, path);
        QFETCH(QString, subject);
        const QByteArray savedPrefix = qgetenv("WINEPREFIX");
        QTemporaryDir prefix;
        // The new folder is empty: the prefix exists and is absolute, but has no dosdevices in it.
        qputenv("WINEPREFIX", QFile::encodeName(prefix.path()));
        const QString message = raisedMessage(path);
        qputenv("WINEPREFIX", savedPrefix);
        // Compares the whole message. The three texts go into one arg() call, which fills all
        // markers in a single pass, so a percent sign inside a path is not taken for a marker.
        QCOMPARE(message,
            QStringLiteral("Cannot connect to '%1': %2 is not mapped: there is no Wine prefix folder '%3/dosdevices'")
                .arg(path, subject, prefix.path()));
    }
};

QTEST_GUILESS_MAIN(TestWindowsPath)
#include "test_windowspath.moc"
