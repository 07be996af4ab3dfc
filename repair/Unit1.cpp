/*
 * Finds the deposits dated before 1981 in the practice the user picks and, on request, gives them
 * their creation date instead. Showing the window drives the start: it runs the practice chooser,
 * connects datapath to the chosen folder and opens qryDep, whose row count decides between ending
 * the run and waiting for a button. Button1 then scans again, previews the report of Form2, which
 * reads the same qryDep, and after a Yes runs updtDepDate. The chooser and the report form must
 * exist before these handlers run.
 */
#include "repair/Unit1.h"

#include "ui_Unit1.h"

#include "platform/app/Dialogs.h"
#include "practice/frmChoosePracticefrm.h"
#include "repair/FileUtils.h"
#include "repair/Unit2.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <string>

TForm1* Form1 = nullptr;

// The column names hold spaces, so they need the double quotes. A deposit of 1980-12-31 is listed,
// one of 1981-01-01 is not, and a null date compares as unknown and stays out. Form2 looks up its
// columns by these names.
const QString TForm1::kScanStatement = QStringLiteral("Select\r\n"
                                                      " \"Deposit Date\",\r\n"
                                                      " \"Entry Number\",\r\n"
                                                      " \"Date Created\",\r\n"
                                                      " \"Chart Number\",\r\n"
                                                      " \"Insurance Code\",\r\n"
                                                      " \"Payor Name\",\r\n"
                                                      " \"Payment Amount\"\r\n"
                                                      "From MWDEP\r\n"
                                                      "Where\r\n"
                                                      "\"Deposit Date\" < '1981-01-01'\r\n");

// The condition must stay the same as the scan's, or the rows changed would differ from those
// previewed. A row dated 1900-01-01 and created 2004-03-05 ends up dated 2004-03-05.
const QString TForm1::kRepairStatement = QStringLiteral("Update MWDEP\r\n"
                                                        "Set \"Deposit Date\" = \"Date Created\"\r\n"
                                                        "Where\r\n"
                                                        " \"Deposit Date\" < '1981-01-01'\r\n");

namespace {

// A label sizes itself to its text.
void SetLabelCaption(QLabel* label, const QString& caption)
{
    label->setText(caption);
    label->adjustSize();
}

TAdsQuery* NewQuery(QObject* owner, const char* name, const QString& statement)
{
    auto* query = new TAdsQuery(owner);
    query->setObjectName(QString::fromLatin1(name));
    query->SetDatabaseName(QStringLiteral("datapath"));
    query->SetRequestLive(false);
    query->SetSQL(statement);
    return query;
}

} // namespace

TForm1::TForm1()
    : ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    SetClientSize(451, 97);
    Label1 = ui->Label1;
    Label2 = ui->Label2;
    Button1 = ui->Button1;
    Button2 = ui->Button2;
    Label1->adjustSize();
    Label2->adjustSize();

    // The connection comes first, so that both queries find it by its name.
    datapath = new TAdsConnection(this);
    datapath->setObjectName(QStringLiteral("datapath"));
    datapath->SetAdsServerTypes(
        TAdsConnection::TAdsServerTypes(TAdsConnection::stADS_REMOTE) | TAdsConnection::stADS_LOCAL);
    datapath->SetLoginPrompt(true);
    datapath->SetMiddleTierConnection(false);
    datapath->SetStoredProcedureConnection(false);
    datapath->SetReadOnly(false);
    qryDep = NewQuery(this, "qryDep", kScanStatement);
    updtDepDate = NewQuery(this, "updtDepDate", kRepairStatement);
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(qryDep);

    OnShow = [this] { FormShow(this); };
    OnEvent(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    OnEvent(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
}

TForm1::~TForm1() = default;

void TForm1::FormShow(QObject* /*Sender*/)
{
    const QString programFile = QCoreApplication::applicationFilePath();
    std::string fileVersion;
    std::string productVersion;
    // Both strings start empty, so a program file without version text gives an empty version.
    GetFileVersionStrings(QFile::encodeName(programFile).toStdString(), fileVersion, productVersion);
    const QString version = QString::fromStdString(fileVersion);

    // Set before the dialog opens, because ChoosePractice returns only once it has closed.
    SetLabelCaption(frmChoosePractice->Label1, version);
    QString practiceName;
    QString dataPath;
    frmChoosePractice->ChoosePractice(true, practiceName, dataPath);

    SetLabelCaption(Label1, QStringLiteral("Version: ") + version);
    // An empty path is the sign of a cancelled choice; returning here keeps qryDep from being
    // opened without a chosen folder.
    if (dataPath.isEmpty()) {
        Application->Terminate();
        return;
    }

    datapath->SetIsConnected(false);
    datapath->SetConnectPath(dataPath);
    SetCaption(QStringLiteral("Corvane... ") + practiceName);
    qryDep->SetActive(true);

    const int irregular = qryDep->RecordCount();
    if (irregular == 0) {
        MessageBox(QStringLiteral("No Problems found."));
        Application->Terminate();
    } else {
        SetLabelCaption(Label2,
            QStringLiteral("There are ") + QString::number(irregular)
                + QStringLiteral(" deposits with irregular dates."));
    }
}

void TForm1::Button2Click(QObject* /*Sender*/)
{
    Application->Terminate();
}

void TForm1::Button1Click(QObject* /*Sender*/)
{
    // Greying the focused button moves the window's focus on to the next one. Enabling it again brings the
    // focus back, unless the user has put it elsewhere or another window of the program is active.
    const bool hadFocus = focusWidget() == Button1;
    Button1->setEnabled(false);
    QWidget* const movedTo = focusWidget();
    // A guard, so Button1 comes back even when a query or the preview throws. With no window of
    // the program active, the focus may be restored as well.
    const auto enableAgain = qScopeGuard([this, hadFocus, movedTo] {
        Button1->setEnabled(true);
        QWidget* const active = QApplication::activeWindow();
        if (hadFocus && focusWidget() == movedTo && (!active || active == this))
            Button1->setFocus(Qt::OtherFocusReason);
    });

    // Closing and reopening runs the scan again, so the preview shows the rows as they are now,
    // not as they were when the window appeared.
    qryDep->SetActive(false);
    qryDep->SetActive(true);
    Form2->QuickRep1->Preview();
    // Only Yes writes to the table. The update picks its rows by its own condition, not from the
    // previewed list.
    if (MessageDlg(QStringLiteral("Continue with fix?"), mtInformation, { mbYes, mbNo }, 0) == mrYes)
        updtDepDate->ExecSQL();
    MessageBox(QStringLiteral("Process Completed."));
}
