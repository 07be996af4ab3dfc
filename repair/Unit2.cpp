/*
 * Builds the deposit report in code and fills in the one column that is not bound to a field. The
 * constructor takes the scan query from Form1 once and hands that pointer to the report, its
 * detail band and the data items. While the report runs, the BeforePrint handler puts the row's
 * deposit date into QRLabel7. The query is opened by the main window, whose Button1Click reopens
 * it just before calling Preview.
 */
#include "repair/Unit2.h"

#include "ui_Unit2.h"

#include "platform/core/Exceptions.h"
#include "platform/sysutils/DateUtils.h"
#include "repair/Unit1.h"

TForm2* Form2 = nullptr;

namespace {

template <typename T>
T* NewItem(TQRCustomBand* band, const char* name, double left, double top, double width, double height)
{
    auto* item = new T(band);
    item->setObjectName(QString::fromLatin1(name));
    item->SetBounds(left, top, width, height);
    return item;
}

// A heading or the title: bold text of its own size.
TQRLabel* NewHeading(TQRCustomBand* band, const char* name, double left, double top, double width, double height,
    const char* caption, double points)
{
    auto* label = NewItem<TQRLabel>(band, name, left, top, width, height);
    label->Caption = QString::fromLatin1(caption);
    label->Font.setPointSizeF(points);
    label->Font.setBold(true);
    return label;
}

// A line item: one column of the current row.
TQRDBText* NewLineItem(
    TQRSubDetail* band, const char* name, double left, double width, TDataSet* data, const char* field)
{
    // Top 0 and height 17 are fixed here, so the items of a row stand on one line at the top of
    // the band.
    auto* item = NewItem<TQRDBText>(band, name, left, 0, width, 17);
    item->DataSet = data;
    item->DataField = QString::fromLatin1(field);
    return item;
}

// The main window's scan query, looked up as the report form's stored reference names it.
TDataSet* ScanQuery()
{
    // Null when the main window does not exist; the constructor then builds the report without a
    // data set.
    return Form1 ? Form1->qryDep : nullptr;
}

} // namespace

TForm2::TForm2()
    : ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    TDataSet* const deposits = ScanQuery();

    QuickRep1 = new TQuickRep(this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->DataSet = deposits;
    QuickRep1->PaperSize = qrpLetter;
    QuickRep1->Orientation = poPortrait;
    QuickRep1->LeftMargin = 48;
    QuickRep1->RightMargin = 48;
    QuickRep1->TopMargin = 48;
    QuickRep1->BottomMargin = 48;
    QuickRep1->PrintIfEmpty = true;
    QuickRep1->Options = FirstPageHeader | LastPageFooter;

    // Each band's items are created in their stored order, which is their drawing order.
    QRBand1 = new TQRBand(QuickRep1);
    QRBand1->setObjectName(QStringLiteral("QRBand1"));
    QRBand1->BandType = rbPageHeader;
    QRBand1->Height = 121;
    QRSysData1 = NewItem<TQRSysData>(QRBand1, "QRSysData1", 640, 16, 68, 17);
    QRSysData1->Data = qrsDateTime;
    QRSysData1->Alignment = taRightJustify;
    QRLabel1 = NewHeading(QRBand1, "QRLabel1", 248, 24, 223, 20, "Deposits With Irregular Dates", 12);
    QRLabel1->Alignment = taCenter;
    QRLabel1->AlignToBand = true;
    // Headings and line items share their left positions by column, such as 8 for Chart Number and
    // 208 for Date Created, so moving a column means changing both.
    QRLabel2 = NewHeading(QRBand1, "QRLabel2", 8, 88, 89, 17, "Chart Number", 10);
    QRLabel4 = NewHeading(QRBand1, "QRLabel4", 120, 88, 81, 17, "Deposit Date", 10);
    QRSysData2 = NewItem<TQRSysData>(QRBand1, "QRSysData2", 619, 48, 91, 17);
    QRSysData2->Data = qrsPageNumber;
    QRSysData2->Text = QStringLiteral("Page #:");
    QRSysData2->Alignment = taRightJustify;
    QRShape1 = NewItem<TQRShape>(QRBand1, "QRShape1", 0, 104, 721, 9);
    QRShape1->Shape = qrsHorLine;
    QRLabel3 = NewHeading(QRBand1, "QRLabel3", 208, 88, 84, 17, "Date Created", 10);
    QRLabel5 = NewHeading(QRBand1, "QRLabel5", 480, 88, 79, 17, "Payor Name", 10);
    QRLabel6 = NewHeading(QRBand1, "QRLabel6", 304, 88, 87, 17, "Entry Number", 10);
    QRLabel8 = NewHeading(QRBand1, "QRLabel8", 408, 88, 50, 17, "Amount", 10);

    QRSubDetail1 = new TQRSubDetail(QuickRep1);
    QRSubDetail1->setObjectName(QStringLiteral("QRSubDetail1"));
    QRSubDetail1->Master = QuickRep1;
    QRSubDetail1->DataSet = deposits;
    QRSubDetail1->PrintBefore = false;
    QRSubDetail1->PrintIfEmpty = true;
    QRSubDetail1->Height = 40;
    QRSubDetail1->BeforePrint
        = [this](TQRCustomBand* Sender, bool& PrintBand) { QRSubDetail1BeforePrint(Sender, PrintBand); };
    QRDBText1 = NewLineItem(QRSubDetail1, "QRDBText1", 8, 81, deposits, "Chart Number");
    QRDBText2 = NewLineItem(QRSubDetail1, "QRDBText2", 208, 77, deposits, "Date Created");
    QRDBText5 = NewLineItem(QRSubDetail1, "QRDBText5", 304, 81, deposits, "Entry Number");
    // A plain label under the Deposit Date heading at 120, since its text comes from the handler;
    // this caption is a placeholder that each call replaces.
    QRLabel7 = NewItem<TQRLabel>(QRSubDetail1, "QRLabel7", 120, 0, 58, 17);
    QRLabel7->Caption = QStringLiteral("QRLabel7");
    QRDBText3 = NewLineItem(QRSubDetail1, "QRDBText3", 408, 102, deposits, "Payment Amount");
    QRDBText4 = NewLineItem(QRSubDetail1, "QRDBText4", 480, 73, deposits, "Payor Name");
}

TForm2::~TForm2() = default;

// PrintBand is left as it came, so this handler does not hold back a row whose date is unreadable.
void TForm2::QRSubDetail1BeforePrint(TQRCustomBand* /*Sender*/, bool& /*PrintBand*/)
{
    try {
        // Thrown only to reach the catch below, so a missing query and an unreadable field end in
        // the same text.
        if (!Form1 || !Form1->qryDep)
            throw Exception("The main window's scan query does not exist");
        TField* const depositDate = Form1->qryDep->FieldByName(QStringLiteral("Deposit Date"));
        const TDateTime value = depositDate->AsDateTime();
        QRLabel7->Caption = DateToStr(value);
    } catch (...) {
        // Catching everything keeps one bad row from ending the report, and overwriting the
        // caption keeps the previous row's date from showing again.
        QRLabel7->Caption = QStringLiteral("Invalid Date");
    }
}
