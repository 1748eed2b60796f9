#pragma once

#include "base/state/subscription.h"
#include "features/spaces/views/space_picker_actions.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoroTask>

#include <optional>

#include <chrono>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace hl {

class ProviderContainer;
class SpaceTabView;

// The picker of knowledge spaces: the user's own spaces and, by category, those others share, with a
// search, selection by tapping or ticking, deletion of own spaces and the creation of new ones.
// Accepted by "사용하기" with selectedSpaceIds() holding the choice in the order made; it empties that
// shared list when it opens.
class SpaceScreenDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds searchDelay{300};

    explicit SpaceScreenDialog(ProviderContainer &providers, QWidget *parent = nullptr,
                               SpacePickerActions actions = {});
    ~SpaceScreenDialog() override;

    // The container's one list of chosen ids (not a copy).
    const std::shared_ptr<QStringList> &selectedSpaceIds() const { return m_selected; }
    // The search text in effect (set when the field has been still for searchDelay).
    const QString &searchQuery() const { return m_searchQuery; }
    SpaceTabView *tabView(int index) const;

private:
    QWidget *_buildHeader();
    void _onSearchChanged(const QString &text);
    void renderHeader();
    // Draws the tab on show: the others are drawn when they are chosen.
    void renderCurrentTab();
    void setSelected(const QString &spaceId, bool selected);
    void openDetails(const QString &spaceId);
    void openCreation();
    QCoro::Task<void> deleteSpace(QString spaceId);

    ProviderContainer &m_providers;
    SpacePickerActions m_actions;
    std::shared_ptr<QStringList> m_selected;
    QLineEdit *m_search;
    QLabel *m_count;
    QPushButton *m_use;
    QTabWidget *m_tabs;
    QList<SpaceTabView *> m_tabViews;
    QTimer m_debounceTimer;
    QString m_pendingQuery;
    QString m_searchQuery;
    Subscription m_spaces;
};

// The picker as a dialog of `owner`: the ids chosen, or none when it was dismissed or the owner went
// away meanwhile. What the app hands the conversations for their space search.
QCoro::Task<std::optional<QStringList>> pickSpaces(ProviderContainer &providers, QPointer<QWidget> owner);

} // namespace hl
