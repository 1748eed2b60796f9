/*
 * Lays out an appointment's subject, place and notes in a scroll area and ends with the button the
 * user chose. Nothing is edited or deleted here: the buttons call done() with their own codes, and
 * the caller reads them. Which buttons exist is settled once, in the constructor, from the
 * creator, the participants and the signed-in user.
 */
#include "features/calendar/views/appointment_details_dialog.h"

#include "features/calendar/view_models/appointment_form.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int detailsMinimumWidth = 300;

// A semi-bold label over its value, cut with an ellipsis after `lines` lines.
QWidget *entry(const QString &label, const QString &value, int lines, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *caption = new QLabel(label, box);
    QFont font = caption->font();
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    auto *text = new QLabel(box);
    // The value label is named after its caption, so it can be looked up by that text.
    text->setObjectName(label);
    text->setWordWrap(lines > 1);
    // The tooltip keeps the full value, since the label may show a shortened one.
    text->setToolTip(value);
    const QFontMetrics metrics(text->font());
    // The cut is measured as one long line: 300 - 40 gives 260 pixels a line, so two lines of
    // notes are shortened at 520 pixels.
    const int width = detailsMinimumWidth - 40;
    QString shown = metrics.elidedText(value, Qt::ElideRight, width * lines);
    text->setText(shown);
    // Caps the label at the wanted number of lines; with a line spacing of 16 and two lines that
    // is 34 pixels.
    text->setMaximumHeight(metrics.lineSpacing() * lines + 2);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(caption);
    layout->addWidget(text);
    return box;
}

} // namespace

AppointmentDetailsDialog::AppointmentDetailsDialog(const AppointmentItem &item, const QString &creatorId,
                                                   const QString &userId, QWidget *parent)
    : QDialog(parent), m_ok(new QPushButton(QStringLiteral("확인"), this))
{
    setWindowTitle(QStringLiteral("일정 확인하기"));
    auto *title = new QLabel(QStringLiteral("일정 확인하기"), this);
    QFont font = title->font();
    font.setPointSize(18);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);

    auto *entries = new QWidget;
    auto *list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(entry(QStringLiteral("일정"), item.subject, 1, entries));
    list->addWidget(entry(QStringLiteral("장소"), item.location.value_or(QString()), 1, entries));
    list->addWidget(entry(QStringLiteral("세부사항"), item.notes.value_or(QString()), 2, entries));
    list->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(entries);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // An empty user id never counts as the creator, even when the creator id is empty too.
    const bool created = !userId.isEmpty() && creatorId == userId;
    if (created) {
        m_delete = new QPushButton(QStringLiteral("삭제"), this);
        QPalette red = m_delete->palette();
        red.setColor(QPalette::ButtonText, theme::messageRed);
        m_delete->setPalette(red);
        buttons->addWidget(m_delete);
        // Delete is 2 and Edit is 3, clear of the 0 that reject() gives for the OK button.
        connect(m_delete, &QPushButton::clicked, this, [this] { done(Delete); });
    }
    if (created || takesPart(item, userId)) {
        m_edit = new QPushButton(QStringLiteral("수정"), this);
        buttons->addWidget(m_edit);
        connect(m_edit, &QPushButton::clicked, this, [this] { done(Edit); });
    }
    buttons->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(title);
    layout->addSpacing(16);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    setMinimumWidth(detailsMinimumWidth);
    // At most 30% of the window's width and 60% of its height, with floors of 300 and 240. A 1600
    // by 900 window allows 480 by 540; a 900 wide one would give 270, so 300 holds and the maximum
    // stays at or above the minimum width. Without a parent there is no cap.
    if (const QWidget *window = parent ? parent->window() : nullptr)
        setMaximumSize(std::max(detailsMinimumWidth, window->width() * 30 / 100),
                       std::max(240, window->height() * 60 / 100));
}

} // namespace hl

#include "moc_appointment_details_dialog.cpp"
