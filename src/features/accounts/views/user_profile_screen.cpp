/*
 * Shows the signed-in user's profile in a frameless dialog and saves the edits made there. The
 * auth state gives the user id, the id selects the profile provider to watch, and a change in
 * either leads to render, which chooses the loading, error or profile page. Pictures come from the
 * stored address or from a file the user picks, and a picked file takes precedence from then on.
 * Saving uploads the picked file first, then writes the profile, refreshes it and closes the
 * dialog. The coroutines hold a QPointer to the dialog, since it can be deleted while they wait.
 */
#include "features/accounts/views/user_profile_screen.h"

#include "base/error/error_text.h"
#include "base/io/off_thread.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/accounts/views/profile_avatar.h"
#include "features/accounts/views/validated_field.h"
#include "ui/await_dialog.h"
#include "ui/busy_button.h"
#include "ui/custom_loading_indicator.h"
#include "ui/message_bar.h"
#include "ui/message_bar_slot.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <exception>

namespace hl {

const QString UserProfileScreen::imageUploadFailedText =
    QStringLiteral("이미지를 업로드하지 못했습니다. 다시 시도해 주세요.");

namespace {

constexpr qreal cornerRadius = 15;
constexpr qreal widthShare = 0.3;
constexpr qreal heightShare = 0.8;
const QString noAvatar = QStringLiteral("undefined");

// These values are the indexes in the page stack. The constructor must insert the pages in this
// order, because insertWidget appends when the index is beyond the end and the numbers would no
// longer match.
enum Page { LoadingPage, ErrorPage, ProfilePage };

// The default picker, which setImagePicker can replace. It offers existing image files, starting
// in the user's pictures folder, and gives none unless a file was accepted.
QCoro::Task<std::optional<QString>> pickFromPictures(QWidget *parent)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("프로필 사진"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing, so it may be gone once the wait ends; the result is
    // read only while this pointer still holds.
    const QPointer<QFileDialog> picker(dialog);
    // Named: g++ 12 loses the result of a co_await inside a || chain.
    const int result = co_await awaitDialog(dialog);
    if (result != QDialog::Accepted || !picker || picker->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return picker->selectedFiles().constFirst();
}

// The loaded profile, or none while there is none (loading, failed).
std::optional<UserProfileModel> heldProfile(const AsyncValue<UserProfileModel> &state)
{
    if (state.hasError() || !state.hasValue())
        return std::nullopt;
    return state.value();
}

} // namespace

UserProfileScreen::UserProfileScreen(ProviderContainer &providers, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_imagePicker(pickFromPictures)
    , m_pages(new QStackedWidget(this))
    , m_errorText(new QLabel)
    , m_avatar(new ProfileAvatar)
    , m_email(new QLineEdit)
    , m_nickname(new ValidatedField(QStringLiteral("닉네임을 입력하세요")))
    , m_realName(new ValidatedField(QStringLiteral("실제 이름을 적으세요")))
    , m_cancel(new QPushButton(QStringLiteral("취소")))
    , m_save(new QPushButton(QStringLiteral("저장")))
    , m_saveBusy(new BusyButton(m_save, theme::lightBlue))
{
    setObjectName(QStringLiteral("UserProfileScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Together with the frameless flag this leaves the window see-through. The visible card, with
    // its rounded corners, is what paintEvent draws.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("프로필 편집"));
    if (parent) {
        const QSize window = parent->window()->size();
        // Sized from the whole window, not from the parent widget: a window of 1200 by 800 gives a
        // dialog of 360 by 640.
        resize(qRound(window.width() * widthShare), qRound(window.height() * heightShare));
    } else {
        resize(360, 560);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addWidget(m_pages);
    // The dialog is small: a bar over it would cover "취소" and "저장".
    outer->addWidget(new MessageBarSlot);

    m_pages->insertWidget(LoadingPage, new CustomLoadingIndicator);
    m_errorText->setObjectName(QStringLiteral("profileError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_pages->insertWidget(ErrorPage, m_errorText);

    auto *profile = new QWidget;
    auto *form = new QVBoxLayout(profile);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("프로필 편집"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    form->addWidget(title);
    form->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_email->setObjectName(QStringLiteral("profileEmail"));
    m_email->setReadOnly(true);
    // Disabled on top of read-only, so the address takes no focus either. render puts it in as
    // placeholder text.
    m_email->setEnabled(false);
    form->addWidget(m_email);
    m_nickname->setCaption(QStringLiteral("닉네임"));
    form->addWidget(m_nickname);
    m_realName->setCaption(QStringLiteral("이름"));
    form->addWidget(m_realName);
    form->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {m_cancel, m_save}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    form->addLayout(buttons);
    m_pages->insertWidget(ProfilePage, profile);

    connect(m_avatar, &ProfileAvatar::pickRequested, this, [this] {
        spawn(this, pickImage(), QStringLiteral("Picking a picture failed: "),
              QStringLiteral("사진을 불러오지 못했습니다. 다시 시도해 주세요."));
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        spawn(this, onPressed(), QStringLiteral("Profile save failed: "),
              QStringLiteral("프로필을 저장하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });

    // Set up last, because watchUser goes straight on to render, which needs the pages and fields
    // in place. The direct call below shows the present state without waiting for a change.
    m_authWatch = m_providers.watch(authStateProvider, [this] { watchUser(); });
    watchUser();
}

UserProfileScreen *UserProfileScreen::showFor(ProviderContainer &providers, QWidget *parent)
{
    auto *dialog = new UserProfileScreen(providers, parent);
    // open() returns at once instead of blocking. The dialog deletes itself on closing, so a
    // caller that keeps the returned pointer must not use it after that.
    dialog->open();
    return dialog;
}

QString UserProfileScreen::shownState() const
{
    switch (m_pages->currentIndex()) {
    case ErrorPage:
        return QStringLiteral("error");
    case ProfilePage:
        return QStringLiteral("profile");
    default:
        return QStringLiteral("loading");
    }
}

void UserProfileScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::cardBackground);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

// Points the profile watch at the current user. An auth state that is loading, failed or without a
// user gives an empty id, which drops the watch and shows the loading page. If the id is unchanged
// and the watch is active, the subscription is kept and the page is only rendered again.
void UserProfileScreen::watchUser()
{
    const AsyncValue<std::optional<backend::User>> auth = m_providers.read(authStateProvider);
    const std::optional<backend::User> user =
        auth.hasValue() && !auth.hasError() ? auth.value() : std::optional<backend::User>();
    const QString userId = user ? user->id() : QString();
    if (userId != m_userId || !m_profileWatch.isActive()) {
        m_userId = userId;
        // The old user's watch ends before the new one starts, and it stays ended when nobody is
        // signed in.
        m_profileWatch.reset();
        if (!m_userId.isEmpty())
            m_profileWatch = m_providers.watch(usersProvider(m_userId), [this] { render(); });
    }
    render();
}

// Brings the pages in line with the provider's present state. It runs on every auth or profile
// change, so it must be repeatable: the fields are filled once and a given avatar address is
// requested once.
void UserProfileScreen::render()
{
    if (m_userId.isEmpty()) {
        m_pages->setCurrentIndex(LoadingPage);
        return;
    }
    const AsyncValue<UserProfileModel> state = m_providers.read(usersProvider(m_userId));
    // An error takes over the page only when there is no profile to show. If a refresh fails while
    // a value is still held, the form stays visible with what the user typed.
    if (state.hasError() && !state.hasValue()) {
        m_errorText->setText(state.errorText());
        m_pages->setCurrentIndex(ErrorPage);
        return;
    }
    const std::optional<UserProfileModel> profile = state.valueOrNull();
    if (!profile) {
        m_pages->setCurrentIndex(LoadingPage);
        return;
    }
    m_email->setPlaceholderText(profile->email);
    // Filled from the first profile that arrives and then left alone, since a later update would
    // overwrite the user's typing. The phone number has no field; it is kept here so that a save
    // can send it back unchanged.
    if (!m_fieldsFilled) {
        m_fieldsFilled = true;
        m_nickname->lineEdit()->setText(profile->userName);
        m_realName->lineEdit()->setText(profile->realName.value_or(QString()));
        m_phoneNumber = profile->phoneNumber.value_or(QString());
    }
    if (!m_pickedFile) {
        const QString stored = profile->avatarUrl.value_or(QString());
        const QUrl url(stored);
        // Only web addresses are fetched. A stored "avatars/a.png" has no scheme, so the avatar
        // gets an empty image and no request is made.
        const bool loadable = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
        if (stored.isEmpty() || stored == noAvatar || !loadable) {
            m_avatar->setImage(QImage());
        } else if (url != m_requestedAvatar) {
            // Remembered before the download starts, so renders that happen meanwhile do not start
            // a second one. loadStoredAvatar also compares against it to drop an outdated result.
            m_requestedAvatar = url;
            spawn(this, loadStoredAvatar(url), QStringLiteral("Loading the avatar failed: "));
        }
    }
    m_pages->setCurrentIndex(ProfilePage);
}

QCoro::Task<void> UserProfileScreen::loadStoredAvatar(QUrl url)
{
    const QPointer<UserProfileScreen> self(this);
    QByteArray picture;
    try {
        picture = co_await m_providers.notifier(usersProvider(m_userId))->loadAvatar(url);
    } catch (...) {
        // The circle keeps showing the name; the stored address may well be gone.
        co_return;
    }
    // While the bytes were on their way the dialog may have closed, the user may have picked a
    // file, or a newer address may have been requested. In each case this picture must not be
    // shown. Decoding is another wait, so the same test follows it.
    if (!self || self->m_pickedFile || self->m_requestedAvatar != url)
        co_return;
    // QImage, unlike QPixmap, may be used outside the GUI thread, so decoding does not block the
    // window.
    QCoro::Task<QImage> decoding = runOffThread([picture] { return QImage::fromData(picture); });
    const QImage image = co_await std::move(decoding);
    if (!self || self->m_pickedFile || self->m_requestedAvatar != url)
        co_return;
    // Bytes that are not a readable picture give a null image; the avatar then stays as it is.
    if (!image.isNull())
        self->m_avatar->setImage(image);
}

QCoro::Task<void> UserProfileScreen::pickImage()
{
    const QPointer<UserProfileScreen> self(this);
    const std::optional<QString> picked = co_await m_imagePicker(this);
    if (!self || !picked)
        co_return;
    // Taken at once, so that a save pressed while it is shown still uploads it.
    m_pickedFile = picked;
    // A large photo, or one on a slow disk, would hold the window while it is read and decoded.
    QCoro::Task<QImage> reading = runOffThread([path = *picked] { return QImage(path); });
    const QImage image = co_await std::move(reading);
    // If the user picked another file while this one was being decoded, the slower result is
    // dropped. Otherwise the circle could show one picture while "저장" uploads the other.
    if (self && self->m_pickedFile == picked)
        self->m_avatar->setImage(image);
}

// Saves in a fixed order: upload the picked picture, write the profile, announce it, refresh,
// close. The profile needs the address that the upload returns, so the upload has to come first.
// Without a signed-in user or a loaded profile it ends before anything is sent.
QCoro::Task<void> UserProfileScreen::onPressed()
{
    // Further clicks during a running save end here, so one edit is not uploaded or written twice.
    if (m_saveBusy->isBusy())
        co_return;
    ProviderContainer &providers = m_providers;
    const AsyncValue<std::optional<backend::User>> auth = providers.read(authStateProvider);
    if (!auth.hasValue() || auth.hasError() || !auth.value())
        co_return;
    const QString userId = auth.value()->id();
    // The container may let go of the view model while the upload or the save runs.
    const QPointer<UserViewModel> viewModel = providers.notifier(usersProvider(userId));
    const std::optional<UserProfileModel> profile = heldProfile(providers.read(usersProvider(userId)));
    if (!profile)
        co_return;

    const QPointer<UserProfileScreen> self(this);
    m_saveBusy->setBusy(true);
    std::optional<QString> avatarUrl;
    if (m_pickedFile) {
        avatarUrl = co_await uploadImage(userId);
        if (!self || !viewModel)
            co_return;
        // The upload told its failure; saving the rest now would report a success the picture did not
        // have. The picture stays picked, so "저장" tries again.
        if (!avatarUrl) {
            m_saveBusy->setBusy(false);
            co_return;
        }
    }
    // Read after the upload, so text typed while it ran is saved as well. An empty nickname keeps
    // the stored user name, whereas an empty real name is sent as it is.
    const QString nickname = m_nickname->text();
    const QString userName = nickname.isEmpty() ? profile->userName : nickname;
    const QString realName = m_realName->text();
    const QString phoneNumber = m_phoneNumber;
    // Nothing was picked, so the stored address is sent again and the picture stays the same.
    if (!avatarUrl)
        avatarUrl = profile->avatarUrl;
    // Told on the page below: the dialog is gone by the time the user reads it.
    const QPointer<QWidget> window = messageWindow();
    try {
        co_await viewModel->userProfileUpdate(avatarUrl, phoneNumber, realName, userName);
    } catch (const NoticedFailure &failure) {
        // The dialog stays open with what the user typed, so the edit can be corrected and saved again.
        if (self) {
            m_saveBusy->setBusy(false);
            showNotice(self, Notice::failure(failureShownText(failure.notice().text, failure.cause())));
        }
        co_return;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Profile update failed: ") + errorText(failure));
        if (self) {
            m_saveBusy->setBusy(false);
            showNotice(self,
                       Notice::failure(failureShownText(UserViewModel::profileSaveFailedText, failure)));
        }
        co_return;
    }
    // Announced before the refresh, so the message does not wait for another round trip. The
    // window is checked because it may have closed during the save.
    if (window)
        showMessageBar(window, UserViewModel::profileSavedMessage);
    if (viewModel)
        co_await viewModel->refreshProfile();
    if (self)
        self->accept();
}

// Uploads the picked file and returns its new address. A failure is logged, shown on the dialog if
// it still exists, and turned into none, so onPressed has only the empty result to handle.
QCoro::Task<std::optional<QString>> UserProfileScreen::uploadImage(QString userId)
{
    if (!m_pickedFile)
        co_return std::nullopt;
    const QPointer<UserProfileScreen> self(this);
    try {
        co_return co_await m_providers.notifier(usersProvider(userId))->uploadAvatar(*m_pickedFile);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Avatar upload failed: ") + errorText(failure));
        if (self)
            showNotice(self, Notice::failure(failureShownText(imageUploadFailedText, failure)));
        co_return std::nullopt;
    }
}

// window() climbs from the parent widget to its top-level window. Without a parent the dialog
// itself shows the message.
QWidget *UserProfileScreen::messageWindow()
{
    return parentWidget() ? parentWidget()->window() : this;
}

} // namespace hl

#include "moc_user_profile_screen.cpp"
