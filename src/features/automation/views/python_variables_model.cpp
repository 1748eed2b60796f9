/*
 * Hands the rows held by RowListModel to the view, one role for each part of a variable.
 */
#include "features/automation/views/python_variables_model.h"

namespace hl {

PythonVariablesModel::PythonVariablesModel(QObject *parent) : RowListModel(parent)
{
}

QVariant PythonVariablesModel::data(const QModelIndex &index, int role) const
{
    // An index that is invalid or belongs to another model gets an empty value and never reaches
    // rowAt.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const PythonVariable &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case TypeRole:
        return row.type;
    case ValueRole:
        return row.value;
    default:
        return {};
    }
}

QString PythonVariablesModel::keyOf(const PythonVariable &row) const
{
    return row.name;
}

} // namespace hl

#include "moc_python_variables_model.cpp"
