#pragma once

#include "features/accounts/models/user_profile_model.h"
#include "features/spaces/models/space_info.h"
#include "features/spaces/views/space_picker_actions.h"

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace hl {

class ActivitySpinner;
class FlowLayout;
class ProviderContainer;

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
    static constexpr std::chrono::milliseconds searchDelay{300};
    static const QString privateVisibility;
    static const QString membersOnlyVisibility;
    static const QString publicVisibility;

    SpaceDialog(QWidget *parent, SpaceContentStep contentStep);

    const std::optional<SpaceDialogResult> &completion() const { return m_completion; }
    const QList<UserProfileModel> &selectedMembers() const { return _selectedMembers; }
    const QList<UserProfileModel> &searchResults() const { return _searchResults; }

private:
    QWidget *buildMemberPicker();
    void onVisibilityChanged();
    void onMemberQueryChanged(const QString &text);
    void clearMemberQuery();
    QCoro::Task<void> _searchUsers(QString query);
    void _toggleUserSelection(const UserProfileModel &profile);
    void _removeMember(const QString &userId);
    bool _isUserSelected(const QString &userId) const { return _selectedUserIds.contains(userId); }
    void renderMembers();
    QCoro::Task<void> onContinue();

    ProviderContainer &m_providers;
    SpaceContentStep m_contentStep;
    QLineEdit *m_title;
    QPlainTextEdit *m_description;
    QComboBox *m_category;
    QComboBox *m_visibility;
    QWidget *m_memberPicker;
    QLineEdit *m_memberSearch;
    QAction *m_clearSearch;
    ActivitySpinner *m_searching;
    QLabel *m_searchErrorLabel;
    QScrollArea *m_hitScroll;
    QWidget *m_hits;
    QVBoxLayout *m_hitRows;
    QLabel *m_chosenTitle;
    QWidget *m_chips;
    FlowLayout *m_chipFlow;
    QPushButton *m_continue;

    QList<UserProfileModel> _selectedMembers;
    QList<UserProfileModel> _searchResults;
    QHash<QString, bool> _selectedUserIds;
    bool _isSearching = false;
    QString _searchError;
    std::optional<SpaceDialogResult> m_completion;
};

} // namespace hl
