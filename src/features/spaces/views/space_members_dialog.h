#pragma once

#include <QDialog>
#include <QStringList>

namespace hl {

class ProviderContainer;

// The members of a space, one row per member id in their order: "멤버 목록 (<count>명)". The list
// grows with its rows up to 40% of the window's height and then scrolls.
class SpaceMembersDialog : public QDialog
{
    Q_OBJECT

public:
    SpaceMembersDialog(ProviderContainer &providers, const QStringList &memberIds, QWidget *parent);
};

} // namespace hl
