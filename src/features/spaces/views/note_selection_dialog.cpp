#include "features/spaces/views/note_selection_dialog.h"

#include "features/spaces/views/elided_line.h"
#include "ui/activity_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// A whole note row reacts to a click.
class NoteRow : public QFrame
{
public:
    NoteRow(const NoteModel &note, bool selected, std::function<void()> onClick, QWidget *parent)
        : QFrame(parent), m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("noteSelectionRow"));
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(selected
                          ? QStringLiteral("#noteSelectionRow { background: #E3F2FD; border-radius: 8px; }")
                          : QStringLiteral("#noteSelectionRow { border-radius: 8px; }"));
        auto *title = new ElidedLine(note.title, this);
        auto *created = new QLabel(noteCreatedText(note), this);
        created->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        auto *mark = new QLabel(selected ? QStringLiteral("✅") : QStringLiteral("⚪"), this);
        auto *texts = new QVBoxLayout;
        texts->addWidget(title);
        texts->addWidget(created);
        auto *row = new QHBoxLayout(this);
        row->addLayout(texts, 1);
        row->addWidget(mark);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

QString noteCreatedText(const NoteModel &note)
{
    return note.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

NoteSelectionDialog::NoteSelectionDialog(const QList<NoteModel> &available, const bool &loading,
                                         const QList<NoteModel> &selected, QWidget *parent)
    : QDialog(parent)
    , m_available(available)
    , m_loading(loading)
    , m_selected(selected)
    , m_badge(new QLabel(this))
    , m_rows(new QWidget)
    , m_rowLayout(new QVBoxLayout(m_rows))
{
    setObjectName(QStringLiteral("noteSelectionDialog"));
    setWindowTitle(QStringLiteral("노트 선택"));
    const QSize window = parent ? parent->window()->size() : QSize(1000, 800);
    resize(window.width() / 2, window.height() * 6 / 10);
    auto *title = new QLabel(QStringLiteral("노트 선택"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    m_badge->setObjectName(QStringLiteral("noteSelectionBadge"));
    m_badge->setStyleSheet(
        QStringLiteral("color: white; background: #2196F3; border-radius: 8px; padding: 2px 8px;"));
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
    auto *done = new QPushButton(QStringLiteral("완료"), this);
    done->setObjectName(QStringLiteral("noteSelectionDone"));
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(done);
    auto *column = new QVBoxLayout(this);
    column->addLayout(header);
    column->addWidget(scroll, 1);
    column->addLayout(footer);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    render();
}

bool NoteSelectionDialog::isSelected(const NoteModel &note) const
{
    return std::any_of(m_selected.begin(), m_selected.end(),
                       [&](const NoteModel &chosen) { return chosen.id == note.id; });
}

void NoteSelectionDialog::render()
{
    m_badge->setText(QStringLiteral("%1개 선택됨").arg(m_selected.size()));
    m_badge->setVisible(!m_selected.isEmpty());
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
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
        for (const NoteModel &note : m_available)
            m_rowLayout->addWidget(new NoteRow(
                note, isSelected(note), [this, note] { Q_EMIT toggled(note); }, m_rows));
    }
    m_rowLayout->addStretch();
}

} // namespace hl
