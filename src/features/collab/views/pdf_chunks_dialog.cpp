/*
 * Builds a dialog listing PDF chunks as cards below a box that explains where they come from. The
 * constructor lays out the box, then makes one card per chunk in the order given, inside a
 * scrolling column. Everything is built once from the JSON objects; the copy buttons keep their
 * own text, so the list need not outlive the constructor.
 */
#include "features/collab/views/pdf_chunks_dialog.h"

#include "features/ai/views/source_card.h"
#include "ui/message_bar.h"
#include "ui/theme_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hl {

PdfChunksDialog::PdfChunksDialog(const QList<QJsonObject> &chunks, const QString &fileName, QWidget *parent)
    : SourceDialog(QStringLiteral("PDF 청크 내용 (") + QString::number(chunks.size()) + QStringLiteral("개)"),
                   ChatIcon::Pdf, theme::pdfChunk, QSize(600, 700), parent)
{
    auto *info = new QFrame(this);
    info->setObjectName(QStringLiteral("chunkInfo"));
    // The rule is bound to the object name because QLabel is itself a QFrame: a rule for the type
    // would put the border around the labels inside too.
    info->setStyleSheet(theme::styleSheet(
        QStringLiteral("#chunkInfo { background: %1; border: 1px solid %2; border-radius: 10px; }"),
        {theme::pdfChunkTint, theme::pdfChunk}));
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(chatIcon(ChatIcon::Info, theme::pdfChunk).pixmap(18, 18));
    auto *infoTitle = new QLabel(QStringLiteral("청크 정보"), info);
    QFont bold = infoTitle->font();
    bold.setBold(true);
    infoTitle->setFont(bold);
    auto *infoText =
        new QLabel(QStringLiteral("AI는 벡터 검색을 통해 질문과 가장 관련성이 높은 PDF 청크들을 찾아 "
                                  "답변을 생성했습니다. 아래는 사용된 청크들의 실제 내용입니다."),
                   info);
    infoText->setWordWrap(true);
    auto *infoHeader = new QHBoxLayout;
    infoHeader->addWidget(infoIcon);
    infoHeader->addWidget(infoTitle, 1);
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(12, 10, 12, 10);
    infoColumn->addLayout(infoHeader);
    infoColumn->addWidget(infoText);
    content()->addWidget(info);

    QVBoxLayout *cards = addScrollingColumn(12);
    // The position counted from 1 is passed along as a fallback for chunks that carry no index of
    // their own.
    for (qsizetype i = 0; i < chunks.size(); ++i)
        cards->addWidget(_buildPdfChunkCard(chunks.at(i), int(i + 1), fileName));
    // The stretch takes the spare height, so a few short cards stay at the top instead of
    // spreading out.
    cards->addStretch(1);
}

QWidget *PdfChunksDialog::_buildPdfChunkCard(const QJsonObject &chunk, int number, const QString &fileName)
{
    // Created without a parent; the caller must add it to a layout, which then takes it into the
    // widget tree.
    auto *card = new SourceCard(theme::pdfChunk);
    const QJsonValue index = chunk.value(u"chunk_index");
    // The stored index counts from 0 and the badge from 1: a chunk_index of 4 shows as 5. Without
    // a numeric index, the third chunk of the list shows as 3. Badges can therefore skip numbers
    // or be out of order, as they follow the document and not the list.
    const qint64 shownNumber = index.isDouble() ? index.toInteger() + 1 : number;
    auto *badge = new QLabel(QStringLiteral("청크 ") + QString::number(shownNumber), card);
    badge->setObjectName(QStringLiteral("chunkBadge"));
    badge->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"),
                          {theme::textOnDark, theme::pdfChunk}));
    auto *pdfIcon = new QLabel(card);
    pdfIcon->setPixmap(chatIcon(ChatIcon::Pdf, theme::pdfChunk).pixmap(16, 16));
    const QString name = fileName.isEmpty() ? QStringLiteral("PDF Document") : fileName;
    auto *nameLabel = new QLabel(card);
    // The name is cut to 300 pixels in the label's own font, and the tool tip keeps it whole.
    nameLabel->setText(nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, 300));
    nameLabel->setToolTip(name);
    // A missing or non-string content gives an empty text, and the card is still shown.
    const QString text = chunk.value(u"content").toString();
    auto *copy = new QToolButton(card);
    copy->setObjectName(QStringLiteral("copyChunk"));
    copy->setAutoRaise(true);
    copy->setToolTip(QStringLiteral("내용 복사"));
    copy->setIcon(chatIcon(ChatIcon::Copy, theme::grey));
    // The text is captured by value, as the chunk is only a reference that may be gone by the time
    // of the click.
    connect(copy, &QToolButton::clicked, this, [this, text] {
        QGuiApplication::clipboard()->setText(text);
        showMessageBar(this, QStringLiteral("✅ 청크 내용이 클립보드에 복사되었습니다."),
                       {.duration = std::chrono::seconds(2)});
    });
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(badge);
    row->addWidget(pdfIcon);
    row->addWidget(nameLabel, 1);
    row->addWidget(copy);

    auto *body = new QLabel(text, card);
    body->setObjectName(QStringLiteral("chunkContent"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The placeholders are numbered by the colour list, not by their place in the text: %1 is the
    // border and %2 the background.
    body->setStyleSheet(
        theme::styleSheet(QStringLiteral("background: %2; border: 1px solid %1; border-radius: 8px; "
                                         "padding: 10px;"),
                          {theme::divider, theme::pageBackground}));
    card->column()->addLayout(row);
    card->column()->addWidget(body);
    return card;
}

} // namespace hl

#include "moc_pdf_chunks_dialog.cpp"
