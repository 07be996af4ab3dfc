#pragma once

// The modal dialog "Choose A Practice": lists the practices of MWDBLIST in the root data folder and hands
// back the one the user picks.

#include "platform/app/Forms.h"
#include "platform/data/AdsConnection.h"
#include "platform/data/AdsQuery.h"
#include "platform/data/DataSource.h"

#include <QString>

#include <memory>

class QEvent;
class QFrame;
class QKeyEvent;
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
    // Esc, Return and Enter close nothing; Return or Enter presses only the focused button.
    void keyPressEvent(QKeyEvent* event) override;
    // A left double click on any part of the grid (cells, empty space, either header, the corner button)
    // raises DBGrid1DblClick; Label1 sizes itself to its text.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool IsGridPart(const QObject* object) const;
    void FitColumns();
    // Makes `row` (from 0) the grid's current row, keeping the current column.
    void FollowCurrentRow(int row);

    std::unique_ptr<Ui::TfrmChoosePractice> ui;
    bool FExitMode = false;
    QString FDataPath;
    QString FPracticeName;
};

extern TfrmChoosePractice* frmChoosePractice;
