#pragma once

#include "features/accounts/models/user_profile_model.h"
#include "features/spaces/models/space_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <chrono>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace hl {

class ActivitySpinner;
class FlowLayout;
class ProviderContainer;

// The "공간 정보" tab of the edit dialog: title, description, category, visibility and, for a
// members-only space, the member picker. It only holds the form; the dialog saves it.
class SpaceEditInfoTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds searchDelay{300};
    // This dialog's own order of the categories.
    static const QStringList categories;

    SpaceEditInfoTab(ProviderContainer &providers, const SpaceModel &space, QWidget *parent = nullptr);

    QString title() const;
    QString description() const;
    QString category() const;
    QString visibility() const;
    QStringList memberIds() const;
    const QList<UserProfileModel> &selectedMembers() const { return m_selectedMembers; }
    const QList<UserProfileModel> &searchResults() const { return m_searchResults; }

    void setSelectedMembers(const QList<UserProfileModel> &members);

private:
    QWidget *buildMemberPicker();
    void onMemberQueryChanged(const QString &text);
    QCoro::Task<void> searchUsers(QString query);
    void toggleUserSelection(const UserProfileModel &profile);
    void removeMember(const QString &userId);
    void renderMembers();

    ProviderContainer &m_providers;
    QString m_ownerId;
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

    QList<UserProfileModel> m_selectedMembers;
    QList<UserProfileModel> m_searchResults;
    QHash<QString, bool> m_selectedUserIds;
    bool m_isSearching = false;
    QString m_searchError;
};

} // namespace hl
