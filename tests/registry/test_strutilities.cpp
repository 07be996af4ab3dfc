/*
 * Pins down how a folder path is normalized: ASCII letters go to upper case, and a backslash is
 * added unless the path is empty or already ends in one. The rows pair inputs with the exact bytes
 * expected, and one test function runs them all.
 */
#include "practice/StrUtilities.h"

#include <QtTest>

class TestStrUtilities : public QObject {
    Q_OBJECT
private slots:
    void normalizeFolderPath_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("normalized");
        QTest::newRow("backslash appended, letters upper-cased")
            << QByteArray("c:\\data\\root") << QByteArray("C:\\DATA\\ROOT\\");
        QTest::newRow("a trailing backslash is kept, none added")
            << QByteArray("C:\\DATA\\") << QByteArray("C:\\DATA\\");
        QTest::newRow("two trailing backslashes stay two") << QByteArray("c:\\data\\\\") << QByteArray("C:\\DATA\\\\");
        QTest::newRow("a single backslash") << QByteArray("\\") << QByteArray("\\");
        QTest::newRow("a UNC path") << QByteArray("\\\\server\\share\\data") << QByteArray("\\\\SERVER\\SHARE\\DATA\\");
        // The UTF-8 bytes c3 a9 must come through unchanged; an upper-cased É would be c3 89.
        QTest::newRow("letters outside ASCII keep their case")
            << QByteArray("c:\\caf\xc3\xa9") << QByteArray("C:\\CAF\xc3\xa9\\");
        QTest::newRow("digits, blanks and punctuation stay")
            << QByteArray("d:\\My Data 2_x-y.z!") << QByteArray("D:\\MY DATA 2_X-Y.Z!\\");
        QTest::newRow("a forward slash is no separator") << QByteArray("c:/data/") << QByteArray("C:/DATA/\\");
        QTest::newRow("a trailing blank is not trimmed") << QByteArray("c:\\data ") << QByteArray("C:\\DATA \\");
        QTest::newRow("environment names are not expanded")
            << QByteArray("%appdata%\\medi") << QByteArray("%APPDATA%\\MEDI\\");
        // In ASCII, ` and { stand just outside a-z, @ and [ just outside A-Z, so a range check
        // that is off by one shows up here.
        QTest::newRow("bytes next to the letter range stay") << QByteArray("`{@[") << QByteArray("`{@[\\");
        // A backslash added here would turn no path into a root.
        QTest::newRow("the empty path stays empty") << QByteArray("") << QByteArray("");
    }
    void normalizeFolderPath()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, normalized);
        QCOMPARE(QByteArray::fromStdString(NormalizeFolderPath(path.toStdString())), normalized);
    }
};

QTEST_GUILESS_MAIN(TestStrUtilities)
#include "test_strutilities.moc"
