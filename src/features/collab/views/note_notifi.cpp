/*
 * Builds a dark card that introduces the note editor's typing commands: an icon and a bold
 * heading, with one label below for each entry of lines. All of it is laid out once in the
 * constructor, so an entry added to the list gets its row without any other change.
 */
#include "features/collab/views/note_notifi.h"

#include "ui/panel_icon.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hl {

const QString NoteNotifi::title = QStringLiteral("노트편집 명령어 소개");

// Text for display only: an entry here does not make a command work, so the list has to be kept in
// step with the editor by hand.
const QStringList NoteNotifi::lines = {
    QStringLiteral("✅ @  = 노트 간 연결"),
    QStringLiteral("✅ # + 스페이스바 = 제목1"),
    QStringLiteral("✅ ## + 스페이스바 = 제목2"),
    QStringLiteral("✅ ### + 스페이스바 = 제목3"),
    QStringLiteral("✅ #### + 스페이스바 = 제목4"),
    QStringLiteral("✅ ##### + 스페이스바 = 제목5"),
    QStringLiteral("✅ > + 스페이스바 = 인용구"),
    QStringLiteral("✅ ``` + 스페이스바 = 코드블록"),
    QStringLiteral("✅ [ ] + 스페이스바 = 할 일 목록"),
    QStringLiteral("✅ - 또는 * + 스페이스바 = 불릿"),
    QStringLiteral("✅ 1. + 스페이스바 = 숫자 리스트"),
    QStringLiteral("✅ Tab = 들여쓰기"),
    QStringLiteral("✅ Shift + Tab  = 내여쓰기"),
    QStringLiteral("✅ 블록선택 후 Ctrl(command) + B = 굵게"),
    QStringLiteral("✅ 블록선택 후 Ctrl(command) + U = 밑줄"),
    QStringLiteral("✅ 블록선택 후 Ctrl(command) + I = 기울임꼴"),
    QStringLiteral("✅ 블록선택 후 Ctrl(command) + shift + S = 취소선"),
};

NoteNotifi::NoteNotifi(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("noteNotifi"));
    // The selector ties the background to this frame by its object name, so the two must match.
    setStyleSheet(theme::styleSheet(QStringLiteral("#noteNotifi { background: %1; border-radius: 12px; }"
                                                   "QLabel { color: %2; }"),
                                    {theme::floatingDark, theme::softTextOnDark}));
    // Maximum lets the card shrink but not grow past its size hint, so a larger parent does not
    // stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *mark = new QLabel(this);
    mark->setPixmap(panelIcon(PanelIcon::Terminal, theme::softAccentOnDark).pixmap(28, 28));
    header->addWidget(mark);
    auto *heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    // Relative to the label's own font: 10 points become 13.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    header->addWidget(heading, 1);
    column->addLayout(header);
    column->addSpacing(6);
    for (const QString &line : lines)
        column->addWidget(new QLabel(line, this));
}

} // namespace hl

#include "moc_note_notifi.cpp"
