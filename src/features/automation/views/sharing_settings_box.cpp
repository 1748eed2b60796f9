/*
 * Offers a check box for making something public and, while it is ticked, a row of access levels
 * to choose from. A radio button's id in the group is its option's index in m_options, and that
 * ties a button to its level in both directions. Unticking the box hides the levels but keeps the
 * choice, so shareLevel has to be read together with isPublic.
 */
#include "features/automation/views/sharing_settings_box.h"

#include "ui/theme_colors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hl {

// The box is returned without a parent; the layout it is added to gives it one. The button moves
// into the box.
QWidget *choiceWithSubtitle(QWidget *button, const QString &subtitle)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(button);
    auto *line = new QLabel(subtitle);
    line->setIndent(24);
    line->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(theme::faintText.name()));
    column->addWidget(line);
    return box;
}

SharingSettingsBox::SharingSettingsBox(const QString &publicLabel, const QString &publicSubtitle,
                                       const QList<ShareLevelOption> &options, const QString &initialLevel,
                                       QWidget *parent)
    : QFrame(parent)
    , m_public(new QCheckBox(publicLabel))
    , m_levels(new QWidget)
    , m_group(new QButtonGroup(this))
    , m_options(options)
{
    setObjectName(QStringLiteral("sharingSettings"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("⤴ Sharing Settings"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(heading);
    m_public->setObjectName(QStringLiteral("makePublic"));
    layout->addWidget(choiceWithSubtitle(m_public, publicSubtitle));

    auto *levelsLayout = new QVBoxLayout(m_levels);
    levelsLayout->setContentsMargins(24, 4, 0, 0);
    levelsLayout->addWidget(new QLabel(QStringLiteral("Access Level")));
    auto *row = new QHBoxLayout;
    for (int i = 0; i < options.size(); ++i) {
        // A button takes "&" for the mark of its shortcut key; the label's own "&" is doubled to show.
        auto *radio = new QRadioButton(QString(options[i].label).replace(u'&', QStringLiteral("&&")));
        radio->setObjectName(options[i].level);
        // If no option matches initialLevel, no button starts out checked.
        radio->setChecked(options[i].level == initialLevel);
        // The group makes the buttons exclusive: each sits in a box of its own, and Qt's automatic
        // exclusion works only among buttons with the same parent.
        m_group->addButton(radio, i);
        row->addWidget(choiceWithSubtitle(radio, options[i].subtitle));
    }
    levelsLayout->addLayout(row);
    layout->addWidget(m_levels);
    // Set by hand to match the unticked box, as toggled comes only with a change.
    m_levels->setVisible(false);
    connect(m_public, &QCheckBox::toggled, m_levels, &QWidget::setVisible);
}

void SharingSettingsBox::setPublic(bool isPublic)
{
    m_public->setChecked(isPublic);
}

bool SharingSettingsBox::isPublic() const
{
    return m_public->isChecked();
}

// checkedId is -1 with nothing chosen, which gives an empty string.
QString SharingSettingsBox::shareLevel() const
{
    const int chosen = m_group->checkedId();
    return chosen < 0 ? QString() : m_options.at(chosen).level;
}

// A level that is not among the options leaves the choice as it was.
void SharingSettingsBox::setShareLevel(const QString &level)
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].level == level)
            m_group->button(i)->setChecked(true);
    }
}

} // namespace hl

#include "moc_sharing_settings_box.cpp"
