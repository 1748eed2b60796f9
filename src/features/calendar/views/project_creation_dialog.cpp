/*
 * Runs a two-page dialog whose state lives in a view model: typing and clicks are passed to the
 * model, its changed signal runs render(), and render() copies the model's state back into the
 * widgets. The second page holds a stack of its own that shows a loading indicator, an error text
 * or the list of people. Creating the project is also left to the model, and the dialog closes as
 * accepted only when the model reports success. Since render() sets the labels, the page and the
 * size, it must run once before the dialog is first shown.
 */
#include "features/calendar/views/project_creation_dialog.h"

#include "features/calendar/views/person_avatar.h"
#include "ui/custom_loading_indicator.h"
#include "ui/richtext/image_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int dialogWidth = 400;
constexpr int titleStepHeight = 200;
constexpr int peopleStepHeight = 400;
constexpr int userAvatarSize = 32;

} // namespace

ProjectCreationDialog::ProjectCreationDialog(ProviderContainer &providers, QString userId,
                                             ProjectCreationViewModel::Create onCreate, QWidget *parent)
    : QDialog(parent)
    , m_viewModel(providers, std::move(userId), std::move(onCreate))
    , m_images(providers.read(richtext::imageStoreProvider))
    , m_heading(new QLabel(this))
    , m_steps(new QStackedWidget(this))
    , m_title(new QLineEdit(this))
    , m_search(new QLineEdit(this))
    , m_userStates(new QStackedWidget(this))
    , m_loading(new CustomLoadingIndicator(this))
    , m_loadError(new QLabel(this))
    , m_users(new QListWidget(this))
    , m_summary(new QLabel(this))
    , m_back(new QPushButton(QStringLiteral("이전"), this))
    , m_next(new QPushButton(this))
{
    setWindowTitle(QStringLiteral("새 프로젝트 생성"));
    QFont font = m_heading->font();
    font.setPixelSize(18);
    font.setBold(true);
    m_heading->setFont(font);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    auto *header = new QHBoxLayout;
    header->addWidget(m_heading, 1);
    header->addWidget(close);

    m_title->setPlaceholderText(QStringLiteral("프로젝트 이름"));
    auto *titleStep = new QWidget(this);
    auto *titleLayout = new QVBoxLayout(titleStep);
    titleLayout->addWidget(m_title);
    titleLayout->addStretch(1);

    m_search->setPlaceholderText(QStringLiteral("사용자 검색"));
    m_loadError->setAlignment(Qt::AlignCenter);
    m_loadError->setWordWrap(true);
    m_users->setIconSize(QSize(userAvatarSize, userAvatarSize));
    m_userStates->addWidget(m_loading);
    m_userStates->addWidget(m_loadError);
    m_userStates->addWidget(m_users);
    auto *peopleStep = new QWidget(this);
    auto *peopleLayout = new QVBoxLayout(peopleStep);
    peopleLayout->addWidget(m_search);
    peopleLayout->addWidget(m_userStates, 1);
    peopleLayout->addWidget(m_summary);
    // The pages are added in the order of the model's step numbers, because render() passes step()
    // straight to setCurrentIndex(): 0 is the title page and 1 the people page.
    m_steps->addWidget(titleStep);
    m_steps->addWidget(peopleStep);

    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    // Enter in the title field goes to the next step, and nowhere else.
    for (QPushButton *button : {cancel, m_back, m_next})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_steps, 1);
    layout->addLayout(buttons);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for typing but not for setText(), so text put into a field by code does not
    // reach the model.
    connect(m_title, &QLineEdit::textEdited, &m_viewModel, &ProjectCreationViewModel::setTitle);
    connect(m_title, &QLineEdit::returnPressed, &m_viewModel, &ProjectCreationViewModel::goToNextStep);
    connect(m_search, &QLineEdit::textEdited, &m_viewModel, &ProjectCreationViewModel::setSearch);
    connect(m_back, &QPushButton::clicked, &m_viewModel, &ProjectCreationViewModel::goBack);
    // The same button serves both steps. When createProject() returns false the dialog stays open
    // with its input intact.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_viewModel.step() == 0)
            m_viewModel.goToNextStep();
        else if (m_viewModel.createProject())
            accept();
    });
    // A click changes the model, not the item. The row is found by the user id stored under
    // Qt::UserRole, so the handler does not depend on the row's position in the filtered list.
    connect(m_users, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_viewModel.toggleCollaborator(item->data(Qt::UserRole).toString());
    });
    connect(&m_viewModel, &ProjectCreationViewModel::changed, this, &ProjectCreationDialog::render);
    // An arriving picture affects the avatars alone, so the rest of the dialog is not rendered
    // again.
    connect(m_images.get(), &richtext::ImageStore::pictureChanged, this, &ProjectCreationDialog::renderUsers);
    // The model has not signalled anything yet, and m_next has no label until render() gives it
    // one.
    render();
    m_title->setFocus();
}

void ProjectCreationDialog::render()
{
    const bool people = m_viewModel.step() == 1;
    m_heading->setText(people ? QStringLiteral("협업자 선택") : QStringLiteral("새 프로젝트 생성"));
    m_steps->setCurrentIndex(m_viewModel.step());
    m_back->setVisible(people);
    m_next->setText(people ? QStringLiteral("생성") : QStringLiteral("다음"));
    setFixedSize(dialogWidth, people ? peopleStepHeight : titleStepHeight);
    m_summary->setText(m_viewModel.chosenSummary());
    renderUsers();
}

// Picks one of the three pages for the people step. The error is tested first, so it is shown even
// if a value is held as well, and the old rows stay in the hidden list until a value is shown
// again.
void ProjectCreationDialog::renderUsers()
{
    const AsyncValue<QList<UserProfileModel>> users = m_viewModel.shownUsers();
    if (users.hasError()) {
        m_loadError->setText(QStringLiteral("Error: ") + users.errorText());
        m_userStates->setCurrentWidget(m_loadError);
        return;
    }
    if (!users.hasValue()) {
        m_userStates->setCurrentWidget(m_loading);
        return;
    }
    m_userStates->setCurrentWidget(m_users);
    // The rows follow the list as filtered: kept rows are updated in place, others added or removed.
    const QList<UserProfileModel> &shown = users.value();
    // Going from the last row to the first keeps the remaining row numbers valid while rows are
    // taken out. takeItem() hands the item to the caller, so it has to be deleted here.
    for (int row = m_users->count() - 1; row >= 0; --row) {
        const QString id = m_users->item(row)->data(Qt::UserRole).toString();
        const bool kept = std::any_of(shown.cbegin(), shown.cend(),
                                      [&](const UserProfileModel &user) { return user.id == id; });
        if (!kept)
            delete m_users->takeItem(row);
    }
    // A row holding another id means a user is missing at this place, so a new item goes in before
    // it. With rows A, C and shown A, B, C, index 1 finds C, inserts B there, and C then matches
    // at index 2. This relies on kept rows having the same relative order as the shown list.
    for (int index = 0; index < shown.size(); ++index) {
        const UserProfileModel &user = shown.at(index);
        QListWidgetItem *item = index < m_users->count() ? m_users->item(index) : nullptr;
        if (!item || item->data(Qt::UserRole).toString() != user.id) {
            item = new QListWidgetItem(user.userName + u'\n' + user.email);
            item->setData(Qt::UserRole, user.id);
            // Without the selectable and user-checkable flags a click cannot flip the mark by
            // itself; the mark follows isChosen() below.
            item->setFlags(Qt::ItemIsEnabled);
            m_users->insertItem(index, item);
        }
        item->setIcon(personAvatar(user, userAvatarSize, readyAvatar(m_images.get(), user)));
        item->setCheckState(m_viewModel.isChosen(user.id) ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace hl

#include "moc_project_creation_dialog.cpp"
