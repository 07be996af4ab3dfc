/*
 * Looks fields up by name and reads another row's text through nothing but the virtual calls that
 * a concrete dataset supplies.
 */
#include "platform/data/DataSet.h"

#include "platform/core/Exceptions.h"

#include <QSignalBlocker>

TField* TDataSet::FindField(const QString& name) const
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField* field = Fields(i);
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* field = FindField(name))
        return field;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name).toStdString());
}

QString TDataSet::DisplayTextAt(int row, int fieldIndex) const
{
    auto* self = const_cast<TDataSet*>(this);
    // Declared before the guard that moves back, so it is destroyed after it and the return move
    // is silent too. The text returned is built before either goes.
    const QSignalBlocker blocker(self);
    const int current = RecNo();
    self->SetRecNo(row);
    struct Restore {
        TDataSet* dataSet;
        int row;
        ~Restore()
        {
            try {
                if (row > 0)
                    dataSet->SetRecNo(row);
            } catch (...) {
                // A dataset that cannot move back keeps the row it stands on.
            }
        }
    } restore { self, current };
    return Fields(fieldIndex)->DisplayText();
}
