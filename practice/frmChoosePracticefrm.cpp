#include "practice/frmChoosePracticefrm.h"

#include "practice/MedUtils.h"
#include "ui_frmChoosePracticefrm.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>

#include <algorithm>

TfrmChoosePractice* frmChoosePractice = nullptr;

namespace {

const QString kListStatement = QStringLiteral("Select *\r\n"
                                              "From MWDBLIST\r\n"
                                              "Order By MWDBLIST.\"Dataset Name\"\r\n");

} // namespace

TfrmChoosePractice::TfrmChoosePractice()
    : ui(std::make_unique<Ui::TfrmChoosePractice>())
{
    ui->setupUi(this);
    Label1 = ui->Label1;
    Panel1 = ui->Panel1;
    DBGrid1 = ui->DBGrid1;
    Button1 = ui->Button1;
    Button2 = ui->Button2;
    Label1->adjustSize();

    MWDBLIST = new TAdsQuery(this);
    MWDBLIST->setObjectName(QStringLiteral("MWDBLIST"));
    MWDBLIST->SetDatabaseName(QStringLiteral("AdsConnectionRootDataPath"));
    MWDBLIST->SetSQL(kListStatement);
    MWDBLIST->SetRequestLive(false);

    DataSourceMWDBLIST = new TDataSource(this);
    DataSourceMWDBLIST->setObjectName(QStringLiteral("DataSourceMWDBLIST"));
    DataSourceMWDBLIST->SetDataSet(MWDBLIST);

    AdsConnectionRootDataPath = new TAdsConnection(this);
    AdsConnectionRootDataPath->setObjectName(QStringLiteral("AdsConnectionRootDataPath"));
    AdsConnectionRootDataPath->SetConnectPath(QString());
    AdsConnectionRootDataPath->SetAdsServerTypes(
        TAdsConnection::TAdsServerTypes(TAdsConnection::stADS_REMOTE) | TAdsConnection::stADS_LOCAL);
    AdsConnectionRootDataPath->SetLoginPrompt(true);
    AdsConnectionRootDataPath->SetMiddleTierConnection(false);
    AdsConnectionRootDataPath->SetStoredProcedureConnection(false);
    AdsConnectionRootDataPath->SetReadOnly(false);

    // The grid shows the list and keeps its current row and the list's in step, both ways. The grid is the
    // context of the model's signals: it goes before the list when the form is freed.
    TDataSetModel* model = DataSourceMWDBLIST->Model();
    DBGrid1->setModel(model);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, DBGrid1,
        [model](const QModelIndex& current) { Guarded([&] { model->setCurrentRow(current.row()); }); });
    connect(model, &TDataSetModel::currentRowChanged, DBGrid1, [this](int row) { FollowCurrentRow(row); });
    connect(model, &QAbstractItemModel::modelReset, DBGrid1, [this] { FitColumns(); });
    // One line of text per row, as high as the font needs; rows are not resized by the user.
    QHeaderView* indicator = DBGrid1->verticalHeader();
    const int rowHeight = DBGrid1->fontMetrics().height() + 4;
    indicator->setMinimumSectionSize(rowHeight);
    indicator->setDefaultSectionSize(rowHeight);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    // A click on the row indicator leaves the current row as it is, so a double click there picks that row.
    indicator->setSectionsClickable(false);
    DBGrid1->horizontalHeader()->setMinimumSectionSize(rowHeight);

    // Only a valid cell makes the view emit doubleClicked, so the double clicks are taken where they arrive.
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->horizontalHeader()->viewport()->installEventFilter(this);
    DBGrid1->verticalHeader()->viewport()->installEventFilter(this);
    if (auto* corner = DBGrid1->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
    installEventFilter(this);
    DBGrid1->setFocus();

    OnShow = [this] { FormShow(this); };
    OnEvent(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    OnEvent(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
}

TfrmChoosePractice::~TfrmChoosePractice() = default;

void TfrmChoosePractice::FormShow(QObject* /*Sender*/)
{
    Button2->setText(FExitMode ? QStringLiteral("&Exit") : QStringLiteral("&Cancel"));
}

void TfrmChoosePractice::Button1Click(QObject* /*Sender*/)
{
    GetSelectedPractice();
}

void TfrmChoosePractice::Button2Click(QObject* /*Sender*/)
{
    FDataPath.clear();
    FPracticeName.clear();
    Close();
}

void TfrmChoosePractice::GetSelectedPractice()
{
    FDataPath = MWDBLIST->FieldByName(QStringLiteral("Data Path"))->AsString();
    FPracticeName = MWDBLIST->FieldByName(QStringLiteral("Dataset Name"))->AsString();
    Close();
}

void TfrmChoosePractice::DBGrid1DblClick(QObject* /*Sender*/)
{
    GetSelectedPractice();
}

void TfrmChoosePractice::ChoosePractice(bool ExitMode, QString& PracticeName, QString& DataPath)
{
    FExitMode = ExitMode;
    // Disconnecting closes the list as well; it runs however this call ends.
    const auto disconnectAfter = qScopeGuard([this] { AdsConnectionRootDataPath->SetIsConnected(false); });
    AdsConnectionRootDataPath->SetIsConnected(false);
    AdsConnectionRootDataPath->SetConnectPath(QString::fromStdString(GetRootDataPath()));
    MWDBLIST->SetActive(true);
    // The choice is carried by the two fields alone: every way out leaves the cancel result.
    ShowModal();
    PracticeName = FPracticeName;
    DataPath = FDataPath;
}

void TfrmChoosePractice::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        TForm::keyPressEvent(event);
        event->accept();
        return;
    default:
        TForm::keyPressEvent(event);
    }
}

bool TfrmChoosePractice::IsGridPart(const QObject* object) const
{
    return object == DBGrid1->viewport() || object == DBGrid1->horizontalHeader()->viewport()
        || object == DBGrid1->verticalHeader()->viewport()
        || (object->parent() == DBGrid1 && qobject_cast<const QAbstractButton*>(object));
}

bool TfrmChoosePractice::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && IsGridPart(watched)) {
            Guarded([this] { DBGrid1DblClick(DBGrid1); });
            return true;
        }
        break;
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // A new text of Label1 asks its parent for a new layout; before the first showing nobody asks.
        if (watched == this)
            Label1->adjustSize();
        break;
    default:
        break;
    }
    return TForm::eventFilter(watched, event);
}

void TfrmChoosePractice::FitColumns()
{
    // Each column as wide as its title and values, but never wider than the grid shows at once.
    const int widest = DBGrid1->viewport()->width();
    DBGrid1->resizeColumnsToContents();
    QHeaderView* titles = DBGrid1->horizontalHeader();
    for (int column = 0; column < titles->count(); ++column)
        titles->resizeSection(column, std::min(titles->sectionSize(column), widest));
}

void TfrmChoosePractice::FollowCurrentRow(int row)
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (row < 0 || row == current.row())
        return;
    const QModelIndex index = DBGrid1->model()->index(row, std::max(current.column(), 0));
    DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
