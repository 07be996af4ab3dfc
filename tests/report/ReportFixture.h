/*
 * Lets report tests run without a database and record what the report does with each row. A test
 * builds a FakeDataSet from column names and rows, then a DepositsReport on a pointer to it, so
 * the dataset has to outlive the report. A field reads through the dataset's current row to one
 * cell, and that reading may raise. While pages are generated, the sub-detail's handler notes the
 * sender and the row, then passes control to the test's own hook. ElementsOf picks the results out
 * of a finished page.
 */
#pragma once

// Test fixtures for the report: a dataset held in memory and the deposits report laid out in code.

#include "platform/core/Exceptions.h"
#include "platform/data/DataSet.h"
#include "platform/report/QRPages.h"
#include "platform/report/QuickRep.h"

#include <QStringList>

#include <memory>
#include <vector>

// One value of the fake dataset: text, NULL, or a value whose reading raises.
struct FakeCell {
    // Both constructors are implicit so that a row can be written as a brace list mixing literals
    // and QString values, as DepositRow does.
    FakeCell(const char* text)
        : text(QString::fromUtf8(text))
    {
    }
    FakeCell(QString value)
        : text(std::move(value))
    {
    }
    static FakeCell Null()
    {
        FakeCell cell("");
        cell.null = true;
        return cell;
    }
    static FakeCell Raising()
    {
        // Nobody gets to this text: FakeField::Cell() raises first. IsNull() goes through Cell()
        // too, so even the test for NULL raises.
        FakeCell cell("");
        cell.raises = true;
        return cell;
    }
    QString text;
    bool null = false;
    bool raises = false;
};

using FakeRow = std::vector<FakeCell>;

class FakeDataSet;

class FakeField : public TField {
public:
    // Holds a reference to the dataset and a column, not a value, so one field object serves every
    // row as the current row moves.
    FakeField(const FakeDataSet& data, int column, QString name)
        : data_(data)
        , column_(column)
        , name_(std::move(name))
    {
    }
    QString FieldName() const override { return name_; }
    QString AsString() const override { return IsNull() ? QString() : Cell().text; }
    // Dates are kept as text such as "3/4/1995" and are read through DisplayText(); this number
    // says nothing about the cell.
    TDateTime AsDateTime() const override { return 0; }
    QString DisplayText() const override { return AsString(); }
    bool IsNull() const override;

private:
    const FakeCell& Cell() const;
    const FakeDataSet& data_;
    int column_;
    QString name_;
};

class FakeDataSet : public TDataSet {
public:
    FakeDataSet(const QStringList& columns, std::vector<FakeRow> rows)
        : rows_(std::move(rows))
    {
        setObjectName(QStringLiteral("qryFake"));
        // Field i reads cell i, so each row must list its values in the order of the columns. A
        // row that is too short is accepted here and throws std::out_of_range once the lacking
        // cell is read.
        for (int i = 0; i < columns.size(); ++i)
            fields_.push_back(std::make_unique<FakeField>(*this, i, columns[i]));
    }

    bool Active() const override { return true; }
    void SetActive(bool) override { }
    int RecordCount() const override { return static_cast<int>(rows_.size()); }
    int FieldCount() const override { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const override { return fields_.at(static_cast<std::size_t>(index)).get(); }
    void First() override { row_ = 1; }
    void Next() override
    {
        // With 25 here, rows 1 to 24 can be left, while the call made on row 25 raises and row_
        // stays at 25. Zero switches the failure off.
        if (failOnNextFromRow > 0 && row_ >= failOnNextFromRow)
            throw EDatabaseError("qryFake: the connection was lost");
        // Stops at RecordCount() + 1, so further calls at the end change nothing.
        if (row_ <= RecordCount())
            ++row_;
    }
    // An empty dataset is at its end from the start, even after First(), because row_ is 1 and the
    // count 0.
    bool Eof() const override { return row_ > RecordCount(); }
    // Gives 0 at the end, which is how a handler's record shows a line printed without a row.
    int RecNo() const override { return Eof() ? 0 : row_; }
    void SetRecNo(int row) override { row_ = row; }

    const FakeCell& Cell(int column) const
    {
        if (Eof())
            throw EDatabaseError("qryFake: no current row");
        return rows_.at(static_cast<std::size_t>(row_ - 1)).at(static_cast<std::size_t>(column));
    }

    int failOnNextFromRow = 0; // Next() raises once the current row is this one or later

private:
    std::vector<FakeRow> rows_;
    std::vector<std::unique_ptr<FakeField>> fields_;
    // Counts from 1, hence the row_ - 1 in Cell(). One past the last row means the end.
    int row_ = 1;
};

// Defined down here because it calls into FakeDataSet, which has to be complete by then.
inline const FakeCell& FakeField::Cell() const
{
    const FakeCell& cell = data_.Cell(column_);
    if (cell.raises)
        throw EConvertError("'0000-00-00' is not a valid value");
    return cell;
}

inline bool FakeField::IsNull() const
{
    return Cell().null;
}

// The order matters: tests overwrite cells by position, for example 5 for the payor name and 6 for
// the amount.
inline const QStringList kDepositColumns = { QStringLiteral("Deposit Date"), QStringLiteral("Entry Number"),
    QStringLiteral("Date Created"), QStringLiteral("Chart Number"), QStringLiteral("Insurance Code"),
    QStringLiteral("Payor Name"), QStringLiteral("Payment Amount") };

inline FakeRow DepositRow(int n)
{
    // DepositRow(7) gives entry "7", chart "CHART7", payor "Payor 7" and amount "7.00", so a
    // printed text tells which row it came from.
    const QString id = QString::number(n);
    return { "1/1/1900", id, "3/4/1995", "CHART" + id, "INS", "Payor " + id, id + ".00" };
}

inline std::vector<FakeRow> DepositRows(int count)
{
    std::vector<FakeRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(DepositRow(i));
    return rows;
}

// The deposits report: a page header with date and time, title, page number, six headings and a rule,
// and one line per row. Its handler writes the row's "Chart Number" into QRLabel7 and counts calls.
struct DepositsReport {
    // The handler set below captures this and data, so the report must stay at the address where
    // it was built.
    explicit DepositsReport(TDataSet* data)
    {
        QuickRep1 = std::make_unique<TQuickRep>();
        QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
        QuickRep1->DataSet = data;

        // Items are drawn in the order in which they are created, and tests rely on that order, so
        // keep it when editing.
        QRBand1 = new TQRBand(QuickRep1.get());
        QRBand1->setObjectName(QStringLiteral("QRBand1"));
        QRBand1->BandType = rbPageHeader;
        QRBand1->Height = 121;
        QRSysData1 = Item<TQRSysData>(QRBand1, "QRSysData1", 640, 16, 68, 17);
        QRSysData1->Data = qrsDateTime;
        QRSysData1->Alignment = taRightJustify;
        QRLabel1 = Label(QRBand1, "QRLabel1", 248, 24, 223, 20, "Deposits With Irregular Dates", 12);
        QRLabel1->Alignment = taCenter;
        QRLabel1->AlignToBand = true;
        Label(QRBand1, "QRLabel2", 8, 88, 89, 17, "Chart Number");
        Label(QRBand1, "QRLabel4", 120, 88, 81, 17, "Deposit Date");
        QRSysData2 = Item<TQRSysData>(QRBand1, "QRSysData2", 619, 48, 91, 17);
        QRSysData2->Data = qrsPageNumber;
        QRSysData2->Text = QStringLiteral("Page #:");
        QRSysData2->Alignment = taRightJustify;
        QRShape1 = Item<TQRShape>(QRBand1, "QRShape1", 0, 104, 721, 9);
        QRShape1->Shape = qrsHorLine;
        Label(QRBand1, "QRLabel3", 208, 88, 84, 17, "Date Created");
        Label(QRBand1, "QRLabel5", 480, 88, 79, 17, "Payor Name");
        Label(QRBand1, "QRLabel6", 304, 88, 87, 17, "Entry Number");
        Label(QRBand1, "QRLabel8", 408, 88, 50, 17, "Amount");

        QRSubDetail1 = new TQRSubDetail(QuickRep1.get());
        QRSubDetail1->setObjectName(QStringLiteral("QRSubDetail1"));
        QRSubDetail1->Master = QuickRep1.get();
        QRSubDetail1->DataSet = data;
        QRSubDetail1->PrintBefore = false;
        QRSubDetail1->PrintIfEmpty = true;
        QRSubDetail1->Height = 40;
        QRDBText1 = Data(data, "QRDBText1", 8, 81, "Chart Number");
        Data(data, "QRDBText2", 208, 77, "Date Created");
        Data(data, "QRDBText5", 304, 81, "Entry Number");
        // Comes before the amount and payor items but after "Chart Number", whose long texts it
        // therefore covers. It is made with Item(), so unlike the headings it is not set bold.
        QRLabel7 = Item<TQRLabel>(QRSubDetail1, "QRLabel7", 120, 0, 58, 17);
        QRLabel7->Caption = QStringLiteral("QRLabel7");
        Data(data, "QRDBText3", 408, 102, "Payment Amount");
        Data(data, "QRDBText4", 480, 73, "Payor Name");

        QRSubDetail1->BeforePrint = [this, data](TQRCustomBand* sender, bool& printBand) {
            ++beforePrintCalls;
            senders.push_back(sender);
            rowsAtBeforePrint.push_back(data->RecNo());
            try {
                QRLabel7->Caption = data->Eof() ? QStringLiteral("no row")
                                                : data->FieldByName(QStringLiteral("Chart Number"))->DisplayText();
            } catch (const Exception&) {
                // A chart number that cannot be read becomes this text, so the exception does not
                // leave the handler.
                QRLabel7->Caption = QStringLiteral("unreadable");
            }
            // The hook runs last and can therefore replace the caption just written or clear
            // printBand.
            if (onBeforePrint)
                onBeforePrint(printBand);
        };
    }

    // The bounds are relative to the band. The band is the item's parent, so the pointers kept in
    // this struct do not own anything.
    template <typename T>
    T* Item(TQRCustomBand* band, const char* name, double left, double top, double width, double height)
    {
        auto* item = new T(band);
        item->setObjectName(QString::fromUtf8(name));
        item->SetBounds(left, top, width, height);
        return item;
    }

    TQRLabel* Label(TQRCustomBand* band, const char* name, double left, double top, double width, double height,
        const char* caption, double points = 10)
    {
        auto* label = Item<TQRLabel>(band, name, left, top, width, height);
        label->Caption = QString::fromUtf8(caption);
        label->Font.setPointSizeF(points);
        label->Font.setBold(true);
        return label;
    }

    // Places the item on QRSubDetail1, which has to exist before the first call.
    TQRDBText* Data(TDataSet* data, const char* name, double left, double width, const char* field)
    {
        auto* item = Item<TQRDBText>(QRSubDetail1, name, left, 0, width, 17);
        item->DataSet = data;
        item->DataField = QString::fromUtf8(field);
        return item;
    }

    std::unique_ptr<TQuickRep> QuickRep1;
    TQRBand* QRBand1 = nullptr;
    TQRSysData* QRSysData1 = nullptr;
    TQRLabel* QRLabel1 = nullptr;
    TQRSysData* QRSysData2 = nullptr;
    TQRShape* QRShape1 = nullptr;
    TQRSubDetail* QRSubDetail1 = nullptr;
    TQRDBText* QRDBText1 = nullptr;
    TQRLabel* QRLabel7 = nullptr;

    int beforePrintCalls = 0;
    std::vector<TQRCustomBand*> senders;
    std::vector<int> rowsAtBeforePrint;
    std::function<void(bool& printBand)> onBeforePrint;
};

// The elements an item printed on a page, in drawing order.
inline std::vector<const TQRElement*> ElementsOf(const TQRPage& page, const QString& item)
{
    // The pointers lead into page.elements, so they hold only while the page lives and its
    // elements are left alone.
    std::vector<const TQRElement*> found;
    for (const TQRElement& element : page.elements)
        if (element.item == item)
            found.push_back(&element);
    return found;
}
