#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace hl {

class CommandViewModel;
class NoteReferencesPanel;
class PanelSlot;
class ProviderContainer;
class UrlReferencesPanel;
class WebContentPanel;

// The panels the chat page can show on its right, left to right.
enum class RightPanelKind { UrlReferences, NoteReferences, SpaceFiles, WebContent };

// The column of side panels right of the messages: the URL and note reference panels of an answer
// appear and go at once; the space-files and web-content slots slide over 400 ms. The panels read what
// they show from the page's view model and change it through its actions (close, collapse).
class RightPanelHost : public QWidget
{
    Q_OBJECT
public:
    RightPanelHost(ProviderContainer &providers, std::shared_ptr<CommandViewModel> page,
                   QWidget *parent = nullptr);

    // Expanded and collapsed widths of the sliding panels for a window `windowWidth` wide.
    static double expandedWidth(int windowWidth);
    static double collapsedWidth(int windowWidth);

    // Follows the view model's flags for a window of that width.
    void refresh(int windowWidth);
    // What the sliding slots are heading for.
    int slidingWidth() const;
    // What every slot is heading for, the reference panels included: the input box keeps clear of it.
    int occupiedWidth() const;

    PanelSlot *slot(RightPanelKind kind) const { return m_slots.value(kind); }
    // The panel a slot holds, or null.
    UrlReferencesPanel *urlReferencesPanel() const;
    NoteReferencesPanel *noteReferencesPanel() const;
    // The space-files panel is the spaces feature's (see space_files_slot.h): shown as a widget.
    QWidget *spaceFilesPanel() const;
    WebContentPanel *webContentPanel() const;

private:
    void refreshUrlReferences();
    void refreshNoteReferences();
    void refreshSpaceFiles(int width);
    void refreshWebContent(int width);

    ProviderContainer &m_providers;
    std::shared_ptr<CommandViewModel> m_page;
    QHash<RightPanelKind, PanelSlot *> m_slots;
    // The spaces the space-files panel was built for; another choice builds a new one.
    QStringList m_panelSpaceIds;
    std::function<void(bool)> m_setSpaceFilesCollapsed;
};

} // namespace hl
