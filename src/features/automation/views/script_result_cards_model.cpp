/*
 * Turns a run's results into list rows and remembers which of them are unfolded. New results and a
 * toggled card both rebuild the rows through the same method, which hands them to the base list
 * model.
 */
#include "features/automation/views/script_result_cards_model.h"

namespace hl {

ScriptResultCardsModel::ScriptResultCardsModel(QObject *parent) : RowListModel(parent)
{
}

void ScriptResultCardsModel::setResults(const QList<ScriptResult> &results)
{
    m_results = results;
    // Without this, the next run's first entry would open already unfolded if the last run's had
    // been.
    if (results.isEmpty())
        m_expanded.clear();
    QList<ScriptResultRow> rows;
    rows.reserve(results.size());
    for (qsizetype i = 0; i < results.size(); ++i) {
        const QString key = QString::number(i);
        rows.append({key, results.at(i), m_expanded.contains(key)});
    }
    setRows(std::move(rows));
}

void ScriptResultCardsModel::toggleExpanded(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QString key = rowAt(row).key;
    // remove() reports whether the key was there, so a failed removal means the card was folded
    // and must now open.
    if (!m_expanded.remove(key))
        m_expanded.insert(key);
    setResults(m_results);
}

QVariant ScriptResultCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ScriptResultRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ScriptNameRole:
        return row.result.scriptName;
    case OutputRole:
        return row.result.output;
    case ErrorRole:
        return row.result.error;
    case ExpandedRole:
        return row.expanded;
    default:
        return {};
    }
}

QString ScriptResultCardsModel::keyOf(const ScriptResultRow &row) const
{
    return row.key;
}

} // namespace hl

#include "moc_script_result_cards_model.cpp"
