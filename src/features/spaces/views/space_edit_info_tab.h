#pragma once

#include "features/accounts/models/user_profile_model.h"
#include "features/spaces/models/space_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace hl {

class ProviderContainer;
class SpaceMemberPicker;

// The "공간 정보" tab of the edit dialog: title, description, category, visibility and, for a
// members-only space, the member picker. It only holds the form; the dialog saves it.
class SpaceEditInfoTab : public QWidget
{
    Q_OBJECT

public:
    // This dialog's own order of the categories.
    static const QStringList categories;

    SpaceEditInfoTab(ProviderContainer &providers, const SpaceModel &space, QWidget *parent = nullptr);

    QString title() const;
    QString description() const;
    QString category() const;
    QString visibility() const;
    QStringList memberIds() const;
    const QList<UserProfileModel> &selectedMembers() const;
    const QList<UserProfileModel> &searchResults() const;

    void setSelectedMembers(const QList<UserProfileModel> &members);

private:
    void showMemberPicker();

    QLineEdit *m_title;
    QPlainTextEdit *m_description;
    QComboBox *m_category;
    QComboBox *m_visibility;
    SpaceMemberPicker *m_members;
};

} // namespace hl
