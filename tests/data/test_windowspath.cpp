#include "platform/core/Exceptions.h"
#include "platform/data/WindowsPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A Wine prefix whose drive C: holds MediData/Tutor, the folders Exact and EXACT, and a file notes.txt.
class TestWindowsPath : public QObject {
    Q_OBJECT
    QTemporaryDir temp_;
    QString realDriveC_;
    QString driveC_; // as resolved: through the dosdevices link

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
        QVERIFY(QDir().mkpath(realDriveC_ + QStringLiteral("/MediData/EXACT")));
        QFile notes(realDriveC_ + QStringLiteral("/MediData/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:")));
        qputenv("WINEPREFIX", prefix.toUtf8());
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
        QTest::newRow("the drive alone") << "C:\\"
                                         << "";
        QTest::newRow("dot and dot-dot") << "C:\\MediData\\.\\Tutor\\..\\Tutor"
                                         << "MediData/Tutor";
        QTest::newRow("an exact match wins over another case") << "C:\\MediData\\EXACT"
                                                               << "MediData/EXACT";
        QTest::newRow("the other exact match") << "C:\\MediData\\Exact"
                                               << "MediData/Exact";
    }
    void resolves()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(ResolveWindowsFolder(path), QDir::cleanPath(driveC_ + QLatin1Char('/') + folder));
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
        if (path.contains(QLatin1String("%1")))
            path = path.arg(realDriveC_);
        QCOMPARE(ResolveWindowsFolder(path), realDriveC_ + QStringLiteral("/MediData/Tutor"));
    }

    void fails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("missing");

        QTest::newRow("a missing folder")
            << "C:\\MediData\\Moved\\" << QStringLiteral("there is no folder 'Moved' in '%1/MediData'");
        QTest::newRow("a missing folder on the way")
            << "C:\\Gone\\Tutor" << QStringLiteral("there is no folder 'Gone' in '%1'");
        QTest::newRow("a file, not a folder")
            << "C:\\MediData\\NOTES.TXT" << QStringLiteral("'notes.txt' in '%1/MediData' is not a folder");
        QTest::newRow("a drive that is not mapped") << "Q:\\MediData" << QStringLiteral("drive Q: is not mapped");
    }
    void fails()
    {
        QFETCH(QString, path);
        QFETCH(QString, missing);
        try {
            ResolveWindowsFolder(path);
            QFAIL("resolved a path that does not exist");
        } catch (const EADSDatabaseError& error) {
            const QString message = QString::fromStdString(error.Message());
            QVERIFY2(message.startsWith(QStringLiteral("Cannot connect to '%1': ").arg(path)), qPrintable(message));
            if (missing.contains(QLatin1String("%1")))
                missing = missing.arg(driveC_);
            QVERIFY2(message.contains(missing), qPrintable(message));
        }
    }

    void defaultPrefixIsDotWineInHome()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".wine/dosdevices"))));
        QVERIFY(QFile::link(realDriveC_, home.filePath(QStringLiteral(".wine/dosdevices/c:"))));
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedPrefix = qgetenv("WINEPREFIX");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("WINEPREFIX", "");
        const QString resolved = ResolveWindowsFolder(QStringLiteral("C:\\MediData"));
        qputenv("HOME", savedHome);
        qputenv("WINEPREFIX", savedPrefix);
        QCOMPARE(resolved, home.filePath(QStringLiteral(".wine/dosdevices/c:/MediData")));
    }

    // Drive letters go through the same prefix as the registry, which refuses a relative one.
    void relativePrefixMapsNoDrive()
    {
        const QByteArray savedPrefix = qgetenv("WINEPREFIX");
        const QString cwd = QDir::currentPath();
        QTemporaryDir work;
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("prefix/dosdevices"))));
        QVERIFY(QFile::link(realDriveC_, work.filePath(QStringLiteral("prefix/dosdevices/c:"))));
        QDir::setCurrent(work.path());
        qputenv("WINEPREFIX", "prefix");
        QString message;
        try {
            ResolveWindowsFolder(QStringLiteral("C:\\MediData"));
        } catch (const EADSDatabaseError& error) {
            message = QString::fromStdString(error.Message());
        }
        qputenv("WINEPREFIX", savedPrefix);
        QDir::setCurrent(cwd);
        QVERIFY2(message.contains(QLatin1String("drive C: is not mapped: WINEPREFIX names no absolute folder")),
            qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestWindowsPath)
#include "test_windowspath.moc"
