/*
 * Shows the new to-do form and drives it from AddTodoViewModel. User edits go into the view model
 * through its setters, its changed signal calls render(), and render() copies the resulting state
 * back onto the widgets. add() awaits the write and closes the dialog according to the outcome.
 * run() chains this dialog with the appointment dialog; both work on one shared view model, so the
 * text and choices made in the first are still there when the second saves.
 */
#include "features/calendar/views/add_todo_dialog.h"

#include "features/calendar/view_models/add_todo_view_model.h"
#include "features/calendar/views/appointment_form_panel.h"
#include "features/calendar/views/new_appointment_dialog.h"
#include "features/calendar/views/person_avatar.h"
#include "ui/await_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/richtext/image_store.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int memberAvatarSize = 24;

// The label wraps, so a long message grows downwards instead of widening the dialog.
QLabel *redLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, theme::messageRed);
    label->setPalette(colors);
    label->setWordWrap(true);
    return label;
}

} // namespace

AddTodoDialog::AddTodoDialog(std::shared_ptr<AddTodoViewModel> viewModel, QWidget *parent,
                             richtext::ImageStore *images)
    : QDialog(parent)
    , m_viewModel(std::move(viewModel))
    , m_images(images)
    , m_text(new QLineEdit(this))
    , m_emptyError(redLabel(QStringLiteral("할 일을 입력해주세요"), this))
    , m_members(new QComboBox(this))
    , m_membersLoading(new CustomLoadingIndicator(this))
    , m_appointment(new QCheckBox(QStringLiteral("일정으로 등록하기"), this))
    , m_error(redLabel(QString(), this))
    , m_add(new QPushButton(QStringLiteral("추가"), this))
{
    setWindowTitle(QStringLiteral("새 할 일"));
    auto *title = new QLabel(QStringLiteral("새 할 일"), this);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setBold(true);
    title->setFont(font);
    m_text->setPlaceholderText(QStringLiteral("할 일을 입력하세요"));
    m_members->setPlaceholderText(QStringLiteral("담당자 선택"));
    m_members->setIconSize(QSize(memberAvatarSize, memberAvatarSize));
    m_membersLoading->setFixedHeight(32);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("할 일"), this));
    layout->addWidget(m_text);
    layout->addWidget(m_emptyError);
    // Without collaborators the box is not built: m_assign stays null and nothing in this dialog
    // calls setAssigns.
    if (m_viewModel->offersAssignee()) {
        m_assign = new QCheckBox(QStringLiteral("담당자 지정하기"), this);
        layout->addWidget(m_assign);
        connect(m_assign, &QCheckBox::toggled, m_viewModel.get(), &AddTodoViewModel::setAssigns);
    }
    layout->addWidget(m_membersLoading);
    layout->addWidget(m_members);
    layout->addWidget(m_appointment);
    layout->addWidget(m_error);
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    // Push buttons in a dialog are auto-default, so a focused cancel button would otherwise take
    // the Enter key from the add button.
    cancel->setAutoDefault(false);
    m_add->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(m_text, &QLineEdit::textEdited, m_viewModel.get(), &AddTodoViewModel::setText);
    // activated comes only from a user's pick, so the setCurrentIndex(-1) in render() does not
    // write an empty id back into the view model.
    connect(m_members, &QComboBox::activated, this,
            [this](int index) { m_viewModel->setAssigneeId(m_members->itemData(index).toString()); });
    connect(m_appointment, &QCheckBox::toggled, m_viewModel.get(), &AddTodoViewModel::setWithAppointment);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] {
        spawn(this, add(), QStringLiteral("Error adding todo: "),
              QStringLiteral("할 일을 추가하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    connect(m_viewModel.get(), &AddTodoViewModel::changed, this, &AddTodoDialog::render);
    // No change has been signalled yet, so this first call hides the errors, the loading indicator
    // and the member box where the state does not ask for them.
    render();
}

void AddTodoDialog::render()
{
    const AddTodoViewModel &form = *m_viewModel;
    m_emptyError->setVisible(form.showsEmptyError());
    m_error->setText(form.errorText());
    m_error->setVisible(!form.errorText().isEmpty());
    const bool loaded = form.members().hasValue();
    m_membersLoading->setVisible(form.assigns() && !loaded && !form.members().hasError());
    m_members->setVisible(form.assigns() && loaded);
    // While assigning is on, a failed member load takes the error label over from the form's own
    // error. The member box and the indicator are both hidden then.
    if (form.assigns() && form.members().hasError()) {
        m_error->setText(form.members().errorText());
        m_error->setVisible(true);
    }
    // render() runs on every change, so the flag lets the rows be added only once; adding them
    // again would list each member twice.
    if (loaded && !m_membersShown) {
        m_membersShown = true;
        for (const UserProfileModel &member : form.members().value()) {
            const QString mine = member.id == form.userId() ? QStringLiteral(" (나)") : QString();
            m_members->addItem(personAvatar(member, memberAvatarSize), member.userName + mine, member.id);
        }
        showPersonFaces(*m_members, form.members().value(), memberAvatarSize, m_images);
    }
    // Index -1 brings back the placeholder, so the box names nobody as long as the form has no
    // assignee.
    if (!form.assigneeId())
        m_members->setCurrentIndex(-1);
}

QCoro::Task<void> AddTodoDialog::add()
{
    // The dialog can be destroyed while the write is awaited; the guard turns null then, and no
    // member may be touched after that.
    const QPointer<AddTodoDialog> self(this);
    // Disabled before the first suspension, so a second click cannot start another add while one
    // is running.
    m_add->setEnabled(false);
    const AddTodoViewModel::Outcome outcome = co_await m_viewModel->add();
    if (!self)
        co_return;
    m_add->setEnabled(true);
    // Added closes with Accepted (1) and NeedsAppointment with 2, which run() tells apart. With
    // another outcome the dialog stays open and the button works again.
    if (outcome == AddTodoViewModel::Outcome::Added)
        accept();
    else if (outcome == AddTodoViewModel::Outcome::NeedsAppointment)
        done(NeedsAppointment);
}

QCoro::Task<void> AddTodoDialog::run(QWidget *parent, ProviderContainer &providers, ProjectModel project,
                                     QString userId, QList<QColor> palette,
                                     QList<UserProfileModel> followedUsers)
{
    const QPointer<QWidget> host(parent);
    // Held in the coroutine frame, because both dialogs are handed only a raw pointer to the
    // store.
    const std::shared_ptr<richtext::ImageStore> images = providers.read(richtext::imageStoreProvider);
    auto viewModel = std::make_shared<AddTodoViewModel>(providers, std::move(project), userId);
    auto *dialog = new AddTodoDialog(viewModel, parent, images.get());
    // The dialog deletes itself on closing, so its result is taken from awaitDialog and the
    // pointer is not used afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await awaitDialog(dialog);
    // Only the appointment road goes on. If the parent was destroyed meanwhile, there is no window
    // left to open the second dialog on.
    if (result != NeedsAppointment || !host)
        co_return;
    // The callback owns a share of the view model, so it can still store the to-do after the first
    // dialog is gone.
    auto *appointment = new NewAppointmentDialog(
        QDateTime::currentDateTime(), palette, userId,
        [viewModel](AppointmentItem item, int) { return viewModel->addWithAppointment(std::move(item)); },
        followedUsers, viewModel->text(), host);
    appointment->setAttribute(Qt::WA_DeleteOnClose);
    appointment->panel()->showPictures(images.get());
    co_await awaitDialog(appointment);
}

} // namespace hl

#include "moc_add_todo_dialog.cpp"
