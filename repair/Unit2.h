#pragma once

// The report form: holds the report "Deposits With Irregular Dates" over the main window's scan query.
// The form itself is never shown.

#include "platform/app/Forms.h"
#include "platform/report/QuickRep.h"

#include <memory>

namespace Ui {
class TForm2;
}

class TForm2 : public TForm {
    Q_OBJECT
public:
    // The report, its sub-detail band and its data items take their rows from Form1->qryDep, which must
    // exist by then (the main window is created first).
    TForm2();
    ~TForm2() override;

    // Components of the form, by their stored names.
    TQuickRep* QuickRep1 = nullptr;
    TQRBand* QRBand1 = nullptr;
    TQRSysData* QRSysData1 = nullptr;
    TQRLabel* QRLabel1 = nullptr;
    TQRSubDetail* QRSubDetail1 = nullptr;
    TQRDBText* QRDBText1 = nullptr;
    TQRLabel* QRLabel2 = nullptr;
    TQRLabel* QRLabel4 = nullptr;
    TQRSysData* QRSysData2 = nullptr;
    TQRShape* QRShape1 = nullptr;
    TQRLabel* QRLabel3 = nullptr;
    TQRDBText* QRDBText2 = nullptr;
    TQRLabel* QRLabel5 = nullptr;
    TQRDBText* QRDBText4 = nullptr;
    TQRDBText* QRDBText5 = nullptr;
    TQRLabel* QRLabel6 = nullptr;
    TQRLabel* QRLabel7 = nullptr;
    TQRDBText* QRDBText3 = nullptr;
    TQRLabel* QRLabel8 = nullptr;

    // Writes the current deposit's date into QRLabel7, or "Invalid Date" when it cannot be read.
    void QRSubDetail1BeforePrint(TQRCustomBand* Sender, bool& PrintBand);

private:
    std::unique_ptr<Ui::TForm2> ui;
};

extern TForm2* Form2;
