/*
 * Draws one chat message as a single body widget that is thrown away and rebuilt as a whole.
 * render() compares the entry and the panel state with the last drawing and calls build() only if
 * something visible differs. build() picks the question, notice, waiting or answer form, then
 * measures it once. heightForWidth() and placeBody() work from those widths through bodyWidthIn(),
 * so measuring and placing agree. Clicks on pills and action buttons go out through the callbacks
 * in m_actions, while links are opened here.
 */
#include "features/collab/views/note_chat_message_view.h"

#include "features/ai/views/chat_icon.h"
#include "features/ai/views/source_button.h"
#include "features/collab/view_models/answer_links.h"
#include "features/collab/views/answer_code_box.h"
#include "features/collab/views/source_pill.h"
#include "ui/activity_spinner.h"
#include "ui/flow_layout.h"
#include "ui/markdown_view.h"
#include "ui/message_bar.h"
#include "ui/theme_style.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace hl {

namespace {

// A tapped link of an answer: its target percent-decoded, then opened in the browser when it is a web
// or mail address the system opens; else the user is told why nothing opened.
void openAnswerLink(QWidget *context, const QUrl &link)
{
    // The encoded form is kept for the "Invalid URL" message; the checks and the browser get the
    // decoded one.
    const QString target = link.toString(QUrl::FullyEncoded);
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    const QUrl parsed(decoded, QUrl::StrictMode);
    if (!parsed.isValid() || decoded.isEmpty()) {
        showMessageBar(context, QStringLiteral("Invalid URL: ") + target);
        return;
    }
    // The system is asked to open the address only after isOpenable() has agreed to it. A refusal
    // by either ends in the same message.
    if (!AnswerLinks::isOpenable(parsed) || !QDesktopServices::openUrl(parsed))
        showMessageBar(context, QStringLiteral("Could not launch ") + decoded);
}

void showCodeCopied(QWidget *context)
{
    MessageBarOptions options;
    options.duration = std::chrono::seconds(1);
    showMessageBar(context, QStringLiteral("코드가 클립보드에 복사되었습니다."), options);
}

bool sameEntry(const ChatEntry &a, const ChatEntry &b)
{
    // The count stands for the note data, with -1 for none at all, so an entry without note data
    // differs from one with an empty list, which counts 0.
    const auto notes = [](const ChatEntry &entry) {
        return entry.noteData ? entry.noteData->notes.size() : qsizetype(-1);
    };
    return a.id == b.id && a.role == b.role && a.text == b.text && a.urlData == b.urlData &&
           notes(a) == notes(b) && a.pdfData == b.pdfData;
}

// True when at least one of the two lists has an address, so a response with both empty gets no
// sources pill.
bool hasUrls(const std::optional<ChatResponse> &urls)
{
    return urls && (!urls->referencedUrls.isEmpty() || !urls->searchResultUrls.isEmpty());
}

QToolButton *actionButton(ChatIcon icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setIcon(chatIcon(icon, theme::grey));
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Calling an empty std::function throws std::bad_function_call, so the owner must fill in each
// action whose pill or button can appear.
NoteChatMessageView::NoteChatMessageView(Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
}

QSize NoteChatMessageView::sizeHint() const
{
    // The list places it by heightForWidth; measuring here would measure a notice at no width.
    return QSize(m_bodyWidth, height());
}

QSize NoteChatMessageView::minimumSizeHint() const
{
    return QSize(m_bodyMinimumWidth, 0);
}

// The height is kept for one body width at a time, and build() resets that width to -1 to force a
// new measurement. The key is the body's width, not the view's: with an answer 350 wide, views of
// 600 and 800 both ask for 350 and share one result.
int NoteChatMessageView::heightForWidth(int width) const
{
    if (!m_body)
        return 0;
    const int bodyWidth = bodyWidthIn(width);
    if (m_heightWidth != bodyWidth) {
        m_heightWidth = bodyWidth;
        m_height = std::max(
            m_body->hasHeightForWidth() ? m_body->heightForWidth(bodyWidth) : m_body->sizeHint().height(), 0);
    }
    return m_height;
}

// An AI message keeps its own width and only shrinks in a narrower view; questions and notices
// take the whole width. heightForWidth() and placeBody() must both use this, or the height would
// be measured for another width than the one drawn.
int NoteChatMessageView::bodyWidthIn(int width) const
{
    return m_bodyAtLeft ? std::min(width, m_bodyWidth) : width;
}

void NoteChatMessageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBody();
}

void NoteChatMessageView::placeBody()
{
    if (m_body)
        m_body->setGeometry(0, 0, bodyWidthIn(width()), height());
}

void NoteChatMessageView::render(const ChatEntry &entry, const PanelState &state)
{
    // m_drawn makes the first call draw even if the entry equals the default one. When nothing
    // visible changed, the new state is still stored, so the next comparison starts from it.
    if (m_drawn && sameEntry(entry, m_entry) && !drawsDifferently(state)) {
        m_state = state;
        return;
    }
    m_entry = entry;
    m_state = state;
    m_drawn = true;
    build();
}

// Relies on render() having found the entry equal to m_entry, so only the state can make a
// difference here. Each role tests just the fields its builder reads; a builder that starts to
// read another field needs it added here, or the message will not be redrawn when it changes.
bool NoteChatMessageView::drawsDifferently(const PanelState &state) const
{
    switch (m_entry.role) {
    case ChatEntry::Role::System:
        return false;
    case ChatEntry::Role::Human:
        return state.maxBubbleWidth != m_state.maxBubbleWidth;
    case ChatEntry::Role::AI:
        break;
    }
    // An answer without text is drawn as the waiting animation, which depends on the search mode
    // and its progress but not on widths or actions.
    if (m_entry.text.isEmpty())
        return state.isWebSearchMode != m_state.isWebSearchMode || state.progress != m_state.progress;
    // The mind-map flag counts only for a complete answer, because the spinner and the button it
    // switches between are not drawn before that.
    return state.isAnswerComplete != m_state.isAnswerComplete || state.answerWidth != m_state.answerWidth ||
           state.codeInOwnBoxes != m_state.codeInOwnBoxes ||
           (state.isAnswerComplete && state.isGeneratingMindMap != m_state.isGeneratingMindMap);
}

void NoteChatMessageView::build()
{
    if (m_body) {
        // Hidden at once but deleted from the event loop, so a button of the old drawing whose
        // click leads here is not destroyed while its handler still runs.
        m_body->hide();
        m_body->deleteLater();
    }
    m_bodyAtLeft = m_entry.role == ChatEntry::Role::AI;
    if (m_entry.role == ChatEntry::Role::System) {
        m_body = buildNotice();
    } else if (m_entry.role == ChatEntry::Role::Human) {
        m_body = buildQuestion();
    } else if (m_entry.text.isEmpty()) {
        // Not begun yet: the waiting animation, or the web search's latest step.
        m_body = new SourceButton([] {}, true, m_state.isWebSearchMode, m_state.progress, std::nullopt, this);
        m_body->setObjectName(QStringLiteral("answerWaiting"));
    } else {
        m_body = buildAnswer();
    }
    // Measured as it will be drawn, with the style sheet's font.
    m_body->ensurePolished();
    // A notice takes the width it is given; the others keep their own.
    m_bodyMinimumWidth = m_entry.role == ChatEntry::Role::System
                             ? 0
                             : std::max(m_body->minimumSizeHint().width(), m_body->minimumWidth());
    // Answers prefer their size hint but never go below their minimum. For a question the minimum
    // is the row's, which the bubble's fixed width sets.
    m_bodyWidth =
        m_bodyAtLeft ? std::max(m_body->sizeHint().width(), m_bodyMinimumWidth) : m_bodyMinimumWidth;
    // No real width equals -1, so the next heightForWidth() measures the new body.
    // updateGeometry() tells a surrounding layout that the old hints no longer hold.
    m_heightWidth = -1;
    updateGeometry();
    placeBody();
    m_body->show();
}

QWidget *NoteChatMessageView::buildQuestion()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bubble = new QLabel(m_entry.text, row);
    bubble->setObjectName(QStringLiteral("questionBubble"));
    bubble->setWordWrap(true);
    bubble->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bubble->setTextFormat(Qt::PlainText);
    bubble->setStyleSheet(theme::styleSheet(
        QStringLiteral("background: %1; border-radius: 16px; padding: 10px 14px;"), {theme::neutralFill}));
    // As wide as the text needs, between 50 pixels and the widest bubble the panel allows.
    constexpr int padding = 2 * 14 + 12;
    // The text is wrapped at the widest bubble less 40: 28 for the side padding and 12 to spare.
    // With a limit of 300 it wraps at 260. The height of 100000 only has to be larger than the
    // text needs.
    const QRect needed = bubble->fontMetrics().boundingRect(
        QRect(0, 0, m_state.maxBubbleWidth - padding, 100000), Qt::TextWordWrap, m_entry.text);
    // Text 100 wide gives a bubble of 140, and text 5 wide gives 45, raised to 50. The upper bound
    // is itself kept at 50 or more, because std::clamp is undefined when its bounds are crossed.
    bubble->setFixedWidth(std::clamp(needed.width() + padding, 50, std::max(50, m_state.maxBubbleWidth)));
    layout->addStretch(1);
    layout->addWidget(bubble);
    return row;
}

QWidget *NoteChatMessageView::buildNotice()
{
    auto *notice = new QLabel(m_entry.text, this);
    notice->setObjectName(QStringLiteral("assistantNotice"));
    notice->setWordWrap(true);
    notice->setTextFormat(Qt::PlainText);
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The selector matches the object name set above, so the two have to change together.
    notice->setStyleSheet(theme::styleSheet(
        QStringLiteral(
            "#assistantNotice { background: %1; border: 1px solid %2; border-radius: 8px; color: %3;"
            " font-style: italic; font-size: 12px; padding: 8px; }"),
        {theme::rowChosenOnDark, theme::blue, theme::textOnDark}));
    return notice;
}

// Returns a view fixed to the height its text has at `width`. With both scroll bars off, text
// beyond that height could not be reached.
MarkdownView *NoteChatMessageView::answerTextView(int width, const QString &markdown, QWidget *parent)
{
    auto *text = new MarkdownView(parent);
    text->setObjectName(QStringLiteral("answerText"));
    text->setFrameShape(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setStyleSheet(QStringLiteral("background: transparent;"));
    text->setLinkHandler([this](const QUrl &link) { openAnswerLink(this, link); });
    connect(text, &MarkdownView::codeCopied, this, [this] { showCodeCopied(this); });
    // Part of the list: as tall as its text (code headers and frames included), never scrolling by
    // itself.
    text->setBlockTransform(&AnswerLinks::_processSourceText);
    text->setFitsContent(true);
    text->setMarkdownText(markdown);
    // The width has to be set before the height is read, since wrapping decides the number of
    // lines. A document height of 119.6 is cut to 119 and becomes 123 with the 4 added.
    text->document()->setTextWidth(width);
    text->setFixedHeight(int(text->document()->size().height()) + 4);
    return text;
}

void NoteChatMessageView::addAnswerText(QVBoxLayout &column, int width)
{
    // The column was made on the answer widget, so this is that widget, and the text views become
    // its children.
    QWidget *answer = column.parentWidget();
    if (!m_state.codeInOwnBoxes) {
        column.addWidget(answerTextView(width, m_entry.text, answer));
        return;
    }
    const QList<AnswerPart> parts = AnswerPart::split(m_entry.text);
    // The gap goes between parts only: text, code, text gives two gaps of 8 and none at either
    // end.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            column.addSpacing(8);
        if (!parts.at(i).isCode) {
            column.addWidget(answerTextView(width, parts.at(i).text, answer));
            continue;
        }
        auto *code = new AnswerCodeBox(parts.at(i), width, answer);
        connect(code, &AnswerCodeBox::copied, this, [this] { showCodeCopied(this); });
        column.addWidget(code);
    }
}

QWidget *NoteChatMessageView::buildAnswer()
{
    // A width of 0 in the state falls back to the class constant, so such an answer is 350 wide.
    const int width = m_state.answerWidth > 0 ? m_state.answerWidth : answerWidth;
    auto *answer = new QWidget(this);
    answer->setObjectName(QStringLiteral("answer"));
    answer->setFixedWidth(width);
    auto *column = new QVBoxLayout(answer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addAnswerText(*column, width);

    QList<QWidget *> pills;
    if (m_entry.noteData && !m_entry.noteData->notes.isEmpty()) {
        // The pill holds its own copy of the notes, since m_entry is overwritten by the next
        // render(). The addresses and chunks below are copied for the same reason.
        const ChatResponseWithNotes notes = *m_entry.noteData;
        pills.append(new SourcePill(
            theme::blue, ChatIcon::Note,
            QStringLiteral("참조된 노트 ") + QString::number(notes.notes.size()) + QStringLiteral("개"),
            [this, notes] { m_actions.showNotes(notes); }, answer));
    }
    if (hasUrls(m_entry.urlData)) {
        const ChatResponse urls = *m_entry.urlData;
        pills.append(new SourcePill(
            theme::blue, ChatIcon::Globe, QStringLiteral("출처 확인하기"),
            [this, urls] { m_actions.showUrls(urls); }, answer));
    }
    if (m_entry.pdfData && !m_entry.pdfData->isEmpty()) {
        const QList<QJsonObject> chunks = *m_entry.pdfData;
        pills.append(new SourcePill(
            theme::pdfChunk, ChatIcon::Pdf, QStringLiteral("청크 확인하기"),
            [this, chunks] { m_actions.showChunks(chunks); }, answer));
    }
    // The row and the gap of 12 above it are made only if there is a pill, so an answer without
    // sources leaves no empty band.
    if (!pills.isEmpty()) {
        auto *row = new QWidget(answer);
        auto *flow = new FlowLayout(8, 8, row);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QWidget *pill : pills) {
            pill->setParent(row);
            flow->addWidget(pill);
        }
        column->addSpacing(12);
        column->addWidget(row);
    }

    if (m_state.isAnswerComplete) {
        auto *actions = new QWidget(answer);
        auto *row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // Both buttons act on the text as it was drawn, in its Markdown form.
        const QString stored = m_entry.text;
        QToolButton *copy =
            actionButton(ChatIcon::Copy, QStringLiteral("복사하기"), QStringLiteral("copyAnswer"), actions);
        connect(copy, &QToolButton::clicked, this, [this, stored] { m_actions.copyAnswer(stored); });
        row->addWidget(copy);
        // The spinner takes the button's place while a mind map is being made, so this message
        // offers no second start.
        if (m_state.isGeneratingMindMap) {
            auto *busy = new ActivitySpinner(actions);
            busy->setObjectName(QStringLiteral("mindMapBusy"));
            busy->setToolTip(QStringLiteral("마인드맵으로 보기"));
            row->addWidget(busy);
        } else {
            QToolButton *mindMap = actionButton(ChatIcon::Tree, QStringLiteral("마인드맵으로 보기"),
                                                QStringLiteral("mindMap"), actions);
            connect(mindMap, &QToolButton::clicked, this, [this, stored] { m_actions.openMindMap(stored); });
            row->addWidget(mindMap);
        }
        row->addStretch(1);
        column->addSpacing(8);
        column->addWidget(actions);
    }
    return answer;
}

} // namespace hl
