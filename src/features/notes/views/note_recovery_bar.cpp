/*
 * Lays out a slim framed row with the offer text, a discard button and a restore button. The
 * constructor does all the work and passes each click on as one of the bar's own signals. The bar
 * itself neither restores, discards nor hides anything; that is left to whoever connects to the
 * signals.
 */
#include "features/notes/views/note_recovery_bar.h"

#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace hl {

const QString NoteRecoveryBar::offerText = QStringLiteral("저장되지 않은 내용이 남아 있어요. 복구할까요?");
const QString NoteRecoveryBar::restoreText = QStringLiteral("복구하기");
const QString NoteRecoveryBar::discardText = QStringLiteral("버리기");

NoteRecoveryBar::NoteRecoveryBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("noteRecoveryBar"));
    // The placeholders are numbered in the order of the list, so %2 is both the frame's border and
    // the restore button's fill. The # selectors match the object names set in this constructor;
    // renaming one side alone loses the style.
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#noteRecoveryBar { background: %1; border: 1px solid %2; border-radius: 8px; }"
                       "QLabel { color: %3; font-size: 14px; }"
                       "QPushButton { border: none; border-radius: 6px; padding: 6px 12px; font-size: 13px; }"
                       "QPushButton#noteRecoveryRestore { background: %2; color: %5; }"
                       "QPushButton#noteRecoveryDiscard { background: transparent; color: %4; }"),
        {theme::warningBackground, theme::warning, theme::warningText, theme::warningSoftText,
         theme::textOnDark}));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(8);
    auto *text = new QLabel(offerText, this);
    m_restore = new QPushButton(restoreText, this);
    m_restore->setObjectName(QStringLiteral("noteRecoveryRestore"));
    m_restore->setCursor(Qt::PointingHandCursor);
    m_discard = new QPushButton(discardText, this);
    m_discard->setObjectName(QStringLiteral("noteRecoveryDiscard"));
    m_discard->setCursor(Qt::PointingHandCursor);
    // The stretch gives the text all spare width, which keeps both buttons at the right end.
    row->addWidget(text, 1);
    row->addWidget(m_discard);
    row->addWidget(m_restore);
    connect(m_restore, &QPushButton::clicked, this, &NoteRecoveryBar::restoreRequested);
    connect(m_discard, &QPushButton::clicked, this, &NoteRecoveryBar::discardRequested);
}

} // namespace hl

#include "moc_note_recovery_bar.cpp"
