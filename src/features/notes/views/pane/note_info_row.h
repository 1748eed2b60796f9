#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class QFrame;
class QHBoxLayout;
class QLabel;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class NoteContributorsBlock;
class NotePaneViewModel;
class NoteStatItem;
class NoteVisibilitySwitch;
class ProviderContainer;

// The row above the editor: for a shared note its publisher, "Latest Update", contributors, likes
// and quotes; for the note's creator the visibility switch. Built again whenever the pane's view model
// changes. When the pane is narrow the row leaves out the least needed parts first (quotes, the
// update's date, the contributors, the likes), so that the publisher's name and the switch show; it
// scrolls sideways only when even that is too wide.
class NoteInfoRow : public QWidget
{
    Q_OBJECT
public:
    NoteInfoRow(ProviderContainer &providers, NotePaneViewModel &viewModel,
                std::shared_ptr<richtext::ImageStore> images, QWidget *parent = nullptr);

    // Null when the row does not show them.
    NoteVisibilitySwitch *visibilitySwitch() const { return m_switch; }
    NoteStatItem *likesTile() const { return m_likes; }
    NoteStatItem *quotesTile() const { return m_quotes; }
    NoteContributorsBlock *contributors() const { return m_contributors; }
    QLabel *latestUpdate() const { return m_latestUpdate; }

Q_SIGNALS:
    void likeRequested();
    void shareToggleRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    QFrame *addDivider(QHBoxLayout *row, QWidget *parent);
    // Shows as many of the droppable parts as the width takes.
    void fitWidth();

    ProviderContainer &m_providers;
    NotePaneViewModel &m_viewModel;
    std::shared_ptr<richtext::ImageStore> m_images;
    QHBoxLayout *m_frame;
    QWidget *m_body = nullptr;
    NoteVisibilitySwitch *m_switch = nullptr;
    NoteStatItem *m_likes = nullptr;
    NoteStatItem *m_quotes = nullptr;
    NoteContributorsBlock *m_contributors = nullptr;
    QLabel *m_latestUpdate = nullptr;
    QWidget *m_viewport = nullptr;
    // The parts that may be left out, least needed first; each with its divider.
    QList<QList<QWidget *>> m_droppable;
};

} // namespace hl
