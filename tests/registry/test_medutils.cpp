/*
 * Checks GetRootDataPath by writing a user.reg into a temporary Wine prefix, calling it, and
 * comparing the returned bytes or the exception text. The large table covers how registry text is
 * decoded, when the result is empty and when an exception is raised; the smaller tests cover how
 * the prefix is found and that each call reads the file again. WINEPREFIX, HOME and the current
 * directory belong to the whole process, so each test sets them before the call and restores them
 * on every exit path. A WinePrefix must therefore exist before the first read.
 */
#include "practice/MedUtils.h"

#include "WinePrefix.h"
#include "platform/core/Exceptions.h"

#include <QtTest>

namespace {

// The result of GetRootDataPath as bytes, or the message of the ERegistryException it raised.
struct Outcome {
    // Stays empty when an exception was raised, so an error row expects an empty path as well.
    QByteArray path;
    QString error;
};

// Turns an ERegistryException into data, so one table can hold both results and errors. Exceptions
// of other types pass through and fail the test.
Outcome ReadRootDataPath()
{
    try {
        // The bytes are taken over without conversion, which lets the rows compare exact UTF-8.
        return { QByteArray::fromStdString(GetRootDataPath()), {} };
    } catch (const ERegistryException& e) {
        return { {}, QString::fromStdString(e.Message()) };
    }
}

const QString kInvalidType = QStringLiteral("Invalid data type for 'Root Data Path'");
const QString kFailed = QStringLiteral("Failed to get data for 'Root Data Path'");

} // namespace

class TestMedUtils : public QObject {
    Q_OBJECT
private slots:
    // The rows come in three groups: a decoded path, an empty path without error, and an error. A
    // path that is found comes back with its ASCII letters in upper case and a backslash added:
    // c:\medidata gives C:\MEDIDATA\.
    void rootDataPath_data()
    {
        QTest::addColumn<QByteArray>("userReg");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("error");
        // Raw strings hold the file text as written; text with \" or a line-ending backslash is given as a plain
        // literal, since moc misreads those inside raw strings.
        const auto value = [](const char* lines) { return MedisoftUserReg(lines); };

        QTest::newRow("the sample data file") << QByteArray(R"REG(WINE REGISTRY Version 2
;; All keys relative to \\User\\S-1-5-21-0-0-0-1000

[Software\\Medisoft] 1700000000
#time=1d9b2c3a4e5f600
"Root Data Path"="c:\\medidata"
)REG") << QByteArray("C:\\MEDIDATA\\") << QString();
        QTest::newRow("a UNC path") << value(R"REG("Root Data Path"="\\\\server\\share\\data")REG")
                                    << QByteArray("\\\\SERVER\\SHARE\\DATA\\") << QString();
        QTest::newRow("an expandable string is not expanded")
            << value(R"REG("Root Data Path"=str(2):"%userprofile%\\medi")REG") << QByteArray("%USERPROFILE%\\MEDI\\")
            << QString();
        // Each pair of bytes is one UTF-16 unit, low byte first: 63,00 is c, 3a,00 is a colon,
        // 5c,00 is a backslash and 64,00 is d. The terminator may be absent.
        QTest::newRow("a string as raw UTF-16 without a NUL")
            << value(R"REG("Root Data Path"=hex(1):63,00,3a,00,5c,00,64,00)REG") << QByteArray("C:\\D\\") << QString();
        QTest::newRow("an expandable string as raw UTF-16, NUL inside")
            << value(R"REG("Root Data Path"=hex(2):61,00,00,00,62,00)REG") << QByteArray("A\\") << QString();
        // 61,00 makes the letter a; the single byte 62 has no partner and is ignored instead of
        // being an error.
        QTest::newRow("raw UTF-16 of odd length drops the last byte")
            << value(R"REG("Root Data Path"=hex(1):61,00,62)REG") << QByteArray("A\\") << QString();
        // A backslash at the end of a line joins the next one, whose leading blanks are skipped.
        // The three lines together spell c:\da.
        QTest::newRow("a hex list continued over lines") << value("\"Root Data Path\"=hex(1):63,00,3a,00,\\\n"
                                                                  "  5c,00,64,00,\\\n"
                                                                  "  61,00")
                                                         << QByteArray("C:\\DA\\") << QString();
        QTest::newRow("a NUL inside the text")
            << value(R"REG("Root Data Path"="c:\\data\0tail")REG") << QByteArray("C:\\DATA\\") << QString();
        // The text is cut to nothing, and an empty result gets no backslash added.
        QTest::newRow("a NUL in first place")
            << value(R"REG("Root Data Path"="\0c:\\data")REG") << QByteArray() << QString();
        // Octal escapes take at most three digits, so \1014 is the letter A followed by the digit
        // 4. \x41 and \101 are also A, and an unknown escape such as \q yields the letter itself.
        QTest::newRow("quote, bracket, hex, octal and unknown escapes")
            << value("\"Root Data Path\"=\"c:\\\\a\\\"b\\]c\\x41\\101\\1014\\q\"") << QByteArray("C:\\A\"B]CAAA4Q\\")
            << QString();
        QTest::newRow("control escapes") << value(R"REG("Root Data Path"="\a\b\e\f\n\r\t\v")REG")
                                         << QByteArray("\a\b\x1b\f\n\r\t\v\\") << QString();
        // \x4142 is the single character U+4142, which is E4 85 82 in UTF-8, while \x41g stops at
        // g and gives A. The expected literal is split because C++ would otherwise read the A
        // after \x82 as another hex digit.
        QTest::newRow("\\x takes at most four digits") << value(R"REG("Root Data Path"="d\x4142\x41g")REG")
                                                       << QByteArray("D\xe4\x85\x82"
                                                                     "AG\\")
                                                       << QString();
        // Only ASCII letters are raised: U+00E9 stays C3 A9 and does not become C3 89.
        QTest::newRow("an escaped letter outside ASCII keeps its case")
            << value(R"REG("Root Data Path"="c:\\caf\xe9")REG") << QByteArray("C:\\CAF\xc3\xa9\\") << QString();
        QTest::newRow("UTF-8 text in the file")
            << value("\"Root Data Path\"=\"c:\\\\caf\xc3\xa9\"") << QByteArray("C:\\CAF\xc3\xa9\\") << QString();
        // The two escapes combine into one character: D83D and DE00 make U+1F600, four bytes in
        // UTF-8.
        QTest::newRow("a surrogate pair") << value(R"REG("Root Data Path"="c:\\\xd83d\xde00")REG")
                                          << QByteArray("C:\\\xf0\x9f\x98\x80\\") << QString();
        // Half a pair has no UTF-8 form, so it is replaced by U+FFFD, the bytes EF BF BD.
        QTest::newRow("a lone surrogate")
            << value(R"REG("Root Data Path"="x\xd800")REG") << QByteArray("X\xef\xbf\xbd\\") << QString();
        QTest::newRow("names in another case") << QByteArray(R"REG(WINE REGISTRY Version 2
[software\\MEDISOFT]
"root DATA path"="c:\\x"
)REG") << QByteArray("C:\\X\\") << QString();
        QTest::newRow("the last duplicate wins") << value(R"REG("Root Data Path"="c:\\first"
"ROOT DATA PATH"="c:\\second")REG") << QByteArray("C:\\SECOND\\")
                                                 << QString();
        // A second header for the same key adds to it; it does not clear what the first one held.
        QTest::newRow("a key written twice keeps the values of both") << QByteArray(R"REG(WINE REGISTRY Version 2
[Software\\Medisoft]
"Other"="x"
[Software\\Other]
[Software\\Medisoft]
"Root Data Path"="c:\\x"
)REG") << QByteArray("C:\\X\\") << QString();
        // Indentation and blanks around the equals sign are accepted, but a name without quotes is
        // not a value. If the comment or the bare line were read, another path could show up.
        QTest::newRow("options, comments and other lines are skipped") << QByteArray(R"REG(WINE REGISTRY Version 2
#arch=win32

  [Software\\Medisoft]
#class="Medi"
#link
; "Root Data Path"="c:\\comment"
Root Data Path=c:\\bare
	 "Root Data Path" = "c:\\x"
)REG") << QByteArray("C:\\X\\") << QString();
        // The carriage return has to go before the line is examined, or the continuation backslash
        // would not be its last character and the header would not match.
        QTest::newRow("a CRLF file") << QByteArray("WINE REGISTRY Version 2\r\n"
                                                   "[Software\\\\Medisoft] 1700000000\r\n"
                                                   "#time=1d9b2c3a4e5f600\r\n"
                                                   "\"Root Data Path\"=hex(1):63,00,3a,00,\\\r\n"
                                                   "  5c,00,64,00\r\n")
                                     << QByteArray("C:\\D\\") << QString();

        QTest::newRow("an empty string") << value(R"REG("Root Data Path"="")REG") << QByteArray() << QString();
        // Data of no bytes counts as no value whatever its type. The same binary type with bytes
        // in it is an error, as the row "a binary" shows.
        QTest::newRow("a zero-length binary") << value(R"REG("Root Data Path"=hex:)REG") << QByteArray() << QString();
        QTest::newRow("a zero-length dword type")
            << value(R"REG("Root Data Path"=hex(4):)REG") << QByteArray() << QString();
        QTest::newRow("a missing value") << value(R"REG("Root Data Paths"="c:\\x"
@="c:\\y")REG") << QByteArray() << QString();
        // Near misses of the key: a sibling, a subkey, the same name at the top level, and a name
        // ending in an escaped bracket, which is part of the name and does not close the header.
        QTest::newRow("a missing key") << QByteArray(R"REG(WINE REGISTRY Version 2
[Software\\Other]
"Root Data Path"="c:\\x"
[Software\\Medisoft\\Sub]
"Root Data Path"="c:\\x"
[Medisoft]
"Root Data Path"="c:\\x"
[Software\\Medisoft\]]
"Root Data Path"="c:\\x"
)REG") << QByteArray() << QString();
        // The broken header ends the key before it, so the value belongs to no key and is not
        // credited to Software\Medisoft.
        QTest::newRow("a value after a key line without its bracket") << QByteArray(R"REG(WINE REGISTRY Version 2
[Software\\Medisoft]
[Software\\Medisoft
"Root Data Path"="c:\\x"
)REG") << QByteArray() << QString();
        // Without the exact first line the whole file is ignored, and that counts as a missing
        // key, not as an error.
        QTest::newRow("another first line") << QByteArray(R"REG(REGEDIT4
[Software\\Medisoft]
"Root Data Path"="c:\\x"
)REG") << QByteArray() << QString();
        QTest::newRow("the header with a trailing blank")
            << QByteArray("WINE REGISTRY Version 2 \n[Software\\\\Medisoft]\n\"Root Data Path\"=\"c:\\\\x\"\n")
            << QByteArray() << QString();
        QTest::newRow("an empty file") << QByteArray("") << QByteArray() << QString();

        // From here the data can be read but is not a single string, so the type is at fault.
        QTest::newRow("a dword") << value(R"REG("Root Data Path"=dword:0000000a)REG") << QByteArray() << kInvalidType;
        QTest::newRow("a binary") << value(R"REG("Root Data Path"=hex:63,3a)REG") << QByteArray() << kInvalidType;
        QTest::newRow("a multi-string") << value(R"REG("Root Data Path"=str(7):"c:\\a\0c:\\b\0")REG") << QByteArray()
                                        << kInvalidType;
        QTest::newRow("a multi-string in hex")
            << value(R"REG("Root Data Path"=hex(7):61,00,00,00,00,00)REG") << QByteArray() << kInvalidType;
        QTest::newRow("a type of no name")
            << value(R"REG("Root Data Path"=hex(1a):00)REG") << QByteArray() << kInvalidType;

        // From here the data itself cannot be parsed.
        QTest::newRow("an unterminated string")
            << value(R"REG("Root Data Path"="c:\\data)REG") << QByteArray() << kFailed;
        QTest::newRow("a string that ends in an escape")
            << value(R"REG("Root Data Path"=str(2):"c:\\data\)REG") << QByteArray() << kFailed;
        // One bad byte spoils the whole list; the valid 63 before it is not returned.
        QTest::newRow("a byte with a bad digit")
            << value(R"REG("Root Data Path"=hex(1):63,0g)REG") << QByteArray() << kFailed;
        QTest::newRow("a byte of three digits")
            << value(R"REG("Root Data Path"=hex:631)REG") << QByteArray() << kFailed;
        QTest::newRow("bytes separated by a blank")
            << value(R"REG("Root Data Path"=hex:63 3a)REG") << QByteArray() << kFailed;
        QTest::newRow("a trailing comma")
            << value(R"REG("Root Data Path"=hex(1):63,00,)REG") << QByteArray() << kFailed;
        QTest::newRow("a continuation at the end of the file")
            << QByteArray("WINE REGISTRY Version 2\n[Software\\\\Medisoft]\n\"Root Data Path\"=hex(1):63,00,\\")
            << QByteArray() << kFailed;
        // Eight digits would give the invalid type error, as in the row "a dword". The ninth makes
        // the data unreadable, and that is reported ahead of the type.
        QTest::newRow("a dword of nine digits")
            << value(R"REG("Root Data Path"=dword:00000000a)REG") << QByteArray() << kFailed;
        QTest::newRow("data of no known form")
            << value(R"REG("Root Data Path"=c:\\data)REG") << QByteArray() << kFailed;
        // The last duplicate wins even when it is unreadable; there is no return to the earlier
        // good value.
        QTest::newRow("a broken duplicate last") << value(R"REG("Root Data Path"="c:\\x"
"Root Data Path"=hex(1):6z)REG") << QByteArray() << kFailed;
    }
    void rootDataPath()
    {
        QFETCH(QByteArray, userReg);
        QFETCH(QByteArray, path);
        QFETCH(QString, error);
        const WinePrefix prefix;
        QVERIFY(prefix.isValid());
        QVERIFY(prefix.writeUserReg(userReg));

        const Outcome outcome = ReadRootDataPath();
        // Compared before the path, so an unexpected exception shows its message.
        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.path, path);
        // Reading must leave the file byte for byte as it was and add nothing beside it.
        QCOMPARE(prefix.readUserReg(), userReg);
        QCOMPARE(prefix.entries(), QStringList { "user.reg" });
    }

    // Each of these is a key that cannot be opened.
    void noReadableFile_data()
    {
        QTest::addColumn<QString>("wineprefix");
        QTest::newRow("no user.reg in the prefix") << "";
        QTest::newRow("no such prefix") << "missing";
        QTest::newRow("user.reg is a folder") << "folder";
    }
    void noReadableFile()
    {
        QFETCH(QString, wineprefix);
        const WinePrefix prefix;
        if (wineprefix == "missing")
            qputenv("WINEPREFIX", QFile::encodeName(prefix.path() + "/missing"));
        if (wineprefix == "folder")
            QVERIFY(QDir(prefix.path()).mkdir("user.reg"));
        // Taken after the folder row has made its folder, so that only changes by the call would
        // show.
        const QStringList before = prefix.entries();

        const Outcome outcome = ReadRootDataPath();
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.path, QByteArray());
        QCOMPARE(prefix.entries(), before);
        // The call must not create the prefix it failed to find.
        QVERIFY(!QFileInfo::exists(prefix.path() + "/missing"));
    }

    void prefixFromHome_data()
    {
        QTest::addColumn<bool>("emptyPrefix");
        QTest::newRow("WINEPREFIX unset") << false;
        QTest::newRow("WINEPREFIX empty") << true;
    }
    void prefixFromHome()
    {
        QFETCH(bool, emptyPrefix);
        const WinePrefix prefix;
        const QByteArray savedHome = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", savedHome); });
        // A decoy: if the temporary prefix were still used, the result would be C:\PREFIX\.
        QVERIFY(prefix.writeUserReg(MedisoftUserReg(R"REG("Root Data Path"="c:\\prefix")REG")));
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(".wine"));
        QFile homeReg(home.filePath(".wine/user.reg"));
        QVERIFY(homeReg.open(QIODevice::WriteOnly));
        homeReg.write(MedisoftUserReg(R"REG("Root Data Path"="c:\\home")REG"));
        // Closing flushes the buffered text to disk before GetRootDataPath opens the file.
        homeReg.close();
        qputenv("HOME", QFile::encodeName(home.path()));
        if (emptyPrefix)
            qputenv("WINEPREFIX", "");
        else
            qunsetenv("WINEPREFIX");

        QCOMPARE(QByteArray::fromStdString(GetRootDataPath()), QByteArray("C:\\HOME\\"));
    }

    void relativePrefixIsNotUsed()
    {
        const WinePrefix prefix;
        QVERIFY(prefix.writeUserReg(MedisoftUserReg(R"REG("Root Data Path"="c:\\x")REG")));
        const QString savedCurrent = QDir::currentPath();
        // Destroyed before prefix, so the process has left the temporary directory by the time it
        // is removed, also when a check returns early.
        const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(savedCurrent); });
        QVERIFY(QDir::setCurrent(prefix.path()));
        qputenv("WINEPREFIX", ".");

        QCOMPARE(QByteArray::fromStdString(GetRootDataPath()), QByteArray());
    }

    void eachCallReadsAnew()
    {
        const WinePrefix prefix;
        QVERIFY(prefix.writeUserReg(MedisoftUserReg(R"REG("Root Data Path"="c:\\one")REG")));
        QCOMPARE(QByteArray::fromStdString(GetRootDataPath()), QByteArray("C:\\ONE\\"));
        QVERIFY(prefix.writeUserReg(MedisoftUserReg(R"REG("Root Data Path"="c:\\two")REG")));
        QCOMPARE(QByteArray::fromStdString(GetRootDataPath()), QByteArray("C:\\TWO\\"));
        // With the file gone the result is empty, not the last path read.
        QVERIFY(QFile::remove(prefix.userReg()));
        QCOMPARE(QByteArray::fromStdString(GetRootDataPath()), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestMedUtils)
#include "test_medutils.moc"
