/*
 * Builds the fields shared by the appointment dialogs and ties them to an AppointmentForm. The
 * widgets are filled from the form once, in the constructor; after that each edit is passed to the
 * form's setters. The form's changed signal calls render(), which refreshes only the two times and
 * the error. The times have no field to type in: pickStart() and pickEnd() each await a picker
 * dialog and hand the result to the form.
 */
#include "features/calendar/views/appointment_form_panel.h"

#include "base/time/iso_date_time_writer.h"
#include "features/calendar/view_models/appointment_form.h"
#include "features/calendar/views/date_time_picker_dialog.h"
#include "features/calendar/views/person_avatar.h"
#include "ui/flow_layout.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int swatchSize = 20;
constexpr int avatarSize = 24;
constexpr int listHeight = 200;

// Keeps the first 16 characters, the length of a text such as 2024-05-01 09:30, so what follows
// the minutes is dropped.
QString minuteText(const QDateTime &time)
{
    return toStandardText(time).left(16);
}

QIcon swatch(const QColor &color)
{
    QPixmap square(swatchSize, swatchSize);
    square.fill(color);
    return QIcon(square);
}

QLabel *timeCaption(const QString &text, QWidget *parent)
{
    auto *caption = new QLabel(text, parent);
    QFont font = caption->font();
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    QPalette colors = caption->palette();
    colors.setColor(QPalette::WindowText, theme::lightBlue);
    caption->setPalette(colors);
    return caption;
}

QToolButton *calendarButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText(QStringLiteral("📅"));
    button->setToolTip(QStringLiteral("날짜와 시간 선택"));
    return button;
}

// A caption, its time and the button that picks it, kept on one line.
QWidget *timeGroup(QLabel *caption, QLabel *time, QToolButton *pick, QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The casts give the list a single element type, as a label and a tool button are different
    // classes. Each part is moved from its first parent into the group, which then owns it.
    for (QWidget *part :
         {static_cast<QWidget *>(caption), static_cast<QWidget *>(time), static_cast<QWidget *>(pick)}) {
        part->setParent(group);
        row->addWidget(part);
    }
    return group;
}

} // namespace

// The form is kept by reference and must outlive the panel; the co-workers are copied, since
// showPictures() needs them later.
AppointmentFormPanel::AppointmentFormPanel(AppointmentForm &form, const QList<UserProfileModel> &coWorkers,
                                           const QString &startLabel, const QString &endLabel,
                                           QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_coWorkers(coWorkers)
    , m_startText(new QLabel(this))
    , m_endText(new QLabel(this))
    , m_startButton(calendarButton(this))
    , m_endButton(calendarButton(this))
    , m_title(new QLineEdit(this))
    , m_place(new QLineEdit(this))
    , m_details(new QPlainTextEdit(this))
    , m_coWorker(new QComboBox(this))
    , m_color(new QComboBox(this))
    , m_error(new QLabel(this))
    , m_fields(new QFormLayout)
{
    // The start and the end wrap onto two lines rather than widen a narrow dialog.
    auto *times = new QWidget(this);
    auto *timesFlow = new FlowLayout(6, 4, times);
    timesFlow->setContentsMargins(0, 0, 0, 0);
    timesFlow->addWidget(timeGroup(timeCaption(startLabel, this), m_startText, m_startButton, times));
    timesFlow->addWidget(new QLabel(QStringLiteral("~"), times));
    timesFlow->addWidget(timeGroup(timeCaption(endLabel, this), m_endText, m_endButton, times));

    m_title->setText(form.title().value_or(QString()));
    m_place->setText(form.place().value_or(QString()));
    m_details->setPlainText(form.details().value_or(QString()));
    // Room for two lines of text plus 14 pixels; with a line spacing of 16 that is 46 pixels.
    m_details->setFixedHeight(m_details->fontMetrics().lineSpacing() * 2 + 14);

    // This first row carries no data, which is how the handler below recognises that nobody is
    // chosen.
    m_coWorker->addItem(QStringLiteral("선택하지 않음"));
    for (const UserProfileModel &user : coWorkers)
        m_coWorker->addItem(personAvatar(user, avatarSize), personLine(user), user.id);
    m_coWorker->setIconSize(QSize(avatarSize, avatarSize));
    // The list shows 200 / (24 + 4) = 7 people before it scrolls; the colours below get 200 / (20
    // + 4) = 8 rows.
    m_coWorker->setMaxVisibleItems(listHeight / (avatarSize + 4));
    // A co-worker who is not among the given users gives -1: the box then shows no one, but the
    // form keeps its id until the user picks a row.
    const int preset = form.coWorker() ? m_coWorker->findData(*form.coWorker()) : 0;
    m_coWorker->setCurrentIndex(preset);

    for (const QColor &color : form.colors())
        m_color->addItem(swatch(color), QString(), color);
    m_color->setIconSize(QSize(swatchSize, swatchSize));
    m_color->setMaxVisibleItems(listHeight / (swatchSize + 4));
    // A colour missing from the offered ones also gives -1, so no swatch is selected and the
    // form's colour stays as it was.
    m_color->setCurrentIndex(m_color->findData(form.color()));

    QPalette errorColors = m_error->palette();
    errorColors.setColor(QPalette::WindowText, theme::messageRed);
    m_error->setPalette(errorColors);
    m_error->setWordWrap(true);

    m_fields->addRow(QStringLiteral("일정"), m_title);
    m_fields->addRow(QStringLiteral("장소"), m_place);
    m_fields->addRow(QStringLiteral("세부사항"), m_details);
    m_fields->addRow(QStringLiteral("Co-worker"), m_coWorker);
    m_fields->addRow(QStringLiteral("Color"), m_color);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(times);
    layout->addLayout(m_fields);
    layout->addWidget(m_error);
    layout->addStretch(1);

    connect(m_title, &QLineEdit::textEdited, &form, &AppointmentForm::setTitle);
    connect(m_place, &QLineEdit::textEdited, &form, &AppointmentForm::setPlace);
    // textChanged also fires for setPlainText, unlike textEdited on the line edits. The connection
    // must therefore come after the fields are filled, or opening the panel would already write to
    // the form.
    connect(m_details, &QPlainTextEdit::textChanged, this,
            [this] { m_form.setDetails(m_details->toPlainText()); });
    connect(m_coWorker, &QComboBox::activated, this, [this](int index) {
        // The row for no choice has an invalid variant and clears the co-worker; the others carry
        // a user id.
        const QVariant id = m_coWorker->itemData(index);
        m_form.setCoWorker(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    connect(m_color, &QComboBox::activated, this,
            [this](int index) { m_form.setColor(m_color->itemData(index).value<QColor>()); });
    connect(m_startButton, &QToolButton::clicked, this, &AppointmentFormPanel::pickStart);
    connect(m_endButton, &QToolButton::clicked, this, &AppointmentFormPanel::pickEnd);
    connect(&form, &AppointmentForm::changed, this, &AppointmentFormPanel::render);
    // Shows the times the form starts with, as no change has been signalled yet.
    render();
}

void AppointmentFormPanel::insertAboveColor(const QString &label, QWidget *field)
{
    // The colour is the last row, so its index is rowCount() - 1. With five rows the new one takes
    // index 4 and the colour moves to 5; several calls keep their order, all above the colour.
    m_fields->insertRow(m_fields->rowCount() - 1, label, field);
}

void AppointmentFormPanel::showPictures(richtext::ImageStore *images)
{
    showPersonFaces(*m_coWorker, m_coWorkers, avatarSize, images);
}

void AppointmentFormPanel::render()
{
    // Only what the user cannot type into is refreshed. Writing the text fields back on each
    // change could move the cursor while typing.
    m_startText->setText(minuteText(m_form.startTime()));
    m_endText->setText(minuteText(m_form.endTime()));
    m_error->setText(m_form.errorText());
    m_error->setVisible(!m_form.errorText().isEmpty());
}

void AppointmentFormPanel::pickStart()
{
    // The guard is passed as a parameter and not captured: parameters are copied into the
    // coroutine frame, while captures live in the temporary lambda, which is gone once the
    // coroutine has suspended.
    spawn(
        this,
        [](QPointer<AppointmentFormPanel> self) -> QCoro::Task<void> {
            const std::optional<QDateTime> picked =
                co_await DateTimePickerDialog::pick(self, self->m_form.startTime());
            // The panel may have been destroyed while the picker was open, so the guard is tested
            // before the form is reached through it. Without a picked time the start stays as it
            // is.
            if (self && picked)
                self->m_form.setStart(*picked);
        }(this),
        QStringLiteral("Error picking a time: "),
        QStringLiteral("시간을 고르지 못했습니다. 다시 시도해 주세요."));
}

void AppointmentFormPanel::pickEnd()
{
    // Works as pickStart() does, with the guard as a parameter for the same reason, but opens at
    // the form's end and sets that.
    spawn(
        this,
        [](QPointer<AppointmentFormPanel> self) -> QCoro::Task<void> {
            const std::optional<QDateTime> picked =
                co_await DateTimePickerDialog::pick(self, self->m_form.endTime());
            if (self && picked)
                self->m_form.setEnd(*picked);
        }(this),
        QStringLiteral("Error picking a time: "),
        QStringLiteral("시간을 고르지 못했습니다. 다시 시도해 주세요."));
}

} // namespace hl

#include "moc_appointment_form_panel.cpp"
