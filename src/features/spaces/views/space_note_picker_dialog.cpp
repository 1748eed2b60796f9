/*
 * Keeps two lists, the candidates given at construction and the notes chosen so far, and redraws
 * from them. A click on a row goes to toggle(), which changes the selection and calls render();
 * render() throws the old row buttons away and builds new ones, then updates the counter and the
 * add button. No state lives in the buttons themselves, so whatever changes the selection has to
 * call render() afterwards. The caller reads selection() once the dialog has been accepted.
 */
#include "features/spaces/views/space_note_picker_dialog.h"

#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

SpaceNotePickerDialog::SpaceNotePickerDialog(QList<NoteModel> candidates, QWidget *parent)
    : QDialog(parent)
    , m_candidates(std::move(candidates))
    , m_count(new QLabel(this))
    , m_rows(nullptr)
    , m_add(new QPushButton(this))
{
    setObjectName(QStringLiteral("spaceNotePicker"));
    setWindowTitle(QStringLiteral("노트 선택"));
    // Half the width and six tenths of the height of the parent's window; without a parent, 1000 x
    // 800 gives 500 x 480.
    const QSize window = parent ? parent->window()->size() : QSize(1000, 800);
    resize(window.width() / 2, window.height() * 6 / 10);

    auto *title = new QLabel(QStringLiteral("노트 선택"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    m_count->setObjectName(QStringLiteral("notePickerCount"));
    m_count->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 2px 8px;")
            .arg(theme::blue.name()));
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *top = new QHBoxLayout;
    top->addWidget(title);
    top->addWidget(m_count);
    top->addStretch();
    top->addWidget(close);

    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);

    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_add->setObjectName(QStringLiteral("notePickerAdd"));
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // The first drawing needs m_rows, which is null until the list layout has been made above.
    render();
}

void SpaceNotePickerDialog::toggle(int index)
{
    const NoteModel &note = m_candidates.at(index);
    // Notes are matched by id, not by their whole content. The removal doubles as the test: a
    // count of 0 means the note was not chosen yet. Choosing A, B, then A twice more leaves B, A,
    // because a note chosen again goes to the end.
    const qsizetype removed =
        m_selection.removeIf([&note](const NoteModel &chosen) { return chosen.id == note.id; });
    if (removed == 0)
        m_selection.append(note);
    render();
}

void SpaceNotePickerDialog::render()
{
    // toggle() runs inside the clicked signal of one of these rows, so the button must outlive
    // this call; deleteLater() puts its destruction off to the event loop. The layout item is
    // separate from the widget and is deleted here. The trailing stretch is an item without a
    // widget, hence the null check.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_candidates.size(); ++i) {
        const NoteModel &note = m_candidates[i];
        const bool chosen = std::any_of(m_selection.cbegin(), m_selection.cend(),
                                        [&note](const NoteModel &other) { return other.id == note.id; });
        // The first 16 characters of the ISO form reach as far as the minutes:
        // "yyyy-MM-ddTHH:mm:ss" becomes "yyyy-MM-dd HH:mm". An invalid time gives an empty string.
        const QString created = note.createdAt.toString(Qt::ISODate).left(16).replace(u'T', u' ');
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("notePickerRow"));
        row->setCheckable(true);
        row->setChecked(chosen);
        row->setText((chosen ? QStringLiteral("● ") : QStringLiteral("○ ")) + note.title + u'\n' + created);
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        // The index stays valid because m_candidates is not changed after construction.
        connect(row, &QPushButton::clicked, this, [this, i] { toggle(i); });
        m_rows->addWidget(row);
    }
    m_rows->addStretch();
    m_count->setVisible(!m_selection.isEmpty());
    m_count->setText(QStringLiteral("%1개 선택됨").arg(m_selection.size()));
    m_add->setEnabled(!m_selection.isEmpty());
    m_add->setText(m_selection.isEmpty() ? QStringLiteral("완료")
                                         : QStringLiteral("%1개 추가").arg(m_selection.size()));
}

} // namespace hl
