/*
 * Holds the form for a space's basic data. The constructor fills the widgets once from the space,
 * and the getters read their current state when the dialog saves; the space itself is not changed
 * here. The member picker is filled later, when the dialog has loaded the members, and is shown
 * only for members-only visibility.
 */
#include "features/spaces/views/space_edit_info_tab.h"

#include "features/spaces/views/space_member_picker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace hl {

namespace {

// The default size is for field labels; the two section titles pass 15.
QLabel *infoTabHeading(const QString &text, QWidget *parent, int size = 13)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(size));
    return label;
}

} // namespace

const QStringList SpaceEditInfoTab::categories{QStringLiteral("기타"), QStringLiteral("재무"),
                                               QStringLiteral("법률"), QStringLiteral("금융"),
                                               QStringLiteral("행정")};

SpaceEditInfoTab::SpaceEditInfoTab(ProviderContainer &providers, const SpaceModel &space, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLineEdit(space.title, this))
    , m_description(new QPlainTextEdit(space.description, this))
    , m_category(new QComboBox(this))
    , m_visibility(new QComboBox(this))
    , m_members(new SpaceMemberPicker(providers,
                                      SpaceMemberPicker::Options{.namePrefix = QStringLiteral("edit"),
                                                                 .excludedId = space.ownerId,
                                                                 .chosenLeaveTheHits = true,
                                                                 .headingSize = 13},
                                      this))
{
    m_title->setObjectName(QStringLiteral("editTitleField"));
    m_description->setObjectName(QStringLiteral("editDescriptionField"));
    // Room for about five lines plus 16 pixels for frame and margins: a line spacing of 18 gives
    // 106. Longer text scrolls inside the field.
    m_description->setMaximumHeight(m_description->fontMetrics().lineSpacing() * 5 + 16);
    m_category->setObjectName(QStringLiteral("editCategory"));
    for (const QString &category : categories)
        m_category->addItem(category, category);
    // A category the dialog does not offer stays chosen until the user picks another.
    if (!categories.contains(space.category))
        m_category->addItem(space.category, space.category);
    // The space's category is in the list by now, either as an offered one or as the entry just
    // appended, so the lookup finds it.
    m_category->setCurrentIndex(m_category->findData(space.category));
    m_visibility->setObjectName(QStringLiteral("editVisibility"));
    m_visibility->addItem(QStringLiteral("비공개"), SpaceModel::privateVisibility);
    m_visibility->addItem(QStringLiteral("공개"), SpaceModel::publicVisibility);
    m_visibility->addItem(QStringLiteral("멤버만"), SpaceModel::membersOnlyVisibility);
    // findData() gives -1 for a visibility not listed above; the clamp turns that into index 0, so
    // the form shows private and a save would write it.
    m_visibility->setCurrentIndex(std::max(0, m_visibility->findData(space.visibility)));

    auto *form = new QVBoxLayout(this);
    form->setSpacing(8);
    form->addWidget(infoTabHeading(QStringLiteral("기본 정보"), this, 15));
    form->addWidget(infoTabHeading(QStringLiteral("제목"), this));
    form->addWidget(m_title);
    form->addWidget(infoTabHeading(QStringLiteral("설명"), this));
    form->addWidget(m_description);
    form->addWidget(infoTabHeading(QStringLiteral("카테고리"), this));
    form->addWidget(m_category);
    form->addSpacing(8);
    form->addWidget(infoTabHeading(QStringLiteral("멤버 관리"), this, 15));
    form->addWidget(infoTabHeading(QStringLiteral("공개 설정"), this));
    form->addWidget(m_visibility);
    form->addWidget(m_members);
    form->addStretch();

    // Connected after the combo box is filled, so the setup above does not trigger the slot. The
    // call below then sets the first state by hand.
    connect(m_visibility, &QComboBox::currentIndexChanged, this, &SpaceEditInfoTab::showMemberPicker);
    showMemberPicker();
}

QString SpaceEditInfoTab::title() const
{
    return m_title->text();
}

QString SpaceEditInfoTab::description() const
{
    return m_description->toPlainText();
}

// Reads the item data, which is the value the space stores; here it equals the shown text.
QString SpaceEditInfoTab::category() const
{
    return m_category->currentData().toString();
}

// The data is the model's constant, not the Korean label, so labels can be reworded without
// touching stored values.
QString SpaceEditInfoTab::visibility() const
{
    return m_visibility->currentData().toString();
}

// Returns the chosen members whatever the visibility is, also while the picker is hidden.
QStringList SpaceEditInfoTab::memberIds() const
{
    return m_members->memberIds();
}

// The tab keeps no member list of its own; the picker holds the chosen members and the search
// hits.
const QList<UserProfileModel> &SpaceEditInfoTab::selectedMembers() const
{
    return m_members->selectedMembers();
}

const QList<UserProfileModel> &SpaceEditInfoTab::searchResults() const
{
    return m_members->searchResults();
}

// Called by the dialog once the stored members have arrived. Until then the picker lacks them,
// which is why the dialog keeps saving disabled that long.
void SpaceEditInfoTab::setSelectedMembers(const QList<UserProfileModel> &members)
{
    m_members->setSelectedMembers(members);
}

// Only hides the picker and does not clear it, so switching to another visibility and back keeps
// the choice.
void SpaceEditInfoTab::showMemberPicker()
{
    m_members->setVisible(visibility() == SpaceModel::membersOnlyVisibility);
}

} // namespace hl

#include "moc_space_edit_info_tab.cpp"
