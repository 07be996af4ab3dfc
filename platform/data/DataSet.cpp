#include "platform/data/DataSet.h"

#include "platform/core/Exceptions.h"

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
