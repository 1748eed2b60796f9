#pragma once

#include "base/state/subscription.h"

#include <QString>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace hl {

class ProviderContainer;

// The corner of a shared item's header where readers can support its owner. For the owner (or an item
// without one) a chip saying there is nothing to support; for anyone else a small ring while the
// owner's profile loads (and if it never does), then the donation button, which opens DonationDialog
// for the owner. The profile is watched as long as the area lives.
class DonationArea : public QWidget
{
    Q_OBJECT
public:
    static const QString notSetUpText;
    static const QString buttonLabel;

    DonationArea(ProviderContainer &providers, std::optional<QString> ownerId,
                 std::optional<QString> viewerId, QWidget *parent = nullptr);

private:
    void buildChip();
    void buildSupport();
    void showSupport();
    void openDonation();

    ProviderContainer &m_providers;
    QString m_ownerId;
    Subscription m_owner;
    QStackedWidget *m_support = nullptr;
};

} // namespace hl
