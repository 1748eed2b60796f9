/*
 * Shows one message of the conversation as a column of child widgets that are built once and then
 * refilled. setEntry() keeps a copy of the message, pushes its parts into the children and ends in
 * refreshPageState(), which can also run alone when just the page's flags change. Both decide
 * through isWaiting() whether the body or the waiting indicator is on show. The click handlers
 * read m_entry at the time of the click, so they act on the newest message without being connected
 * again.
 */
#include "features/chat/views/answer_block.h"

#include "base/async/spawn.h"
#include "features/ai/views/chat_icon.h"
#include "features/ai/views/source_button.h"
#include "features/chat/models/source_text.h"
#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/thinking_box.h"
#include "ui/activity_spinner.h"
#include "ui/markdown_view.h"
#include "ui/message_bar.h"
#include "ui/theme_style.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hl {

namespace {

QToolButton *actionButton(ChatIcon icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(chatIcon(icon, theme::secondaryText));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Makes the round badge from the first letter of the application's name, in upper case, or "H"
// when no name is set.
QLabel *avatar(QWidget *parent)
{
    QString letter = QCoreApplication::applicationName().left(1).toUpper();
    if (letter.isEmpty())
        letter = QStringLiteral("H");
    auto *label = new QLabel(letter, parent);
    // The side of 32 is twice the 16-pixel corner radius below, which turns the square into a
    // circle.
    label->setFixedSize(32, 32);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        theme::styleSheet(QStringLiteral("background: %1; color: %2; font-weight: bold; font-size: 12px;"
                                         " border-radius: 16px;"),
                          {theme::neutralBadge, theme::textOnDark}));
    return label;
}

} // namespace

// Members are initialised in the order the class declares them, so m_body and m_actions must stay
// declared before the widgets that take them as parent. The sources and notes handlers fall back
// to an empty response when the message carries none.
AnswerBlock::AnswerBlock(std::shared_ptr<CommandViewModel> page, QWidget *parent)
    : QWidget(parent)
    , m_page(std::move(page))
    , m_body(new QWidget(this))
    , m_thinking(new ThinkingBox(m_body))
    , m_markdown(new MarkdownView(m_body))
    , m_notes(new QPushButton(m_body))
    , m_sources(new SourceButton([this] { m_page->showUrlSources(m_entry.urlData.value_or(ChatResponse())); },
                                 false, false, std::nullopt, std::nullopt, m_body))
    , m_actions(new QWidget(this))
    , m_copy(actionButton(ChatIcon::Copy, QStringLiteral("복사하기"), m_actions))
    , m_mindMap(actionButton(ChatIcon::Tree, QStringLiteral("마인드맵으로 보기"), m_actions))
    , m_mindMapSpinner(new ActivitySpinner(m_actions))
    , m_waiting(new SourceButton([] {}, true, false, std::nullopt, std::nullopt, this))
{
    m_markdown->setFitsContent(true);
    m_markdown->setFrameShape(QFrame::NoFrame);
    m_markdown->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_markdown->setStyleSheet(
        theme::styleSheet(QStringLiteral("QTextBrowser { background: transparent; color: %1;"
                                         " font-size: 16px; }"),
                          {theme::readingText}));
    m_markdown->setBlockTransform(&SourceText::_processSourceText);
    connect(m_markdown, &MarkdownView::codeCopied, this, [this] {
        MessageBarOptions options;
        options.duration = std::chrono::seconds(1);
        showMessageBar(this, QStringLiteral("코드가 클립보드에 복사되었습니다."), options);
    });
    m_notes->setFlat(true);
    m_notes->setCursor(Qt::PointingHandCursor);
    m_notes->setStyleSheet(theme::styleSheet(
        QStringLiteral("QPushButton { color: %1; text-align: left; border: none; }"), {theme::accent}));
    connect(m_notes, &QPushButton::clicked, this,
            [this] { m_page->showNoteSources(m_entry.noteData.value_or(ChatResponseWithNotes())); });

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_thinking);
    column->addSpacing(12);
    column->addWidget(m_markdown);
    column->addSpacing(8);
    column->addWidget(m_notes, 0, Qt::AlignLeft);
    column->addWidget(m_sources, 0, Qt::AlignLeft);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The avatar is a child of the block, not of m_body, so it stays on show while the body is
    // hidden.
    row->addWidget(avatar(this), 0, Qt::AlignTop);
    row->addWidget(m_body, 1);

    m_mindMapSpinner->setFixedSize(18, 18);
    auto *actions = new QHBoxLayout(m_actions);
    // The left margin of 44 is the avatar's 32 pixels plus the row's spacing of 12, which lines
    // the buttons up with the answer's text.
    actions->setContentsMargins(44, 4, 0, 0);
    actions->setSpacing(4);
    actions->addWidget(m_copy);
    actions->addWidget(m_mindMap);
    actions->addWidget(m_mindMapSpinner);
    actions->addStretch(1);
    connect(m_copy, &QToolButton::clicked, this, &AnswerBlock::copyAnswer);
    // The text is taken from m_entry when the button is pressed, and spawn() gets the prefix for
    // an error message along with the task.
    connect(m_mindMap, &QToolButton::clicked, this,
            [this] { spawn(m_page->openMindMap(m_entry.ai), QStringLiteral("Error opening mind map: ")); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(0);
    layout->addWidget(m_waiting, 0, Qt::AlignLeft);
    layout->addLayout(row);
    layout->addWidget(m_actions);
    // The extra 40 is the two side margins of 20, so the content gets at most 800 pixels, of which
    // 756 are left for the body after the avatar and its gap.
    setMaximumWidth(800 + 40);
}

// Only the last message can wait: an older one with an empty text shows its empty body instead of
// the indicator.
bool AnswerBlock::isWaiting() const
{
    return m_isLast && m_entry.ai.isEmpty();
}

QList<QWidget *> AnswerBlock::selectableTexts() const
{
    return {m_thinking->textLabel(), m_markdown};
}

void AnswerBlock::setEntry(const ChatMessageEntry &entry, bool isLast)
{
    // Both members are set before anything else because isWaiting() and refreshPageState() read
    // them rather than the arguments.
    m_entry = entry;
    m_isLast = isLast;
    const bool waiting = isWaiting();
    m_waiting->setVisible(waiting);
    m_body->setVisible(!waiting);
    // Reasoning that arrives before the first text of the last answer is stored in the box but
    // stays hidden until the wait is over.
    const QString thinking = entry.thinking.value_or(QString());
    m_thinking->setVisible(!waiting && !thinking.isEmpty());
    m_thinking->setText(thinking);
    // While the answer streams its pieces are laid out once a frame; a finished one at once.
    if (isLast && !m_page->isResponseComplete())
        m_markdown->streamMarkdownText(entry.ai);
    else
        m_markdown->setGrowingMarkdownText(entry.ai);
    // A message without note data counts as zero notes, which hides the button; with three notes
    // the label ends in "3개".
    const qsizetype noteCount = entry.noteData ? entry.noteData->notes.size() : 0;
    m_notes->setVisible(noteCount > 0);
    m_notes->setText(QStringLiteral("● 참조된 노트 ") + QString::number(noteCount) + QStringLiteral("개"));
    // One non-empty list is enough, be it the referenced pages or the search results.
    const bool hasSources = entry.urlData && (!entry.urlData->referencedUrls.isEmpty() ||
                                              !entry.urlData->searchResultUrls.isEmpty());
    m_sources->setVisible(hasSources);
    m_sources->setLoading(entry.ai.isEmpty());
    // Comes last, since the flush in it has to see the text that was just handed to the Markdown
    // view.
    refreshPageState();
}

void AnswerBlock::refreshPageState()
{
    const CommandViewModel &page = *m_page;
    const bool waiting = isWaiting();
    // The stream has ended: its newest text shows now, not a frame later.
    if (!m_isLast || page.isResponseComplete())
        m_markdown->flushStreamedText();
    // The search state matters only while the indicator is on show. Outside a running search the
    // progress is passed as nullopt, so that a step of an earlier search is not kept.
    if (waiting) {
        m_waiting->setWebSearch(page.isWebSearchMode());
        m_waiting->setProgressInfo(page.isWebSearching() ? page.currentProgress() : std::nullopt);
    }
    // Stands outside the branch so that the indicator is also told when the wait has ended.
    m_waiting->setLoading(waiting);
    // The completion flag belongs to the page, not to this message, so older answers lose their
    // buttons too while a new one is streaming.
    m_actions->setVisible(!waiting && page.isResponseComplete());
    // Button and spinner swap places on one page-wide flag: while a mind map is being made, it
    // can't be asked for again from this block.
    m_mindMap->setVisible(!page.isGeneratingMindMap());
    m_mindMapSpinner->setVisible(page.isGeneratingMindMap());
}

// Puts the message's text on the clipboard as it was received, with its Markdown marks, not as the
// view renders it.
void AnswerBlock::copyAnswer()
{
    QGuiApplication::clipboard()->setText(m_entry.ai);
    showMessageBar(this, QStringLiteral("답변이 클립보드에 복사되었습니다."));
}

} // namespace hl
