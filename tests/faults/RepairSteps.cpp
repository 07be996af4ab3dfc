/*
 * Runs the repair's steps over one practice folder and records how far they got, and turns that
 * record into JSON and back so that one process can hand it to another.
 */
#include "RepairSteps.h"

#include "platform/core/Exceptions.h"

QJsonObject RepairOutcome::ToJson() const
{
    return { { "failedStep", failedStep }, { "message", message }, { "scanRows", scanRows },
        { "updatedRows", updatedRows } };
}

RepairOutcome RepairOutcome::FromJson(const QJsonObject& object)
{
    RepairOutcome outcome;
    outcome.failedStep = object.value("failedStep").toString();
    outcome.message = object.value("message").toString();
    // A count that is absent or no number becomes -1, the value of a step that never finished,
    // while a real 0 stays 0.
    outcome.scanRows = object.value("scanRows").toInt(-1);
    outcome.updatedRows = object.value("updatedRows").toInt(-1);
    return outcome;
}

RepairOutcome RunRepairSteps(const QString& practiceFolder, RepairSteps steps)
{
    RepairForm form(practiceFolder);
    RepairOutcome outcome;
    QString step;
    try {
        // Set before each call so that the handler can name the step that threw. If the update
        // throws, scanRows keeps its count and updatedRows stays -1.
        step = QStringLiteral("connect");
        form.connection->SetIsConnected(true);
        if (steps == RepairSteps::All) {
            step = QStringLiteral("scan");
            form.scan->SetActive(true);
            outcome.scanRows = form.scan->RecordCount();
        }
        step = QStringLiteral("update");
        form.update->ExecSQL();
        outcome.updatedRows = form.update->RowsAffected();
    } catch (const Exception& error) {
        outcome.failedStep = step;
        outcome.message = QString::fromStdString(error.Message());
    }
    return outcome;
}
