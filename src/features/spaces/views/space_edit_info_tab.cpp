#include "features/spaces/views/space_edit_info_tab.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/spaces/view_models/space_member_search.h"
#include "features/spaces/views/member_hit_row.h"
#include "features/spaces/views/text_icon.h"
#include "ui/activity_spinner.h"
#include "ui/flow_layout.h"
#include "ui/theme_colors.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace hl {

namespace {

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
    , m_providers(providers)
    , m_ownerId(space.ownerId)
    , m_title(new QLineEdit(space.title, this))
    , m_description(new QPlainTextEdit(space.description, this))
    , m_category(new QComboBox(this))
    , m_visibility(new QComboBox(this))
{
    m_title->setObjectName(QStringLiteral("editTitleField"));
    m_description->setObjectName(QStringLiteral("editDescriptionField"));
    m_description->setMaximumHeight(m_description->fontMetrics().lineSpacing() * 5 + 16);
    m_category->setObjectName(QStringLiteral("editCategory"));
    for (const QString &category : categories)
        m_category->addItem(category, category);
    // A category the dialog does not offer stays chosen until the user picks another.
    if (!categories.contains(space.category))
        m_category->addItem(space.category, space.category);
    m_category->setCurrentIndex(m_category->findData(space.category));
    m_visibility->setObjectName(QStringLiteral("editVisibility"));
    m_visibility->addItem(QStringLiteral("비공개"), SpaceModel::privateVisibility);
    m_visibility->addItem(QStringLiteral("공개"), SpaceModel::publicVisibility);
    m_visibility->addItem(QStringLiteral("멤버만"), SpaceModel::membersOnlyVisibility);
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
    form->addWidget(buildMemberPicker());
    form->addStretch();

    connect(m_visibility, &QComboBox::currentIndexChanged, this, &SpaceEditInfoTab::renderMembers);
    renderMembers();
}

QString SpaceEditInfoTab::title() const
{
    return m_title->text();
}

QString SpaceEditInfoTab::description() const
{
    return m_description->toPlainText();
}

QString SpaceEditInfoTab::category() const
{
    return m_category->currentData().toString();
}

QString SpaceEditInfoTab::visibility() const
{
    return m_visibility->currentData().toString();
}

QStringList SpaceEditInfoTab::memberIds() const
{
    QStringList ids;
    for (const UserProfileModel &member : m_selectedMembers)
        ids << member.id;
    return ids;
}

void SpaceEditInfoTab::setSelectedMembers(const QList<UserProfileModel> &members)
{
    m_selectedMembers = members;
    m_selectedUserIds.clear();
    for (const UserProfileModel &member : members)
        m_selectedUserIds.insert(member.id, true);
    renderMembers();
}

QWidget *SpaceEditInfoTab::buildMemberPicker()
{
    m_memberPicker = new QWidget(this);
    m_memberPicker->setObjectName(QStringLiteral("editMemberPicker"));
    m_memberSearch = new QLineEdit(m_memberPicker);
    m_memberSearch->setObjectName(QStringLiteral("editMemberSearch"));
    m_memberSearch->setPlaceholderText(QStringLiteral("사용자 이름 또는 이메일로 검색"));
    m_memberSearch->addAction(textIcon(QStringLiteral("🔍")), QLineEdit::LeadingPosition);
    m_clearSearch = m_memberSearch->addAction(textIcon(QStringLiteral("✕")), QLineEdit::TrailingPosition);
    m_clearSearch->setVisible(false);
    m_searching = new ActivitySpinner(m_memberPicker);
    m_searchErrorLabel = new QLabel(m_memberPicker);
    m_searchErrorLabel->setObjectName(QStringLiteral("editMemberSearchError"));
    m_searchErrorLabel->setWordWrap(true);
    m_searchErrorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme::messageRed.name()));
    m_hits = new QWidget;
    m_hitRows = new QVBoxLayout(m_hits);
    m_hitRows->setContentsMargins(0, 0, 0, 0);
    m_hitScroll = new QScrollArea(m_memberPicker);
    m_hitScroll->setWidgetResizable(true);
    m_hitScroll->setMaximumHeight(200);
    m_hitScroll->setWidget(m_hits);
    m_chosenTitle = infoTabHeading(QStringLiteral("선택된 멤버"), m_memberPicker);
    m_chips = new QWidget(m_memberPicker);
    m_chipFlow = new FlowLayout(6, 6, m_chips);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);

    auto *column = new QVBoxLayout(m_memberPicker);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(infoTabHeading(QStringLiteral("멤버 추가"), m_memberPicker));
    column->addWidget(m_memberSearch);
    column->addWidget(m_searching, 0, Qt::AlignHCenter);
    column->addWidget(m_searchErrorLabel);
    column->addWidget(m_hitScroll);
    column->addWidget(m_chosenTitle);
    column->addWidget(m_chips);

    connect(m_memberSearch, &QLineEdit::textChanged, this, &SpaceEditInfoTab::onMemberQueryChanged);
    connect(m_clearSearch, &QAction::triggered, this, [this] {
        m_memberSearch->clear();
        m_searchResults.clear();
        renderMembers();
    });
    return m_memberPicker;
}

void SpaceEditInfoTab::onMemberQueryChanged(const QString &text)
{
    m_clearSearch->setVisible(!text.isEmpty());
    QTimer::singleShot(searchDelay, this, [this, text] {
        if (m_memberSearch->text() == text)
            spawn(searchUsers(text), QStringLiteral("사용자 검색 오류: "));
    });
}

QCoro::Task<void> SpaceEditInfoTab::searchUsers(QString query)
{
    if (query.isEmpty()) {
        m_searchResults.clear();
        m_isSearching = false;
        m_searchError.clear();
        renderMembers();
        co_return;
    }
    m_isSearching = true;
    m_searchError.clear();
    renderMembers();
    const QPointer<SpaceEditInfoTab> self(this);
    std::optional<QList<UserProfileModel>> hits;
    try {
        hits = co_await searchSpaceMembers(m_providers, query);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printLine(QStringLiteral("사용자 검색 오류: ") + error);
        if (!self)
            co_return;
        m_searchError = QStringLiteral("사용자 검색 중 오류가 발생했습니다: ") + error;
    }
    if (!self)
        co_return;
    if (hits) {
        // The owner and the members already chosen are not offered again.
        hits->removeIf([this](const UserProfileModel &profile) {
            return profile.id == m_ownerId || m_selectedUserIds.contains(profile.id);
        });
        m_searchResults = *hits;
    }
    m_isSearching = false;
    renderMembers();
}

void SpaceEditInfoTab::toggleUserSelection(const UserProfileModel &profile)
{
    if (m_selectedUserIds.contains(profile.id)) {
        m_selectedMembers.removeIf(
            [&profile](const UserProfileModel &member) { return member.id == profile.id; });
        m_selectedUserIds.remove(profile.id);
    } else {
        m_selectedMembers.append(profile);
        m_selectedUserIds.insert(profile.id, true);
    }
    m_searchResults.removeIf([&profile](const UserProfileModel &hit) { return hit.id == profile.id; });
    m_memberSearch->clear();
    renderMembers();
}

void SpaceEditInfoTab::removeMember(const QString &userId)
{
    m_selectedMembers.removeIf([&userId](const UserProfileModel &member) { return member.id == userId; });
    m_selectedUserIds.remove(userId);
    renderMembers();
}

void SpaceEditInfoTab::renderMembers()
{
    m_memberPicker->setVisible(visibility() == SpaceModel::membersOnlyVisibility);
    m_searching->setVisible(m_isSearching);
    m_searchErrorLabel->setVisible(!m_isSearching && !m_searchError.isEmpty());
    m_searchErrorLabel->setText(m_searchError);
    m_hitScroll->setVisible(!m_isSearching && m_searchError.isEmpty() && !m_searchResults.isEmpty());
    while (QLayoutItem *item = m_hitRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const UserProfileModel &profile : std::as_const(m_searchResults)) {
        auto *row = new MemberHitRow(profile, m_selectedUserIds.contains(profile.id), m_hits);
        connect(row, &MemberHitRow::toggleRequested, this, [this, profile] {
            QTimer::singleShot(0, this, [this, profile] { toggleUserSelection(profile); });
        });
        m_hitRows->addWidget(row);
        row->show();
    }
    while (QLayoutItem *item = m_chipFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const UserProfileModel &member : std::as_const(m_selectedMembers)) {
        auto *chip = new QPushButton(member.userName + QStringLiteral("  ✕"), m_chips);
        chip->setObjectName(QStringLiteral("editMemberChip"));
        chip->setAutoDefault(false);
        const QString id = member.id;
        connect(chip, &QPushButton::clicked, this,
                [this, id] { QTimer::singleShot(0, this, [this, id] { removeMember(id); }); });
        m_chipFlow->addWidget(chip);
        chip->show();
    }
    m_chosenTitle->setVisible(!m_selectedMembers.isEmpty());
    m_chips->setVisible(!m_selectedMembers.isEmpty());
}

} // namespace hl
