#pragma once

#include "features/accounts/models/user_profile_model.h"
#include "features/spaces/models/space_info.h"
#include "features/spaces/views/space_picker_actions.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hl {

class ProviderContainer;
class SpaceMemberPicker;

// What a completed creation hands back: the space as asked for and the content step's map.
struct SpaceDialogResult
{
    SpaceInfo spaceInfo;
    QJsonObject content;
};

// The first step of a new space: title, description, category, visibility and, for a members-only
// space, the members to invite. "계속" hands a SpaceInfo to the content step and closes the dialog
// once that step completed; a cancelled step leaves every input as it was. Writes nothing itself.
class SpaceDialog : public QDialog
{
    Q_OBJECT

public:
    static const QString privateVisibility;
    static const QString membersOnlyVisibility;
    static const QString publicVisibility;

    SpaceDialog(ProviderContainer &providers, QWidget *parent, SpaceContentStep contentStep);

    const std::optional<SpaceDialogResult> &completion() const { return m_completion; }
    const QList<UserProfileModel> &selectedMembers() const;
    const QList<UserProfileModel> &searchResults() const;

private:
    void onVisibilityChanged();
    QCoro::Task<void> onContinue();

    ProviderContainer &m_providers;
    SpaceContentStep m_contentStep;
    QLineEdit *m_title;
    QPlainTextEdit *m_description;
    QComboBox *m_category;
    QComboBox *m_visibility;
    SpaceMemberPicker *m_members = nullptr;
    QPushButton *m_continue;

    std::optional<SpaceDialogResult> m_completion;
};

} // namespace hl
