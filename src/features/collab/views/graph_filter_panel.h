#pragma once

#include "features/collab/view_models/graph_filter.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace hl {

class ToggleSwitch;

// The graph's filter panel: a search field and one switch per kind with the number of items of that
// kind that were passed in (not of those shown), and a refresh button that lets everything through.
class GraphFilterPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 300;

    explicit GraphFilterPanel(QWidget *parent = nullptr);

    void setCounts(qsizetype notes, qsizetype canvases, qsizetype pdfs);
    const GraphFilter &filter() const { return m_filter; }

    QLineEdit *searchField() const { return m_search; }
    ToggleSwitch *notesSwitch() const { return m_notes; }
    ToggleSwitch *canvasesSwitch() const { return m_canvases; }
    ToggleSwitch *pdfsSwitch() const { return m_pdfs; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *closeButton() const { return m_close; }
    // The count shown beside a kind's switch: "Notes", "Canvases" or "PDFs".
    QString countText(const QString &kind) const;

Q_SIGNALS:
    void filterChanged(const hl::GraphFilter &filter);
    void closeRequested();

private:
    ToggleSwitch *addToggle(QVBoxLayout *section, const QString &type, const QString &label, QLabel *&count);
    void readSwitches();
    void reset();

    GraphFilter m_filter;
    QLineEdit *m_search;
    QToolButton *m_refresh;
    QToolButton *m_close;
    ToggleSwitch *m_notes;
    ToggleSwitch *m_canvases;
    ToggleSwitch *m_pdfs;
    QLabel *m_notesCount = nullptr;
    QLabel *m_canvasesCount = nullptr;
    QLabel *m_pdfsCount = nullptr;
};

} // namespace hl
