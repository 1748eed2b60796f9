#pragma once

#include "features/automation/view_models/scenario_run_view_model.h"
#include "ui/row_list_model.h"

#include <QSet>

namespace hl {

// One entry of a run's results as drawn: the entry and whether its card is unfolded.
struct ScriptResultRow
{
    QString key;
    ScriptResult result;
    bool expanded = false;

    friend bool operator==(const ScriptResultRow &, const ScriptResultRow &) = default;
};

// The results of a run in the order the run produced them. Entries are only appended or all cleared,
// so an entry is known by its position.
class ScriptResultCardsModel : public RowListModel<ScriptResultRow>
{
    Q_OBJECT
public:
    enum Role {
        ScriptNameRole = Qt::UserRole + 1,
        OutputRole,
        ErrorRole,
        ExpandedRole,
    };

    explicit ScriptResultCardsModel(QObject *parent = nullptr);

    void setResults(const QList<ScriptResult> &results);
    void toggleExpanded(int row);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const ScriptResultRow &row) const override;

    QList<ScriptResult> m_results;
    QSet<QString> m_expanded;
};

} // namespace hl
