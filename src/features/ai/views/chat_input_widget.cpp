/*
 * Runs the message box of a chat: a badge naming the search mode, three mode toggles, a text field
 * that grows with its text and a send button. The mode flags are members set by the constructor
 * and setModes, and render() turns them into colours, texts, icons and tips. A toggle click
 * changes no flag here: it goes out through a callback, and the look follows once setModes is
 * called. Enter and the send button both lead to _submitMessage, which hands over the trimmed text
 * and empties the field.
 */
#include "features/ai/views/chat_input_widget.h"

#include "features/ai/views/chat_icon.h"
#include "ui/elided_label.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int badgeMaxWidth = 150;
constexpr int maxLines = 5;
constexpr int radius = 12;
// Used both for the card's inset in paintEvent and for the layout margins, so the content stays in
// step with the card when it changes.
constexpr int shadow = 4;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QToolButton *toggleButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// PDF mode comes first, whether or not the toggle is on. Otherwise a toggle that is on names the
// ordinary chat mode a click goes back to, and one that is off names its own mode.
QString toggleTip(bool isPdfMode, bool isOn, const QString &pdfTip, const QString &offTip)
{
    if (isPdfMode)
        return pdfTip;
    return isOn ? QStringLiteral("일반 대화 모드") : offTip;
}

} // namespace

ChatInputWidget::ChatInputWidget(Submit onSubmit, bool isWebSearch, bool isNoteSearch, bool isSpaceSearch,
                                 Toggle onToggleWeb, Toggle onToggleNote, Toggle onToggleSpace,
                                 QString defaultModeText, bool isPdfMode, QWidget *parent)
    : QWidget(parent)
    , m_onSubmit(std::move(onSubmit))
    , m_onToggleWeb(std::move(onToggleWeb))
    , m_onToggleNote(std::move(onToggleNote))
    , m_onToggleSpace(std::move(onToggleSpace))
    , m_isWebSearch(isWebSearch)
    , m_isNoteSearch(isNoteSearch)
    , m_isSpaceSearch(isSpaceSearch)
    , m_defaultModeText(std::move(defaultModeText))
    , m_isPdfMode(isPdfMode)
    , m_badge(new QWidget(this))
    , m_pdfIcon(new QLabel(m_badge))
    , m_modeLabel(new ElidedLabel(m_badge))
    , m_autoTag(new QLabel(QStringLiteral("AUTO"), m_badge))
    , m_web(toggleButton(this, QStringLiteral("webToggle")))
    , m_note(toggleButton(this, QStringLiteral("noteToggle")))
    , m_space(toggleButton(this, QStringLiteral("spaceToggle")))
    , m_field(new QPlainTextEdit(this))
    , m_send(new QPushButton(this))
{
    // The area around the rounded card is not filled, so what lies behind shows at the corners and
    // through the shadow.
    setAttribute(Qt::WA_TranslucentBackground);

    // render() styles the badge through this name, which keeps the border off the labels inside
    // it; rename both together.
    m_badge->setObjectName(QStringLiteral("modeBadge"));
    m_badge->setMaximumWidth(badgeMaxWidth);
    m_pdfIcon->setPixmap(chatIcon(ChatIcon::Pdf, theme::pdfSearchMode).pixmap(12, 12));
    QFont badgeFont = m_modeLabel->font();
    badgeFont.setPixelSize(10);
    badgeFont.setBold(true);
    m_modeLabel->setFont(badgeFont);
    m_modeLabel->setObjectName(QStringLiteral("modeLabel"));
    QFont tagFont = badgeFont;
    tagFont.setPixelSize(8);
    m_autoTag->setFont(tagFont);
    m_autoTag->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; background: %2; border-radius: 3px; padding: 0 3px;"),
                          {theme::textOnDark, theme::pdfSearchMode}));
    auto *badgeRow = new QHBoxLayout(m_badge);
    badgeRow->setContentsMargins(8, 3, 8, 3);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(m_pdfIcon);
    // The label takes the width left over in the badge, which is at most 150 wide in all, and a
    // longer mode text has to fit into that.
    badgeRow->addWidget(m_modeLabel, 1);
    badgeRow->addWidget(m_autoTag);

    // The callbacks are called without a test, so each must be callable. The flags stay as they
    // are until setModes brings new ones.
    connect(m_web, &QToolButton::clicked, this, [this] { m_onToggleWeb(); });
    connect(m_note, &QToolButton::clicked, this, [this] { m_onToggleNote(); });
    connect(m_space, &QToolButton::clicked, this, [this] { m_onToggleSpace(); });

    auto *header = new QHBoxLayout;
    header->setSpacing(2);
    header->addWidget(m_badge, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_web);
    header->addWidget(m_note);
    header->addWidget(m_space);

    m_field->setObjectName(QStringLiteral("chatInputField"));
    m_field->setPlaceholderText(QStringLiteral("메시지를 입력해주세요"));
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(14);
    m_field->setFont(fieldFont);
    m_field->setFrameShape(QFrame::NoFrame);
    // Tab moves to the next widget instead of putting a tab character into the message.
    m_field->setTabChangesFocus(true);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter sees key presses before the field does, which is how Enter can send instead of
    // breaking the line.
    m_field->installEventFilter(this);
    // Reports a changed line count from typing, pasting or wrapping, so the height follows without
    // a look at each edit.
    connect(m_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitFieldHeight(); });

    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setIcon(chatIcon(ChatIcon::Send, theme::onAccent));
    m_send->setIconSize(QSize(16, 16));
    // The corner radius of 18 in the style below is half this size and makes the button a circle;
    // change them together.
    m_send->setFixedSize(36, 36);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 18px; }")
                              .arg(theme::accent.name()));
    connect(m_send, &QPushButton::clicked, this, &ChatInputWidget::_submitMessage);

    auto *input = new QHBoxLayout;
    input->setSpacing(8);
    // Field and button are both aligned to the bottom, so the button stays beside the last line as
    // the field grows upwards.
    input->addWidget(m_field, 1, Qt::AlignBottom);
    input->addWidget(m_send, 0, Qt::AlignBottom);

    auto *column = new QVBoxLayout(this);
    // The shadow width is added on each side because the card starts that far in: 12 + 4 = 16 from
    // the widget's edge is 12 from the card's.
    column->setContentsMargins(12 + shadow, 8 + shadow, 12 + shadow, 10 + shadow);
    column->setSpacing(6);
    column->addLayout(header);
    column->addLayout(input);

    fitFieldHeight();
    // Gives the badge and the toggles their first texts, colours and icons, which the lines above
    // leave unset.
    render();
    m_field->setFocus();
}

// Leaves the typed text and the callbacks alone, so modes can change while a message is being
// written.
void ChatInputWidget::setModes(bool isWebSearch, bool isNoteSearch, bool isSpaceSearch,
                               const QString &defaultModeText, bool isPdfMode)
{
    m_isWebSearch = isWebSearch;
    m_isNoteSearch = isNoteSearch;
    m_isSpaceSearch = isSpaceSearch;
    m_defaultModeText = defaultModeText;
    m_isPdfMode = isPdfMode;
    render();
}

// When several flags are set the first match wins, in the order web, note, space, PDF. With web
// and PDF both on the badge says "Web Search", though render() still shows the PDF icon and the
// AUTO tag.
QString ChatInputWidget::_getActiveSearchModeText() const
{
    if (m_isWebSearch)
        return QStringLiteral("Web Search");
    if (m_isNoteSearch)
        return QStringLiteral("Note Search");
    if (m_isSpaceSearch)
        return QStringLiteral("Space Search");
    if (m_isPdfMode)
        return QStringLiteral("PDF Auto-Search");
    return m_defaultModeText;
}

// Must test the flags in the same order as _getActiveSearchModeText, or the badge would show one
// mode's name in another's colour.
QColor ChatInputWidget::_getActiveSearchModeColor() const
{
    if (m_isWebSearch)
        return theme::webSearchMode;
    if (m_isNoteSearch)
        return theme::blue;
    if (m_isSpaceSearch)
        return theme::spaceSearchMode;
    if (m_isPdfMode)
        return theme::pdfSearchMode;
    return theme::grey;
}

void ChatInputWidget::_submitMessage()
{
    // Only the ends are trimmed: line breaks inside the message stay, and a field holding nothing
    // but spaces or breaks sends nothing.
    const QString text = m_field->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    m_onSubmit(text);
    // Runs after the callback has returned, so text the callback puts into the field is cleared
    // too.
    m_field->clear();
}

bool ChatInputWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The placeholder wraps with the field's width: an empty field is as tall as it needs.
    if (watched == m_field && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitFieldHeight();
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter sends; Shift+Enter breaks the line.
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            _submitMessage();
            // Stops the event here, or the field would add a line break as well. This also holds
            // for an empty field, where nothing was sent.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatInputWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    // Draws four rings from the outermost inwards, with shade values 6, 12, 18 and 24.
    for (int i = shadow; i > 0; --i) {
        painter.setPen(QPen(theme::shadowShade(6 * (shadow - i + 1)), 1));
        painter.setBrush(Qt::NoBrush);
        // Each ring is moved down by 2, so the shadow is wider below the card: the outermost
        // reaches 2 past the top edge and 6 past the bottom.
        painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
    }
    painter.setPen(QPen(theme::lightGrey, 1));
    painter.setBrush(theme::cardBackground);
    // Drawn after the rings, because the downward shift puts parts of them inside the card, such
    // as the top of the innermost one.
    painter.drawRoundedRect(card, radius, radius);
}

void ChatInputWidget::render()
{
    const QColor colour = _getActiveSearchModeColor();
    const QString label = _getActiveSearchModeText();
    // The label may be shortened to fit the badge, so the tooltip carries the whole text.
    m_modeLabel->setFullText(label);
    m_modeLabel->setToolTip(label);
    m_modeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // HexArgb writes the alpha into the colour name; the default format would drop it and give a
    // solid background and border.
    m_badge->setStyleSheet(
        QStringLiteral("#modeBadge { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(withAlpha(colour, 0.1).name(QColor::HexArgb), withAlpha(colour, 0.3).name(QColor::HexArgb)));
    m_pdfIcon->setVisible(m_isPdfMode);
    m_autoTag->setVisible(m_isPdfMode);

    m_web->setIcon(chatIcon(ChatIcon::Globe, m_isWebSearch ? theme::webSearchMode : theme::modeToggleOff));
    // Lit with modeToggleOn, while the badge shows note search in blue; the web and space toggles
    // use their badge colour.
    m_note->setIcon(chatIcon(ChatIcon::Note, m_isNoteSearch ? theme::modeToggleOn : theme::modeToggleOff));
    m_space->setIcon(chatIcon(ChatIcon::Spaces, m_isSpaceSearch ? theme::spaceSearchMode : theme::modeToggleOff));
    m_web->setToolTip(toggleTip(m_isPdfMode, m_isWebSearch, QStringLiteral("PDF 모드 종료 후 웹 검색 시작"),
                                QStringLiteral("웹 검색 모드")));
    m_note->setToolTip(toggleTip(m_isPdfMode, m_isNoteSearch,
                                 QStringLiteral("PDF 모드 종료 후 노트 검색 시작"),
                                 QStringLiteral("노트 검색 모드")));
    m_space->setToolTip(toggleTip(m_isPdfMode, m_isSpaceSearch,
                                  QStringLiteral("PDF 모드 종료 후 Space 검색 시작"),
                                  QStringLiteral("Space 검색 모드")));
}

void ChatInputWidget::fitFieldHeight()
{
    // One line high at first (or as many as the placeholder wraps to), growing with the text up to
    // five lines, then scrolling.
    const QFontMetrics metrics(m_field->font());
    // The document layout of a QPlainTextEdit measures height in lines, not pixels, so this is
    // already the number of wrapped lines.
    int lines = int(m_field->document()->size().height());
    // The width left for text once the document margin is taken off both sides. It can be zero or
    // less before the field is laid out, and the placeholder is then not measured.
    const int wrapWidth = m_field->viewport()->width() - int(m_field->document()->documentMargin() * 2);
    if (m_field->document()->isEmpty() && wrapWidth > 0 && !m_field->placeholderText().isEmpty()) {
        const QRect placeholder = metrics.boundingRect(QRect(0, 0, wrapWidth, maxLines * metrics.lineSpacing()),
                                                       Qt::TextWordWrap, m_field->placeholderText());
        // Division rounded up: with a line spacing of 17, a height of 34 gives 2 lines and 35
        // gives 3.
        lines = std::max(lines, (placeholder.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
    }
    lines = std::clamp(lines, 1, maxLines);
    const QMargins viewport = m_field->contentsMargins();
    const int margins =
        int(m_field->document()->documentMargin() * 2) + viewport.top() + viewport.bottom() + 4;
    // With 3 lines of 17, a document margin of 4 and no contents margins this is 51 + 8 + 4 = 63.
    m_field->setFixedHeight(lines * metrics.lineSpacing() + margins);
}

} // namespace hl

#include "moc_chat_input_widget.cpp"
