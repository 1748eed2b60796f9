/*
 * Builds the dialogs for creating and for editing an appointment around the same kind of form
 * panel. Each constructor sets up its view model first, then a panel that works on it, and passes
 * the panel to frame() with a callable that runs the view model's save. frame() lays out the
 * window and wires the buttons; the save runs as a coroutine and the dialog is accepted when it
 * answers true. The destructors delete the panel by hand, before the view model goes.
 */
#include "features/calendar/views/new_appointment_dialog.h"

#include "features/calendar/views/appointment_form_panel.h"
#include "ui/spawn_shown.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hl {

namespace {

// Also the lower bound of the maximum width set in frame(), so the maximum cannot fall below the
// minimum.
constexpr int formMinimumWidth = 350;
constexpr int preferredWidth = 460;

// The heading, the panel in a scroll area, and "취소" / "저장" at the bottom right; "저장" runs `save`
// and closes the dialog when it answers true.
template<typename Save>
QPushButton *frame(QDialog &dialog, const QString &heading, AppointmentFormPanel *panel, Save save)
{
    auto *title = new QLabel(heading, &dialog);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setBold(true);
    title->setFont(font);
    auto *scroll = new QScrollArea(&dialog);
    // The scroll area takes ownership of the panel, which was created without a parent.
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The fields take the dialog's width (the times wrap); only a dialog too low scrolls, downwards.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *cancel = new QPushButton(QStringLiteral("취소"), &dialog);
    auto *saveButton = new QPushButton(QStringLiteral("저장"), &dialog);
    saveButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    dialog.setMinimumWidth(formMinimumWidth);
    // A window of 1000 by 800 allows 450 by 560, so the preferred width of 460 is cut to 450. At
    // 600 wide, 45% is 270 and the minimum of 350 holds instead. Without a parent no maximum is
    // set here.
    if (const QWidget *window = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr) {
        dialog.setMaximumSize(std::max(formMinimumWidth, window->width() * 45 / 100),
                              std::max(320, window->height() * 70 / 100));
    }
    // As large as the form asks, within those bounds: every field shows without scrolling where the
    // window leaves room.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(preferredWidth, 0)).boundedTo(dialog.maximumSize()));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(saveButton, &QPushButton::clicked, &dialog, [&dialog, saveButton, save] {
        // The coroutine lambda captures nothing and gets what it needs as parameters, which are
        // copied into its frame. Captures would live in the lambda object, a temporary that is
        // gone once the coroutine first suspends.
        spawn(
            &dialog,
            [](QPointer<QDialog> self, QPointer<QPushButton> button, Save run) -> QCoro::Task<void> {
                // Disabled before the wait, so that a second press cannot start another save while
                // this one runs.
                button->setEnabled(false);
                const bool saved = co_await run();
                // The dialog may be deleted during the wait. The button is its child and goes with
                // it, so testing the dialog covers both.
                if (!self)
                    co_return;
                button->setEnabled(true);
                // On false the dialog stays open and the button can be pressed again.
                if (saved)
                    self->accept();
            }(&dialog, saveButton, save),
            QStringLiteral("Error saving appointment: "),
            QStringLiteral("일정을 저장하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    return saveButton;
}

} // namespace

NewAppointmentDialog::NewAppointmentDialog(QDateTime start, QList<QColor> palette, QString resourceUserId,
                                           NewAppointmentViewModel::Save save,
                                           const QList<UserProfileModel> &followedUsers,
                                           std::optional<QString> initialTitle, QWidget *parent)
    : QDialog(parent)
    , m_viewModel(std::move(start), std::move(palette), std::move(resourceUserId), std::move(initialTitle),
                  std::move(save))
    , m_panel(new AppointmentFormPanel(m_viewModel, followedUsers, QStringLiteral("시작: "),
                                       QStringLiteral("종료: ")))
    , m_reminder(new QComboBox(m_panel))
{
    setWindowTitle(QStringLiteral("새로운 일정잡기"));
    const QStringList reminderTexts{QStringLiteral("30분 전"), QStringLiteral("10분 전"),
                                    QStringLiteral("5분 전")};
    // Texts and lead times are paired by position, so both lists need the same length and order.
    // The lead time goes in as item data, which is what the lookups below use.
    for (int i = 0; i < AppointmentForm::leadTimes().size(); ++i)
        m_reminder->addItem(reminderTexts.at(i), AppointmentForm::leadTimes().at(i));
    m_reminder->setCurrentIndex(m_reminder->findData(m_viewModel.leadSeconds()));
    m_panel->insertAboveColor(QStringLiteral("알림 시간"), m_reminder);
    // `activated` reports choices by the user, not setCurrentIndex(), so the initial selection
    // above is not written back to the view model.
    connect(m_reminder, &QComboBox::activated, this,
            [this](int index) { m_viewModel.setLeadSeconds(m_reminder->itemData(index).toInt()); });
    m_saveButton =
        frame(*this, QStringLiteral("새로운 일정잡기"), m_panel, [this] { return m_viewModel.save(); });
}

// The panel works on the view model, a member: it goes first.
NewAppointmentDialog::~NewAppointmentDialog()
{
    // Child widgets are deleted by the base class destructor, which runs after the members are
    // destroyed. Left to that, the panel would outlive m_viewModel. The reminder box is the
    // panel's child and goes with it.
    delete m_panel;
}

EditAppointmentDialog::EditAppointmentDialog(AppointmentItem item, QList<QColor> palette, QString userId,
                                             EditAppointmentViewModel::Save save,
                                             const QList<UserProfileModel> &users, QWidget *parent)
    : QDialog(parent)
    , m_viewModel(std::move(item), std::move(palette), std::move(userId), std::move(save))
    , m_panel(
          new AppointmentFormPanel(m_viewModel, users, QStringLiteral("Start : "), QStringLiteral("End : ")))
{
    setWindowTitle(QStringLiteral("일정 수정하기"));
    m_saveButton =
        frame(*this, QStringLiteral("일정 수정하기"), m_panel, [this] { return m_viewModel.save(); });
}

// The same order as in NewAppointmentDialog: the panel before the view model it refers to.
EditAppointmentDialog::~EditAppointmentDialog()
{
    delete m_panel;
}

} // namespace hl

#include "moc_new_appointment_dialog.cpp"
