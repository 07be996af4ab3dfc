// A practice list (MWDBLIST) holding NULLs, blanks, very long values and bytes that are no UTF-8 in
// "Dataset Name" and "Data Path", read through the list statement as the practice chooser reads it.

#include "FaultFixtures.h"

#include "practice/frmChoosePracticefrm.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* const kCreateList = R"(CREATE TABLE MWDBLIST (
  "Dataset Name" VARCHAR(40) COLLATE NOCASE,
  "Data Path" VARCHAR(128),
  "Data Version" INTEGER))";

// `count` copies of `letter`, as an SQL expression.
QString repeatedSql(int count, char letter)
{
    return QStringLiteral("replace(hex(zeroblob(%1)), '00', '%2')").arg(count).arg(QLatin1Char(letter));
}

// Bytes stored as TEXT without any check that they are UTF-8, as an SQL expression.
QString textBytesSql(const QByteArray& bytes)
{
    return QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(bytes.toHex()));
}

struct ListRow {
    QString name;
    QString nameDisplay;
    QString path;
    QString pathDisplay;
};

// Every row of the list as the chooser's list statement gives it, in its order.
QList<ListRow> readList(const QString& folder)
{
    const TfrmChoosePractice form;
    Components chooser(folder, QStringLiteral("AdsConnectionRootDataPath"));
    TAdsQuery* list = chooser.query(QStringLiteral("MWDBLIST"), form.MWDBLIST->SQL());
    list->SetActive(true);
    QList<ListRow> rows;
    TField* name = list->FieldByName(QStringLiteral("Dataset Name"));
    TField* path = list->FieldByName(QStringLiteral("Data Path"));
    for (list->First(); !list->Eof(); list->Next())
        rows.append({ name->AsString(), name->DisplayText(), path->AsString(), path->DisplayText() });
    if (rows.size() != list->RecordCount())
        throw std::runtime_error("the rows read differ from the record count");
    return rows;
}

} // namespace

class TestPracticeListFaults : public QObject {
    Q_OBJECT
    QTemporaryDir temp_;
    int folders_ = 0;

    // A root data folder whose list holds a plain practice before and after the row (name, path) given as SQL.
    QString listFolder(const QString& nameSql, const QString& pathSql)
    {
        return makeDataFolder(temp_.filePath(QStringLiteral("root%1").arg(++folders_)),
            QStringLiteral("%1; INSERT INTO MWDBLIST VALUES ('Aaron Clinic', 'C:\\MediData\\Aaron\\', 1), (%2, %3, 2), "
                           "('zz Last Clinic', 'C:\\MediData\\Last\\', 3)")
                .arg(QLatin1String(kCreateList), nameSql, pathSql));
    }

private slots:
    void initTestCase() { QVERIFY(temp_.isValid()); }

    void awkwardValues_data()
    {
        QTest::addColumn<QString>("nameSql");
        QTest::addColumn<QString>("pathSql");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");

        QTest::newRow("NULLs") << "NULL"
                               << "NULL"
                               << ""
                               << "";
        QTest::newRow("empty texts") << "''"
                                     << "''"
                                     << ""
                                     << "";
        QTest::newRow("blanks only") << "'   '"
                                     << "'   '"
                                     << ""
                                     << "";
        // Longer than the blocks that an open result packs its rows into.
        QTest::newRow("very long values") << repeatedSql(300000, 'N') + " || '  '" << repeatedSql(1000000, 'p')
                                          << QString(300000, QLatin1Char('N')) << QString(1000000, QLatin1Char('p'));
        QTest::newRow("UTF-8 stays UTF-8") << "'Zürich Ärzte'"
                                           << "'C:\\MediData\\Zürich\\'"
                                           << "Zürich Ärzte"
                                           << "C:\\MediData\\Zürich\\";
        QTest::newRow("letters in Windows-1252, which are no UTF-8")
            << textBytesSql("M\xFCller Praxis  ") << textBytesSql("C:\\MediData\\M\xFCller\\") << "Müller Praxis"
            << "C:\\MediData\\Müller\\";
        QTest::newRow("Windows-1252 punctuation") << textBytesSql("\x93"
                                                                  "Caf\xE9\x94 \x80"
                                                                  "5")
                                                  << textBytesSql("C:\\Medi\x96"
                                                                  "Data\\")
                                                  << "“Café” €5"
                                                  << "C:\\Medi–Data\\";
        QTest::newRow("bytes that Windows-1252 leaves undefined")
            << textBytesSql("A\x81\x8D\x8F\x90\x9D") << textBytesSql("\x81") << "A\u0081\u008D\u008F\u0090\u009D"
            << "\u0081";
        QTest::newRow("UTF-8 cut inside a letter") << textBytesSql("Z\xC3") << textBytesSql("C:\\\xE2\x82") << "ZÃ"
                                                   << "C:\\â‚";
        QTest::newRow("a blob with a NUL byte")
            << "X'FFFE0041'"
            << "X'00'" << QStringLiteral("ÿþ") + QChar(0) + QStringLiteral("A") << QString(QChar(0));
    }
    void awkwardValues()
    {
        QFETCH(QString, nameSql);
        QFETCH(QString, pathSql);
        QFETCH(QString, name);
        QFETCH(QString, path);
        const QList<ListRow> rows = readList(listFolder(nameSql, pathSql));
        QCOMPARE(rows.size(), 3);

        const auto found = std::find_if(rows.begin(), rows.end(), [&](const ListRow& row) {
            return row.name != QLatin1String("Aaron Clinic") && row.name != QLatin1String("zz Last Clinic");
        });
        QVERIFY(found != rows.end());
        QCOMPARE(found->name, name);
        QCOMPARE(found->path, path);
        // Plain text columns show what they hold.
        QCOMPARE(found->nameDisplay, name);
        QCOMPARE(found->pathDisplay, path);
        // The plain practices around it read as they stand.
        for (const ListRow& row : rows) {
            if (&row != &*found)
                QVERIFY(row.path.startsWith(QLatin1String("C:\\MediData\\")));
        }
    }

    // A data path written in Windows-1252 names the folder that Wine shows with the same letters.
    void windowsPathInTheListReachesThePractice()
    {
        const QString root = temp_.filePath(QStringLiteral("practices"));
        const QString prefix = writeSampleTree(temp_.filePath(QStringLiteral("sample")));
        QVERIFY(!prefix.isEmpty());
        QVERIFY(
            !copyPractice(practiceFolder(prefix, QStringLiteral("Tutor")), root + QStringLiteral("/Müller")).isEmpty());
        const QByteArray pathBytes = QFile::encodeName(root) + "/M\xFCller";
        const QList<ListRow> rows = readList(listFolder(QStringLiteral("'Müller'"), textBytesSql(pathBytes)));
        QCOMPARE(rows[1].path, root + QStringLiteral("/Müller"));

        RepairForm practice(rows[1].path);
        practice.scan->SetActive(true);
        QVERIFY(practice.scan->RecordCount() > 0);
    }
};

QTEST_MAIN(TestPracticeListFaults)
#include "test_practicelistfaults.moc"
