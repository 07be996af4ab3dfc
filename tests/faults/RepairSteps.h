#pragma once

// The data-layer steps of a repair over one practice folder, in the order the main window takes them: connect,
// open the deposit scan and take its row count, run the update. The first step that fails ends the run.

#include "repair/Unit1.h"
#include "tests/data/DataFixtures.h"

#include <QJsonObject>
#include <QString>

// The main window's data components over a practice folder: the connection, the scan and the update, with
// the main window's statements.
struct RepairForm : Components {
    TAdsQuery* scan = query(QStringLiteral("qryDep"), TForm1::kScanStatement);
    TAdsQuery* update = query(QStringLiteral("updtDepDate"), TForm1::kRepairStatement);

    explicit RepairForm(const QString& folder)
        : Components(folder)
    {
    }
};

struct RepairOutcome {
    // "connect", "scan" or "update"; empty when every step ran.
    QString failedStep;
    QString message;
    int scanRows = -1;
    int updatedRows = -1;

    QJsonObject ToJson() const;
    static RepairOutcome FromJson(const QJsonObject& object);
};

enum class RepairSteps { All, UpdateOnly };

RepairOutcome RunRepairSteps(const QString& practiceFolder, RepairSteps steps = RepairSteps::All);
