#pragma once

#include "base/state/subscription.h"

#include <QDialog>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QLabel;

namespace hl {

class BusyButton;
class ProfileAvatar;
class ProviderContainer;
class ValidatedField;

// The dialog in which the signed-in user edits the own profile: a picture uploaded to the `avatars`
// bucket, the nickname and the real name; the e-mail address is shown, not edited. A saved edit
// closes it and is told on the page below; a failed one is told on the dialog, which stays open with
// what the user typed. It deletes itself on closing.
class UserProfileScreen : public QDialog
{
    Q_OBJECT
public:
    // What the page says when the picked picture could not be uploaded.
    static const QString imageUploadFailedText;

    // Asks the user for a picture file: its path, or none when the user cancelled.
    using ImagePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *parent)>;

    explicit UserProfileScreen(ProviderContainer &providers, QWidget *parent = nullptr);

    // Opens the dialog over `parent` (window-modal) and returns it.
    static UserProfileScreen *showFor(ProviderContainer &providers, QWidget *parent);

    void setImagePicker(ImagePicker picker) { m_imagePicker = std::move(picker); }

    ProfileAvatar *avatar() const { return m_avatar; }
    QLineEdit *emailField() const { return m_email; }
    ValidatedField *nicknameField() const { return m_nickname; }
    ValidatedField *realNameField() const { return m_realName; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }
    // What is shown: "loading", "error" or "profile".
    QString shownState() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void watchUser();
    void render();
    void fillFields();
    QCoro::Task<void> pickImage();
    QCoro::Task<void> onPressed();
    QCoro::Task<std::optional<QString>> uploadImage(QString userId);
    QCoro::Task<void> loadStoredAvatar(QUrl url);
    // The window that hears about the save: the page below the dialog.
    QWidget *messageWindow();

    ProviderContainer &m_providers;
    ImagePicker m_imagePicker;
    Subscription m_authWatch;
    Subscription m_profileWatch;
    QString m_userId;
    bool m_fieldsFilled = false;
    QString m_phoneNumber;
    std::optional<QString> m_pickedFile;
    QUrl m_requestedAvatar;

    QStackedWidget *m_pages;
    QLabel *m_errorText;
    ProfileAvatar *m_avatar;
    QLineEdit *m_email;
    ValidatedField *m_nickname;
    ValidatedField *m_realName;
    QPushButton *m_cancel;
    QPushButton *m_save;
    BusyButton *m_saveBusy;
};

} // namespace hl
