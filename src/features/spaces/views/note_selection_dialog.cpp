/*
 * Offers notes as clickable rows and reports each click, without changing the choice itself. The
 * dialog holds references to the owner's lists and loading flag, so these must outlive it, and
 * render() reads them afresh each time. A click goes from the row's callback to toggled(); the
 * owner changes its list and calls render(), which updates the badge, the button and the marks.
 * Rows are rebuilt only when the notes on offer no longer match them, with a spinner or an empty
 * text in their place when there are none to show.
 */
#include "features/spaces/views/note_selection_dialog.h"

#include "base/time/iso_date_time_writer.h"
#include "features/spaces/views/elided_line.h"
#include "ui/activity_spinner.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace hl {

// A whole note row reacts to a click; its mark follows the choice.
class NoteSelectionRow : public QFrame
{
public:
    NoteSelectionRow(const NoteModel &note, std::function<void()> onClick, QWidget *parent)
        : QFrame(parent), m_noteId(note.id), m_onClick(std::move(onClick)), m_mark(new QLabel(this))
    {
        setObjectName(QStringLiteral("noteSelectionRow"));
        setCursor(Qt::PointingHandCursor);
        auto *title = new ElidedLine(note.title, this);
        auto *created = new QLabel(noteCreatedText(note), this);
        created->setStyleSheet(
            theme::styleSheet(QStringLiteral("color: %1; font-size: 12px;"), {theme::secondaryText}));
        auto *texts = new QVBoxLayout;
        texts->addWidget(title);
        texts->addWidget(created);
        auto *row = new QHBoxLayout(this);
        row->addLayout(texts, 1);
        row->addWidget(m_mark);
        // Draws the unchosen look once; render() sets the real state afterwards.
        setSelected(false);
    }

    const std::optional<QString> &noteId() const { return m_noteId; }

    void setSelected(bool selected)
    {
        // The property is invalid until the first call, so that call always gets through and sets
        // the mark. Later calls with the same state stop here and spare the row a new style sheet.
        if (property("selected").isValid() && property("selected").toBool() == selected)
            return;
        setProperty("selected", selected);
        setStyleSheet(selected
                          ? theme::styleSheet(
                                QStringLiteral("#noteSelectionRow { background: %1; border-radius: 8px; }"),
                                {theme::chosenBackground})
                          : QStringLiteral("#noteSelectionRow { border-radius: 8px; }"));
        m_mark->setText(selected ? QStringLiteral("✅") : QStringLiteral("⚪"));
    }

protected:
    // The callback may lead to render() and a rebuild while this handler is still running, so the
    // row has to survive until it returns; rebuildRows() sees to that.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onClick();
    }

private:
    std::optional<QString> m_noteId;
    std::function<void()> m_onClick;
    QLabel *m_mark;
};

QString noteCreatedText(const NoteModel &note)
{
    return toLocalMinuteText(note.createdAt);
}

// `available`, `loading` and `selected` are kept as references, so a temporary must not be passed.
// m_rows has no parent until the scroll area takes it over, and it has to be declared before
// m_rowLayout, which is built on it.
NoteSelectionDialog::NoteSelectionDialog(const QList<NoteModel> &available, const bool &loading,
                                         const QList<NoteModel> &selected, QWidget *parent, Closing closing)
    : QDialog(parent)
    , m_available(available)
    , m_loading(loading)
    , m_selected(selected)
    , m_closing(closing)
    , m_badge(new QLabel(this))
    , m_done(new QPushButton(QStringLiteral("완료"), this))
    , m_rows(new QWidget)
    , m_rowLayout(new QVBoxLayout(m_rows))
{
    setObjectName(QStringLiteral("noteSelectionDialog"));
    setWindowTitle(QStringLiteral("노트 선택"));
    const QSize window = parent ? parent->window()->size() : QSize(1000, 800);
    // Half the parent window's width and six tenths of its height; without a parent, 1000 x 800
    // stands in and gives 500 x 480.
    resize(window.width() / 2, window.height() * 6 / 10);
    auto *title = new QLabel(QStringLiteral("노트 선택"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    m_badge->setObjectName(QStringLiteral("noteSelectionBadge"));
    m_badge->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %2; background: %1; border-radius: 8px; padding: 2px 8px;"),
                          {theme::accent, theme::textOnDark}));
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addWidget(m_badge);
    header->addStretch();
    header->addWidget(close);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_rows);
    m_done->setObjectName(QStringLiteral("noteSelectionDone"));
    // In a dialog, an auto-default button can be pressed by Enter; turning this off keeps a stray
    // Enter from closing the choice.
    m_done->setAutoDefault(false);
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    if (m_closing == Closing::Add) {
        auto *cancel = new QPushButton(QStringLiteral("취소"), this);
        cancel->setObjectName(QStringLiteral("noteSelectionCancel"));
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        footer->addWidget(cancel);
    }
    footer->addWidget(m_done);
    auto *column = new QVBoxLayout(this);
    column->addLayout(header);
    column->addWidget(scroll, 1);
    column->addLayout(footer);
    // In Live the choice is already in the owner's list, so ✕ ends with the same result as the
    // done button. In Add it has to count as a refusal, like the cancel button.
    connect(close, &QToolButton::clicked, this,
            m_closing == Closing::Live ? &QDialog::accept : &QDialog::reject);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    render();
}

bool NoteSelectionDialog::isSelected(const NoteModel &note) const
{
    return std::any_of(m_selected.begin(), m_selected.end(),
                       [&](const NoteModel &chosen) { return chosen.id == note.id; });
}

// Compares ids position by position, so the same notes in another order also cause a rebuild. It
// answers false while loading and while there are no rows, because the spinner and the empty text
// aren't in m_noteRows and have to be replaced through rebuildRows().
bool NoteSelectionDialog::rowsMatchTheNotes() const
{
    if (m_loading || m_noteRows.size() != m_available.size() || m_noteRows.isEmpty())
        return false;
    for (qsizetype index = 0; index < m_noteRows.size(); ++index) {
        if (m_noteRows[index]->noteId() != m_available[index].id)
            return false;
    }
    return true;
}

void NoteSelectionDialog::render()
{
    m_badge->setText(QStringLiteral("%1개 선택됨").arg(m_selected.size()));
    m_badge->setVisible(!m_selected.isEmpty());
    // Only Add ties the button to the choice: with three notes chosen it reads "3개 추가", with none
    // it is disabled. In Live it keeps its first text and stays enabled.
    if (m_closing == Closing::Add) {
        m_done->setEnabled(!m_selected.isEmpty());
        m_done->setText(m_selected.isEmpty() ? QStringLiteral("완료")
                                             : QStringLiteral("%1개 추가").arg(m_selected.size()));
    }
    if (!rowsMatchTheNotes())
        rebuildRows();
    // After the check above, m_noteRows is either empty or as long as m_available, so one index
    // fits both lists.
    for (qsizetype index = 0; index < m_noteRows.size(); ++index)
        m_noteRows[index]->setSelected(isSelected(m_available[index]));
}

void NoteSelectionDialog::rebuildRows()
{
    m_noteRows.clear();
    // Deleting a layout item doesn't delete its widget, so the two are handled apart. The stretch
    // at the end is an item without a widget.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The row being clicked may be among these, still inside its mouse handler, so
            // deletion waits for the event loop. Hiding it first keeps the old row from showing
            // among the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (m_loading) {
        m_rowLayout->addWidget(new ActivitySpinner(m_rows), 0, Qt::AlignCenter);
    } else if (m_available.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("작성된 노트가 없습니다"), m_rows);
        empty->setObjectName(QStringLiteral("noteSelectionEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_rowLayout->addWidget(empty);
    } else {
        for (const NoteModel &note : m_available) {
            // The lambda keeps its own copy of the note, so a click still reports the right one
            // after the owner's list has changed.
            auto *row = new NoteSelectionRow(
                note, [this, note] { Q_EMIT toggled(note); }, m_rows);
            m_noteRows.append(row);
            m_rowLayout->addWidget(row);
        }
    }
    // Takes up the spare height, so a few rows stay together at the top instead of spreading out.
    m_rowLayout->addStretch();
}

} // namespace hl

#include "moc_note_selection_dialog.cpp"
