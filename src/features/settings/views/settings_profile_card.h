#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace hl {

class AuthorAvatar;
class ProviderContainer;
struct UserProfileModel;

// The top of the settings page: the signed-in user's picture, name and e-mail, and "프로필 수정".
class SettingsProfileCard : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsProfileCard(ProviderContainer &providers, QWidget *parent = nullptr);

    void setProfile(const UserProfileModel &profile);

Q_SIGNALS:
    void editRequested();

private:
    AuthorAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_email;
    QPushButton *m_edit;
};

} // namespace hl
