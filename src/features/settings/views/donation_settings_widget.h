#pragma once

#include "base/state/subscription.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hl {

class ExpandableSection;
class ProviderContainer;

// "후원 설정": whether readers may support the user through the donation service, and the user's
// account name there. The switch and the name start from the user's profile once; only "Save" writes.
class DonationSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    DonationSettingsWidget(ProviderContainer &providers, QString userId, QWidget *parent = nullptr);

    ExpandableSection *section() const { return m_section; }
    QCheckBox *donationSwitch() const { return m_switch; }
    QLineEdit *accountName() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }

private:
    void takeProfileOnce();
    void showAccountFields();
    void save();

    ProviderContainer &m_providers;
    QString m_userId;
    QCheckBox *m_switch;
    QLineEdit *m_name;
    QWidget *m_accountFields;
    QPushButton *m_save;
    ExpandableSection *m_section;
    Subscription m_profile;
};

} // namespace hl
