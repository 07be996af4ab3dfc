#pragma once

// The main window: shows the version and the count of irregular deposits of the chosen practice, and
// offers the repair command and the end of the run.

#include "platform/app/Forms.h"
#include "platform/data/AdsConnection.h"
#include "platform/data/AdsQuery.h"
#include "platform/data/DataSource.h"

#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class TForm1;
}

class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // The statement of qryDep: the deposits dated before the cut-off date, with the columns that the report
    // prints. Each line of both statements ends with CR LF.
    static const QString kScanStatement;
    // The statement of updtDepDate: gives the same deposits their own creation date.
    static const QString kRepairStatement;

    // Components of the form, by their stored names.
    TAdsConnection* datapath = nullptr;
    TAdsQuery* qryDep = nullptr;
    TAdsQuery* updtDepDate = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    TDataSource* DataSource1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    void FormShow(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button1Click(QObject* Sender);

private:
    std::unique_ptr<Ui::TForm1> ui;
};

extern TForm1* Form1;
