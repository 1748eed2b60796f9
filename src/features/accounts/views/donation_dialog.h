#pragma once

#include "base/state/subscription.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace hl {

class AuthorAvatar;
class ProviderContainer;

// Lets a reader support a note's author through the outside donation service: the author's picture,
// name and address, the donation button (or a notice that the author has none), and for the author
// themselves a way to manage the feature.
class DonationDialog : public QDialog
{
    Q_OBJECT
public:
    static const QString buttonLabel;
    static const QString manageLabel;
    static const QString noDonationText;

    DonationDialog(ProviderContainer &providers, QString creatorId, std::function<void()> onManage = {},
                   QWidget *parent = nullptr);

    // The page the donation button opens; invalid while the author has no donation account.
    QUrl donationUrl() const;

private:
    void render();
    void showProfileCard();
    void donate();
    void manage();

    ProviderContainer &m_providers;
    QString m_creatorId;
    std::function<void()> m_onManage;
    Subscription m_profile;
    QStackedLayout *m_states;
    QWidget *m_loading;
    QWidget *m_error;
    QLabel *m_errorText;
    QWidget *m_card;
    AuthorAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_email;
    QWidget *m_noDonation;
    QPushButton *m_donate;
    QPushButton *m_manage;
};

} // namespace hl
