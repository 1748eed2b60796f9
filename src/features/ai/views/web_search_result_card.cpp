/*
 * Draws one search hit as a clickable card and reports what the user does with it through signals.
 * The constructor picks one of two layouts and no method switches it later, so a changed failure
 * or loading state needs a new card. In the normal layout the checkbox and the button forward to
 * selectionToggled and openRequested, while a left click on the card or its text labels reaches
 * mouseReleaseEvent and becomes tapped. The failed layout connects nothing, and m_failed also
 * mutes the mouse handler and changes the colours in paintEvent.
 */
#include "features/ai/views/web_search_result_card.h"

#include "ui/activity_spinner.h"
#include "ui/theme_colors.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

// No ellipsis is added: the height limit simply clips what does not fit. With a line spacing of 18
// and two lines the label gets at most 18 * 2 + 2 = 38 pixels. The plain text format makes the
// label show markup in a title or snippet literally.
QLabel *elidedLabel(const QString &text, int maxLines, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(maxLines > 1);
    label->setTextFormat(Qt::PlainText);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines + 2);
    label->setToolTip(text);
    return label;
}

} // namespace

WebSearchResultCard::WebSearchResultCard(const WebSearchResult &result, bool selected, bool failed,
                                         bool loading, QWidget *parent)
    : QWidget(parent), m_result(result), m_failed(failed)
{
    setObjectName(QStringLiteral("resultCard"));
    // A failure outranks the other two flags: selected and loading have no effect on a failed
    // card.
    if (failed)
        buildFailed();
    else
        buildNormal(selected, loading);
}

void WebSearchResultCard::buildNormal(bool selected, bool loading)
{
    auto *row = new QHBoxLayout(this);
    auto *check = new QCheckBox(this);
    check->setObjectName(QStringLiteral("resultCheck"));
    check->setChecked(selected);
    // Connected after setChecked, so building an already selected card does not emit
    // selectionToggled.
    connect(check, &QCheckBox::toggled, this, &WebSearchResultCard::selectionToggled);
    row->addWidget(check, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    QLabel *title = elidedLabel(m_result.title, 2, QStringLiteral("resultTitle"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    auto *open = new QToolButton(this);
    open->setObjectName(QStringLiteral("openInBrowser"));
    open->setText(QStringLiteral("↗"));
    open->setToolTip(QStringLiteral("외부 브라우저에서 열기"));
    open->setAutoRaise(true);
    connect(open, &QToolButton::clicked, this, &WebSearchResultCard::openRequested);
    titleRow->addWidget(open, 0, Qt::AlignTop);
    texts->addLayout(titleRow);
    QLabel *url = elidedLabel(m_result.url, 1, QStringLiteral("resultUrl"), this);
    url->setStyleSheet(QStringLiteral("color: %1;").arg(theme::blue.name()));
    texts->addWidget(url);
    texts->addWidget(elidedLabel(m_result.snippet, 3, QStringLiteral("resultSnippet"), this));
    row->addLayout(texts, 1);

    if (loading) {
        auto *ring = new ActivitySpinner(this);
        ring->setObjectName(QStringLiteral("cardRing"));
        row->addWidget(ring, 0, Qt::AlignVCenter);
    } else {
        auto *arrow = new QLabel(QStringLiteral("›"), this);
        arrow->setObjectName(QStringLiteral("cardArrow"));
        row->addWidget(arrow, 0, Qt::AlignVCenter);
    }
}

void WebSearchResultCard::buildFailed()
{
    auto *row = new QHBoxLayout(this);
    auto *texts = new QVBoxLayout;
    QLabel *title = elidedLabel(m_result.title, 2, QStringLiteral("resultTitle"), this);
    QFont struck = title->font();
    struck.setStrikeOut(true);
    title->setFont(struck);
    texts->addWidget(title);
    auto *chip = new QLabel(QStringLiteral("내용 추출 실패"), this);
    chip->setObjectName(QStringLiteral("failedChip"));
    // The single arg call fills both %1 places, the text colour and the border.
    chip->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 1px 6px;")
            .arg(theme::messageRed.name()));
    texts->addWidget(chip, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    auto *error = new QLabel(QStringLiteral("⚠"), this);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::messageRed.name()));
    row->addWidget(error, 0, Qt::AlignVCenter);
}

void WebSearchResultCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the card cancels the click. The base handler still runs after the signal,
    // so a directly connected slot must not delete the card on the spot.
    if (!m_failed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void WebSearchResultCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_failed ? theme::messageRed : theme::pageBackground;
    // About a tenth of full opacity (25 of 255), set on a local copy so the shared theme colour
    // stays as it is.
    if (m_failed)
        fill.setAlpha(25);
    painter.setBrush(fill);
    painter.setPen(QPen(m_failed ? theme::messageRed : theme::lightGrey, 1));
    // The one pixel inset keeps the outline inside the widget, where its outer half would
    // otherwise be clipped.
    painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 8, 8);
}

} // namespace hl

#include "moc_web_search_result_card.cpp"
