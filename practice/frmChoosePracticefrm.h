#pragma once

// The modal dialog "Choose A Practice": lists the practices of MWDBLIST in the root data folder and hands
// back the one the user picks.

#include "platform/app/Forms.h"
#include "platform/data/AdsConnection.h"
#include "platform/data/AdsQuery.h"
#include "platform/data/DataSource.h"

#include <QString>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTableView;

namespace Ui {
class TfrmChoosePractice;
}

class TfrmChoosePractice : public TForm {
    Q_OBJECT
public:
    TfrmChoosePractice();
    ~TfrmChoosePractice() override;

    // Components of the form, by their stored names.
    QLabel* Label1 = nullptr;
    QFrame* Panel1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    TAdsQuery* MWDBLIST = nullptr;
    TDataSource* DataSourceMWDBLIST = nullptr;
    TAdsConnection* AdsConnectionRootDataPath = nullptr;

    void FormShow(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void GetSelectedPractice();
    void DBGrid1DblClick(QObject* Sender);
    // Shows the dialog and returns the chosen practice name and data path; both empty when none was chosen.
    void ChoosePractice(bool ExitMode, QString& PracticeName, QString& DataPath);

private:
    std::unique_ptr<Ui::TfrmChoosePractice> ui;
    bool FExitMode = false;
    QString FDataPath;
    QString FPracticeName;
};

extern TfrmChoosePractice* frmChoosePractice;
