/*
 * Checks the item model laid over a TDataSet: what it shows of an open query, how it resets when
 * the query opens and closes, how its current row and the dataset's follow each other, and what is
 * left once the dataset is destroyed. initTestCase writes one MWDEP table of three rows, and the
 * query tests each open it through Components of their own. The last test needs no table: it puts
 * the model over an in-memory dataset that announces its row moves, so that a move made while
 * reading cells would be noticed.
 */
#include "DataFixtures.h"
#include "platform/data/DataSource.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A dataset of one text column held in memory; it counts how often its current row moves.
class ListDataSet : public TDataSet {
    Q_OBJECT
    class Field : public TField {
    public:
        explicit Field(const ListDataSet& dataSet)
            : dataSet_(dataSet)
        {
        }
        QString FieldName() const override { return QStringLiteral("Name"); }
        // Rows count from 1, so row 2 reads rows_[1]; row 0 means there is no current row and
        // gives a null string.
        QString AsString() const override { return dataSet_.row_ > 0 ? dataSet_.rows_[dataSet_.row_ - 1] : QString(); }
        TDateTime AsDateTime() const override { return 0; }
        QString DisplayText() const override { return AsString(); }
        bool IsNull() const override { return dataSet_.row_ == 0; }

    private:
        const ListDataSet& dataSet_;
    };

public:
    explicit ListDataSet(QStringList rows)
        : rows_(std::move(rows))
        , row_(rows_.isEmpty() ? 0 : 1)
    {
    }

    bool Active() const override { return true; }
    void SetActive(bool) override { }
    int RecordCount() const override { return static_cast<int>(rows_.size()); }
    int FieldCount() const override { return 1; }
    TField* Fields(int) const override { return &field_; }
    void First() override { SetRecNo(1); }
    void Next() override { SetRecNo(row_ + 1); }
    bool Eof() const override { return row_ == 0; }
    int RecNo() const override { return row_; }
    // Emits on each call, even when the row stays the same, so a move away and back would show up
    // in a signal spy as two signals.
    void SetRecNo(int row) override
    {
        row_ = row;
        emit currentRowChanged(row);
    }

private:
    // Must stay declared before row_: members are initialised in declaration order, and the first
    // value of row_ is worked out from rows_.
    QStringList rows_;
    int row_;
    // Mutable because Fields() is const but hands out a non-const pointer. The field only binds a
    // reference to the dataset here, so passing *this during construction reads nothing yet.
    mutable Field field_ { *this };
};

} // namespace

class TestDataSetModel : public QObject {
    Q_OBJECT
    QTemporaryDir temp_;
    QString folder_;

    QString depositsFolder() const { return folder_; }

private slots:
    // Runs once before the tests. The rows carry the awkward values: a chart number with trailing
    // blanks, a date that is no date, a NULL date and a NULL amount.
    void initTestCase()
    {
        QVERIFY(temp_.isValid());
        folder_ = makeDataFolder(temp_.filePath(QStringLiteral("deposits")),
            QStringLiteral("CREATE TABLE MWDEP (\"Chart Number\" VARCHAR(8), \"Deposit Date\" DATE, "
                           "\"Payment Amount\" MONEY);"
                           "INSERT INTO MWDEP VALUES ('AAA00001   ', '1980-12-31', 125.5),"
                           " ('BBB00002', '0000-00-00', NULL), ('CCC00003', NULL, 80)"));
    }

    void showsTheOpenQuery()
    {
        Components form(depositsFolder());
        TAdsQuery* query = form.query(QStringLiteral("qryDep"), QStringLiteral("Select * From MWDEP"));
        TDataSource source(&form.owner);
        source.SetDataSet(query);
        TDataSetModel* model = source.Model();
        // Checks the model's consistency on each change it signals and reports a breach as a test
        // failure, so it is attached before the query opens.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 0);

        query->SetActive(true);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->columnCount(), 3);
        QStringList headers;
        for (int column = 0; column < model->columnCount(); ++column)
            headers << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({ "Chart Number", "Deposit Date", "Payment Amount" }));

        QList<QStringList> cells;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList line;
            for (int column = 0; column < model->columnCount(); ++column)
                line << model->data(model->index(row, column)).toString();
            cells << line;
        }
        // Trailing blanks are gone, amounts have two decimals (125.5 gives 125.50, 80 gives 80.00)
        // and NULL shows as empty text.
        const QList<QStringList> shown
            = { { "AAA00001", "12/31/1980", "125.50" }, { "BBB00002", "", "" }, // an unreadable date shows nothing
                  { "CCC00003", "", "80.00" } };
        QCOMPARE(cells, shown);
        QCOMPARE(query->RecNo(), 1); // reading cells leaves the current row alone
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));

        query->SetActive(false);
        // One reset for opening and one for closing; a count above 2 would mean that a view
        // rebuilds more often than needed.
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 0);
        query->SetActive(true);
        QCOMPARE(model->rowCount(), 3);
    }

    void currentRowFollowsTheView()
    {
        Components form(depositsFolder());
        TAdsQuery* query = form.query(QStringLiteral("qryDep"), QStringLiteral("Select * From MWDEP"));
        query->SetActive(true);
        TDataSetModel model;
        model.SetDataSet(query);
        QSignalSpy followed(&model, &TDataSetModel::currentRowChanged);

        // Model rows count from 0 and RecNo from 1, so model row 2 is record 3.
        model.setCurrentRow(2);
        QCOMPARE(query->RecNo(), 3);
        QCOMPARE(query->FieldByName(QStringLiteral("Chart Number"))->AsString(), QStringLiteral("CCC00003"));
        // The valid model rows are 0 to 2; a row on either side of them must leave the query on
        // record 3.
        model.setCurrentRow(-1);
        model.setCurrentRow(3);
        QCOMPARE(query->RecNo(), 3);

        query->First();
        // One signal for setCurrentRow(2) and one for First(); the two rows out of range add none.
        // The signal carries the model row, so record 1 arrives as 0.
        QCOMPARE(followed.count(), 2);
        QCOMPARE(followed.last().at(0).toInt(), 0);
    }

    void forgetsADestroyedDataSet()
    {
        Components form(depositsFolder());
        TAdsQuery* query = form.query(QStringLiteral("qryDep"), QStringLiteral("Select * From MWDEP"));
        query->SetActive(true);
        TDataSetModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDataSet(query);
        QCOMPARE(model.rowCount(), 3);
        // The model still points at the query here and must let go of it by itself. The tester is
        // declared after the model, so it is gone before the model is.
        delete query;
        QCOMPARE(model.DataSet(), nullptr);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }

    void anyDataSetShowsItsRows()
    {
        ListDataSet names({ "Tutor Practice", "clean Family Clinic", "Moved Practice" });
        // Starts on row 2, not the initial row 1, so that a model which left the dataset on its
        // first row would be caught.
        names.SetRecNo(2);
        TDataSetModel model;
        model.SetDataSet(&names);
        // Attached after SetRecNo and SetDataSet, so only signals raised by reading cells are
        // counted.
        QSignalSpy moved(&names, &TDataSet::currentRowChanged);
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("Moved Practice"));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Tutor Practice"));
        QCOMPARE(names.RecNo(), 2);
        QCOMPARE(moved.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDataSetModel)
#include "test_datasetmodel.moc"
