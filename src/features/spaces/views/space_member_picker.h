#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <chrono>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace hl {

class ActivitySpinner;
class FlowLayout;
class ProviderContainer;

// "멤버 추가" of a members-only space: a search by name or e-mail (300 ms after the last keystroke),
// the people found, and the chosen ones as chips that remove themselves when clicked. The new-space
// dialog and the edit dialog's info tab hold one each; the holder shows it for members-only spaces.
class SpaceMemberPicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds searchDelay{300};

    struct Options
    {
        // Object names read "<prefix>MemberSearch", "<prefix>MemberChip" and so on.
        QString namePrefix;
        // Someone never offered (the space's owner); empty for none.
        QString excludedId;
        // Whether choosing a person takes them out of the hits and clears the search (and chosen
        // people are not offered again), instead of marking their hit row.
        bool chosenLeaveTheHits = false;
        // Pixels of the headings' type; 0 for the widget's own.
        int headingSize = 0;
    };

    SpaceMemberPicker(ProviderContainer &providers, Options options, QWidget *parent);

    const QList<UserProfileModel> &selectedMembers() const { return m_selectedMembers; }
    const QList<UserProfileModel> &searchResults() const { return m_searchResults; }
    QStringList memberIds() const;

    void setSelectedMembers(const QList<UserProfileModel> &members);
    // Forgets the chosen people and the hits.
    void clearChoice();

private:
    QLabel *heading(const QString &text);
    void onQueryChanged(const QString &text);
    void clearQuery();
    QCoro::Task<void> searchUsers(QString query);
    void toggleUserSelection(const UserProfileModel &profile);
    void removeMember(const QString &userId);
    void render();

    ProviderContainer &m_providers;
    const Options m_options;
    QLineEdit *m_search;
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
