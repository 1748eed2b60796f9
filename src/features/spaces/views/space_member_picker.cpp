/*
 * Lets a user find people and build up a list of chosen members, redrawing its hit rows and chips
 * from state after each change. Typing reaches onQueryChanged, which after a delay starts
 * searchUsers; that coroutine stores hits or an error text and calls render. Clicks on a hit or a
 * chip go through toggleUserSelection or removeMember and end in render too. The chosen people are
 * held twice, as an ordered list and as an id lookup, so code that changes one must change the
 * other.
 */
#include "features/spaces/views/space_member_picker.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/spaces/view_models/space_member_search.h"
#include "features/spaces/views/member_hit_row.h"
#include "features/spaces/views/text_icon.h"
#include "ui/activity_spinner.h"
#include "ui/flow_layout.h"
#include "ui/remove_later.h"
#include "ui/richtext/image_store.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace hl {

// The initialisers run in the header's declaration order and rely on it: heading() reads
// m_options, m_hitRows is built on m_hits, and m_chipFlow on m_chips.
SpaceMemberPicker::SpaceMemberPicker(ProviderContainer &providers, Options options, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_options(std::move(options))
    , m_search(new QLineEdit(this))
    , m_clearSearch(nullptr)
    , m_searching(new ActivitySpinner(this))
    , m_searchErrorLabel(new QLabel(this))
    , m_hitScroll(new QScrollArea(this))
    , m_hits(new QWidget)
    , m_hitRows(new QVBoxLayout(m_hits))
    , m_chosenTitle(heading(QStringLiteral("선택된 멤버")))
    , m_chips(new QWidget(this))
    , m_chipFlow(new FlowLayout(6, 6, m_chips))
{
    const QString &prefix = m_options.namePrefix;
    setObjectName(prefix + QStringLiteral("MemberPicker"));
    m_search->setObjectName(prefix + QStringLiteral("MemberSearch"));
    m_search->setPlaceholderText(QStringLiteral("사용자 이름 또는 이메일로 검색"));
    m_search->addAction(textIcon(QStringLiteral("🔍")), QLineEdit::LeadingPosition);
    m_clearSearch = m_search->addAction(textIcon(QStringLiteral("✕")), QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(prefix + QStringLiteral("MemberSearchClear"));
    m_clearSearch->setVisible(false);
    m_searchErrorLabel->setObjectName(prefix + QStringLiteral("MemberSearchError"));
    m_searchErrorLabel->setWordWrap(true);
    m_searchErrorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme::messageRed.name()));
    m_hitRows->setContentsMargins(0, 0, 0, 0);
    m_hitScroll->setObjectName(prefix + QStringLiteral("MemberHits"));
    m_hitScroll->setWidgetResizable(true);
    m_hitScroll->setMaximumHeight(200);
    // The scroll area takes ownership of m_hits, which was created without a parent. Its layout
    // has to be in place before this call, or the rows would not show.
    m_hitScroll->setWidget(m_hits);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading(QStringLiteral("멤버 추가")));
    column->addWidget(m_search);
    column->addWidget(m_searching, 0, Qt::AlignHCenter);
    column->addWidget(m_searchErrorLabel);
    column->addWidget(m_hitScroll);
    column->addWidget(m_chosenTitle);
    column->addWidget(m_chips);

    connect(m_search, &QLineEdit::textChanged, this, &SpaceMemberPicker::onQueryChanged);
    connect(m_clearSearch, &QAction::triggered, this, &SpaceMemberPicker::clearQuery);
    // With no hits, error or members yet, this first pass leaves only the top heading and the
    // search field visible.
    render();
}

QLabel *SpaceMemberPicker::heading(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setStyleSheet(
        m_options.headingSize > 0
            ? QStringLiteral("font-weight: bold; font-size: %1px;").arg(m_options.headingSize)
            : QStringLiteral("font-weight: bold;"));
    return label;
}

QStringList SpaceMemberPicker::memberIds() const
{
    QStringList ids;
    for (const UserProfileModel &member : m_selectedMembers)
        ids << member.id;
    return ids;
}

void SpaceMemberPicker::setSelectedMembers(const QList<UserProfileModel> &members)
{
    m_selectedMembers = members;
    // Only a key's presence counts in this lookup; the stored true is not read.
    m_selectedUserIds.clear();
    for (const UserProfileModel &member : members)
        m_selectedUserIds.insert(member.id, true);
    render();
}

void SpaceMemberPicker::clearChoice()
{
    // The typed query stays in the field; only the choice and the hits go.
    m_selectedMembers.clear();
    m_searchResults.clear();
    m_selectedUserIds.clear();
    render();
}

void SpaceMemberPicker::onQueryChanged(const QString &text)
{
    m_clearSearch->setVisible(!text.isEmpty());
    // Each change schedules its own check; only the one that still finds its text searches.
    QTimer::singleShot(searchDelay, this, [this, text] {
        if (m_search->text() == text)
            spawn(this, searchUsers(text), QStringLiteral("사용자 검색 오류: "));
    });
}

void SpaceMemberPicker::clearQuery()
{
    // Clearing a non-empty field also fires onQueryChanged, so the button hides at once and an
    // empty search follows after the delay, which drops any error text. The hits are emptied here
    // so they don't linger until then.
    m_search->clear();
    m_searchResults.clear();
    render();
}

// The query is taken by value because the coroutine outlives the caller's string once it suspends.
QCoro::Task<void> SpaceMemberPicker::searchUsers(QString query)
{
    if (query.isEmpty()) {
        m_searchResults.clear();
        m_isSearching = false;
        m_searchError.clear();
        render();
        co_return;
    }
    m_isSearching = true;
    m_searchError.clear();
    render();
    // The picker can be destroyed while the search is awaited, so self is tested before any member
    // is touched again.
    const QPointer<SpaceMemberPicker> self(this);
    std::optional<QList<UserProfileModel>> hits;
    try {
        hits = co_await searchSpaceMembers(m_providers, query);
    } catch (...) {
        // On failure hits stays unset and the previous results are kept, though render hides them
        // while the error text is set. Logging uses only locals, so it can come before the test of
        // self.
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("사용자 검색 오류: ") + error);
        if (!self)
            co_return;
        m_searchError = QStringLiteral("사용자 검색 중 오류가 발생했습니다: ") + error;
    }
    if (!self)
        co_return;
    if (hits) {
        // With u1 excluded and u2 chosen, a reply of u1, u2, u3 leaves only u3 if
        // chosenLeaveTheHits is set; otherwise u2 and u3 remain and u2's row is marked.
        hits->removeIf([this](const UserProfileModel &profile) {
            return (!m_options.excludedId.isEmpty() && profile.id == m_options.excludedId) ||
                   (m_options.chosenLeaveTheHits && m_selectedUserIds.contains(profile.id));
        });
        m_searchResults = *hits;
    }
    m_isSearching = false;
    render();
}

void SpaceMemberPicker::toggleUserSelection(const UserProfileModel &profile)
{
    if (m_selectedUserIds.contains(profile.id)) {
        m_selectedMembers.removeIf(
            [&profile](const UserProfileModel &member) { return member.id == profile.id; });
        m_selectedUserIds.remove(profile.id);
    } else {
        m_selectedMembers.append(profile);
        m_selectedUserIds.insert(profile.id, true);
    }
    if (m_options.chosenLeaveTheHits) {
        // Other hits stay listed until the empty search set off by clearing the field removes
        // them, about 300 ms later.
        m_searchResults.removeIf([&profile](const UserProfileModel &hit) { return hit.id == profile.id; });
        m_search->clear();
    }
    render();
}

void SpaceMemberPicker::removeMember(const QString &userId)
{
    m_selectedMembers.removeIf([&userId](const UserProfileModel &member) { return member.id == userId; });
    m_selectedUserIds.remove(userId);
    render();
}

void SpaceMemberPicker::render()
{
    // At most one of spinner, error and hit list is visible: searching hides the other two, and an
    // error hides the hits. A search that finds nobody shows none of them.
    m_searching->setVisible(m_isSearching);
    m_searchErrorLabel->setVisible(!m_isSearching && !m_searchError.isEmpty());
    m_searchErrorLabel->setText(m_searchError);
    m_hitScroll->setVisible(!m_isSearching && m_searchError.isEmpty() && !m_searchResults.isEmpty());
    // takeAt hands over the layout item, and deleting that item does not delete its widget, so the
    // widget is disposed of separately.
    while (QLayoutItem *item = m_hitRows->takeAt(0)) {
        removeLater(item->widget());
        delete item;
    }
    for (const UserProfileModel &profile : std::as_const(m_searchResults)) {
        auto *row = new MemberHitRow(profile, m_selectedUserIds.contains(profile.id),
                                     m_providers.read(richtext::imageStoreProvider), m_hits);
        connect(row, &MemberHitRow::toggleRequested, this, [this, profile] {
            // Toggling rebuilds the rows, including the one now emitting, so it waits until the
            // signal has returned to the event loop. The profile is captured by value because the
            // toggle may remove the matching entry from m_searchResults.
            QTimer::singleShot(0, this, [this, profile] { toggleUserSelection(profile); });
        });
        m_hitRows->addWidget(row);
        // A child added to a parent that is already on screen starts out hidden, hence the
        // explicit show.
        row->show();
    }
    while (QLayoutItem *item = m_chipFlow->takeAt(0)) {
        removeLater(item->widget());
        delete item;
    }
    for (const UserProfileModel &member : std::as_const(m_selectedMembers)) {
        auto *chip = new QPushButton(member.userName + QStringLiteral("  ✕"), m_chips);
        chip->setObjectName(m_options.namePrefix + QStringLiteral("MemberChip"));
        // Inside a dialog a push button is auto-default, so Enter in the search field could click
        // a chip and remove that member.
        chip->setAutoDefault(false);
        // Copied because member refers into the list that removeMember shrinks; the removal is
        // deferred for the same reason as a row's toggle.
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

#include "moc_space_member_picker.cpp"
