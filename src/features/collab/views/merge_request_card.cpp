/*
 * Builds one merge request as a framed card: the requester's profile, a divider, the title over
 * the description, and a coloured status chip. The constructor lays everything out once from the
 * request it is given, and the card keeps its own copy of that request. Later changes to the
 * request therefore need a new card. A left click that ends on the card is passed on as clicked().
 */
#include "features/collab/views/merge_request_card.h"

#include "features/collab/views/profile_block.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace hl {

namespace {

// The comparison is case-sensitive and uses the raw status, not the capitals on the chip. A status
// other than "open" or "merged" gets the red.
QString chipColour(const QString &status)
{
    if (status == QLatin1String("open"))
        return QStringLiteral("#2196F3");
    if (status == QLatin1String("merged"))
        return QStringLiteral("#4CAF50");
    return QStringLiteral("#F44336");
}

// Keeps the text up to the first line break, cuts it to 420 pixels and leaves the full text in the
// tooltip: "Fix typo\nsee page 3" shows "Fix typo". The Ignored policy lets the label become
// narrower than its text, so a long title can't force the card wider.
QLabel *oneLine(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString firstLine = text.section(u'\n', 0, 0);
    label->setText(label->fontMetrics().elidedText(firstLine, Qt::ElideRight, 420));
    label->setToolTip(text);
    return label;
}

} // namespace

MergeRequestCard::MergeRequestCard(ProviderContainer &providers, const MergeRequestModel &request,
                                   std::shared_ptr<richtext::ImageStore> images, QWidget *parent)
    : QFrame(parent), m_request(request)
{
    setObjectName(QStringLiteral("mergeRequestCard"));
    setProperty("mergeRequestId", request.id);
    setCursor(Qt::PointingHandCursor);
    // QLabel is a QFrame too, so the border is tied to the card's object name and not to the
    // class.
    setStyleSheet(QStringLiteral(
        "#mergeRequestCard { background:white; border:1px solid #E0E0E0; border-radius:8px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    ProfileBlock::Options options;
    options.caption = QStringLiteral("Requester");
    options.errorText = QStringLiteral("Error loading user");
    auto *requester = new ProfileBlock(providers, request.creatorId, options, std::move(images), this);
    requester->setFixedWidth(200);
    row->addWidget(requester);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
    row->addWidget(divider);

    auto *texts = new QVBoxLayout;
    QLabel *title = oneLine(request.title, QStringLiteral("mergeRequestTitle"), this);
    title->setStyleSheet(QStringLiteral("font-weight:600; font-size:15px;"));
    texts->addWidget(title);
    QLabel *description = oneLine(request.description, QStringLiteral("mergeRequestDescription"), this);
    description->setStyleSheet(QStringLiteral("color:#757575;"));
    texts->addWidget(description);
    row->addLayout(texts, 1);

    auto *chip = new QLabel(request.status.toUpper(), this);
    chip->setObjectName(QStringLiteral("mergeStatusChip"));
    chip->setTextFormat(Qt::PlainText);
    chip->setStyleSheet(
        QStringLiteral("background:%1; color:white; border-radius:10px; padding:2px 10px; font-size:11px;")
            .arg(chipColour(request.status)));
    row->addWidget(chip, 0, Qt::AlignVCenter);
}

void MergeRequestCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The position is relative to the card, so moving off it before letting go of the button
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

} // namespace hl
