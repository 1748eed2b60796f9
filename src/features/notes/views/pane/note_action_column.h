#pragma once

#include "features/notes/view_models/note_pane_facts.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hl {

class RotatingPlusButton;

// The floating buttons at the pane's bottom right: while open, a column of small round actions (each
// only when the note allows it), then the donation button of a shared note beside the main button
// that opens and closes the column.
class NoteActionColumn : public QWidget
{
    Q_OBJECT
public:
    explicit NoteActionColumn(QWidget *parent = nullptr);

    void setState(const NotePaneActions &actions, bool expanded);

    RotatingPlusButton *mainButton() const { return m_main; }
    QPushButton *donationButton() const { return m_donation; }
    // The action button with this tooltip while it shows; null otherwise.
    QToolButton *actionButton(const QString &tooltip) const;
    // The tooltips of the shown action buttons, top to bottom.
    QStringList shownActions() const;
    // The number on the "Merge Requests" button; empty while it is not shown.
    QString badgeText() const;

Q_SIGNALS:
    void toggleRequested();
    void createMergeRequestRequested();
    void createForkRequested();
    void mergeRequestsRequested();
    void commentsRequested();
    void historyRequested();
    void donationRequested();

private:
    QToolButton *addAction(const QString &tooltip, int glyph, const QColor &colour,
                           void (NoteActionColumn::*signal)());

    QVBoxLayout *m_actions;
    QList<QToolButton *> m_buttons;
    QLabel *m_badge;
    QPushButton *m_donation;
    RotatingPlusButton *m_main;
};

} // namespace hl
