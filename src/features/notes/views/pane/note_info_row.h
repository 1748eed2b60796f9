#pragma once

#include <QWidget>

#include <memory>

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
// changes; it scrolls sideways when the pane is narrow.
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

private:
    void render();
    void addDivider(QHBoxLayout *row, QWidget *parent);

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
};

} // namespace hl
