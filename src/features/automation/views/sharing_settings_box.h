#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QButtonGroup;
class QCheckBox;

namespace hl {

// One access level offered to the user.
struct ShareLevelOption
{
    QString label;
    QString subtitle;
    QString level;
};

// "Sharing Settings": a public flag and, only while it is set, the access levels to choose from.
// Clearing the flag hides the levels but keeps the chosen one.
class SharingSettingsBox : public QFrame
{
    Q_OBJECT
public:
    SharingSettingsBox(const QString &publicLabel, const QString &publicSubtitle,
                       const QList<ShareLevelOption> &options, const QString &initialLevel,
                       QWidget *parent = nullptr);

    bool isPublic() const;
    void setPublic(bool isPublic);
    QString shareLevel() const;
    // Chooses the offered level `level`; any other leaves the choice as it is.
    void setShareLevel(const QString &level);

private:
    QCheckBox *m_public;
    QWidget *m_levels;
    QButtonGroup *m_group;
    QList<ShareLevelOption> m_options;
};

// A radio choice with a smaller line under it.
QWidget *choiceWithSubtitle(QWidget *button, const QString &subtitle);

} // namespace hl
