/*
 * Cuts an answer's Markdown into text and code parts, and draws a code part as a fixed-width box.
 * split() walks the lines once, collecting them as text outside a fence and as code inside one,
 * and emits a part at each change. The box measures its label after font and margins are set, then
 * fixes the scroll area's height from that size, so it does not adapt if the code changes later.
 */
#include "features/collab/views/answer_code_box.h"

#include "features/ai/views/chat_icon.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int codePadding = 10;

// A fence line: up to three spaces, then three or more backticks or tildes, then the language.
const QRegularExpression &fenceLine()
{
    // Group 1 is the whole run of marks and group 2 the first word after it: "~~~ c++ demo" gives
    // "~~~" and "c++".
    static const QRegularExpression fence(QStringLiteral("^ {0,3}(`{3,}|~{3,})\\s*([^`\\s]*)"));
    return fence;
}

} // namespace

QList<AnswerPart> AnswerPart::split(const QString &markdown)
{
    QList<AnswerPart> parts;
    QStringList text;
    QStringList code;
    // Doubles as the state of the walk: empty means outside a block, otherwise it holds the marks
    // that opened the current one.
    QString fence;
    QString language;
    const auto closeText = [&] {
        // Blank lines between two blocks make no part, but text that is kept is not trimmed.
        if (!text.join(u'\n').trimmed().isEmpty())
            parts.append({false, text.join(u'\n'), {}});
        text.clear();
    };
    for (const QString &line : markdown.split(u'\n')) {
        if (fence.isEmpty()) {
            const QRegularExpressionMatch opening = fenceLine().match(line);
            if (!opening.hasMatch()) {
                text.append(line);
                continue;
            }
            closeText();
            fence = opening.captured(1);
            language = opening.captured(2);
            continue;
        }
        const QString trimmed = line.trimmed();
        // A closing line holds only the opening mark, at least as many times. After "````", a line
        // "```" or "````cpp" is still code, while "`````" closes the block.
        if (trimmed.startsWith(fence) && trimmed.count(fence.front()) == trimmed.size()) {
            // An empty block still gives a part, unlike blank text.
            parts.append({true, code.join(u'\n'), language});
            code.clear();
            fence.clear();
            continue;
        }
        code.append(line);
    }
    // At most one of the two endings adds a part: opening a fence emptied the text, and no text is
    // collected until it closes.
    if (!fence.isEmpty())
        parts.append({true, code.join(u'\n'), language});
    closeText();
    return parts;
}

AnswerCodeBox::AnswerCodeBox(const AnswerPart &code, int width, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("answerCode"));
    setFixedWidth(width);
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#answerCode { background: %1; border: 1px solid %2; border-radius: 8px; }"
                       " #answerCode QLabel { color: %3; background: transparent; }"
                       " #codeLanguage { color: %4; }"),
        {theme::codeBackground, theme::editorBorder, theme::codeText, theme::hintOnDark}));
    auto *column = new QVBoxLayout(this);
    // Leaves room for the one-pixel border on each side; the width test below subtracts the same
    // two pixels.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    if (!code.language.isEmpty()) {
        auto *header = new QWidget(this);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(codePadding, 4, 4, 0);
        auto *label = new QLabel(code.language, header);
        label->setObjectName(QStringLiteral("codeLanguage"));
        row->addWidget(label, 1);
        auto *copy = new QToolButton(header);
        copy->setObjectName(QStringLiteral("copyCode"));
        copy->setAutoRaise(true);
        copy->setToolTip(QStringLiteral("복사하기"));
        copy->setIcon(chatIcon(ChatIcon::Copy, theme::hintOnDark));
        copy->setIconSize(QSize(14, 14));
        copy->setCursor(Qt::PointingHandCursor);
        // The click comes after the constructor has returned, when the part passed by reference
        // may be gone, so the handler keeps its own copy.
        const QString text = code.text;
        connect(copy, &QToolButton::clicked, this, [this, text] {
            QGuiApplication::clipboard()->setText(text);
            Q_EMIT copied(text);
        });
        row->addWidget(copy);
        column->addWidget(header);
    }

    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *body = new QLabel(code.text);
    body->setObjectName(QStringLiteral("codeText"));
    // Without this the label guesses the format, and code holding tags could be rendered as rich
    // text.
    body->setTextFormat(Qt::PlainText);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    body->setFont(mono);
    body->setContentsMargins(codePadding, codePadding, codePadding, codePadding);
    // Must follow the font and margins, because the width and height read below come from this
    // size.
    body->adjustSize();

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("codeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(body);
    // As tall as the code, and the scroll bar when a line is wider than the box.
    const int inside = width - 2;
    // In a box 300 wide, 298 remain inside: code 298 wide fits, 299 brings the scroll bar.
    const bool scrolls = body->width() > inside;
    // The bar's height is added because it would otherwise cover the last line, which the
    // switched-off vertical bar gives no way to reach.
    scroll->setFixedHeight(body->height() +
                           (scrolls ? scroll->horizontalScrollBar()->sizeHint().height() : 0));
    column->addWidget(scroll);
}

} // namespace hl
