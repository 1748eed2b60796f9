#pragma once

#include "features/automation/view_models/python_variables_state.h"
#include "ui/row_list_model.h"

namespace hl {

// The variables of the overlay, known by their names.
class PythonVariablesModel : public RowListModel<PythonVariable>
{
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        TypeRole,
        ValueRole,
    };

    explicit PythonVariablesModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const PythonVariable &row) const override;
};

} // namespace hl
