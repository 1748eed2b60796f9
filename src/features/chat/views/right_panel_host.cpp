/*
 * Keeps four panel slots in step with the chat page's view model. The constructor makes one slot
 * per kind and the slots stay for the host's life; only their content and target width change.
 * refresh reads the view model's flags, then has one method per slot decide whether a panel is
 * due, whether the one already there can stay, and how wide its slot should be. The panels never
 * alter the host directly: their close and fold buttons change the view model, and the host
 * catches up at the next refresh.
 */
#include "features/chat/views/right_panel_host.h"

#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/note_references_panel.h"
#include "features/chat/views/panel_slot.h"
#include "features/chat/views/space_files_slot.h"
#include "features/chat/views/url_references_panel.h"
#include "features/chat/views/web_content_panel.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

// Keeps the order of the notes, so the same notes in another order make a different list.
QStringList noteIdsOf(const QList<NoteReference> &notes)
{
    QStringList ids;
    for (const NoteReference &note : notes)
        ids << note.id;
    return ids;
}

} // namespace

// Each kind gets a slot here, in the order of the list, which is also their order on screen. Other
// methods use m_slots.value(kind) without a null check, so a new RightPanelKind must be added to
// this list too.
RightPanelHost::RightPanelHost(ProviderContainer &providers, std::shared_ptr<CommandViewModel> page,
                               QWidget *parent)
    : QWidget(parent), m_providers(providers), m_page(std::move(page))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (RightPanelKind kind : {RightPanelKind::UrlReferences, RightPanelKind::NoteReferences,
                                RightPanelKind::SpaceFiles, RightPanelKind::WebContent}) {
        const bool slides = kind == RightPanelKind::SpaceFiles || kind == RightPanelKind::WebContent;
        auto *slot = new PanelSlot(slides, this);
        m_slots.insert(kind, slot);
        layout->addWidget(slot);
    }
}

// A fifth of the window, held between 50 and 400: a window of 1000 gives 200, one of 200 gives 50
// instead of 40, and one of 2400 gives 400 instead of 480.
double RightPanelHost::expandedWidth(int windowWidth)
{
    return std::clamp(0.2 * windowWidth, 50.0, 400.0);
}

// A twentieth of the window, held between 20 and 60: a window of 1000 gives 50, one of 300 gives
// 20 instead of 15, and one of 1600 gives 60 instead of 80.
double RightPanelHost::collapsedWidth(int windowWidth)
{
    return std::clamp(0.05 * windowWidth, 20.0, 60.0);
}

// qobject_cast passes null through, so an empty slot gives null here and in the other typed
// getters.
UrlReferencesPanel *RightPanelHost::urlReferencesPanel() const
{
    return qobject_cast<UrlReferencesPanel *>(slot(RightPanelKind::UrlReferences)->content());
}

NoteReferencesPanel *RightPanelHost::noteReferencesPanel() const
{
    return qobject_cast<NoteReferencesPanel *>(slot(RightPanelKind::NoteReferences)->content());
}

QWidget *RightPanelHost::spaceFilesPanel() const
{
    return slot(RightPanelKind::SpaceFiles)->content();
}

WebContentPanel *RightPanelHost::webContentPanel() const
{
    return qobject_cast<WebContentPanel *>(slot(RightPanelKind::WebContent)->content());
}

void RightPanelHost::refresh(int windowWidth)
{
    const CommandViewModel &page = *m_page;
    auto width = [windowWidth](bool collapsed) {
        // Rounded to the nearest pixel: a window of 1366 gives 273.2 expanded, so 273.
        return int(std::lround(collapsed ? collapsedWidth(windowWidth) : expandedWidth(windowWidth)));
    };
    refreshUrlReferences();
    refreshNoteReferences();
    refreshSpaceFiles(width(page.isSpacePanelCollapsed()));
    refreshWebContent(width(page.isWebContentPanelCollapsed()));
}

// The reference panels come and go at once; another answer's sources build a new panel.
void RightPanelHost::refreshUrlReferences()
{
    const CommandViewModel &page = *m_page;
    PanelSlot *slot = m_slots.value(RightPanelKind::UrlReferences);
    // The flag alone is not enough: the data is dereferenced below, so it must be there as well.
    if (!page.showUrlPanel() || !page.currentUrlData()) {
        slot->setContent(nullptr);
        slot->setTargetWidth(0);
        return;
    }
    const UrlReferencesPanel *shown = urlReferencesPanel();
    // The panel is rebuilt only when its data differs, so a refresh for another reason, such as a
    // resize, leaves the shown one in place.
    if (!shown || shown->urlData() != *page.currentUrlData()) {
        // The callback holds its own shared pointer to the view model, so it needs neither the
        // host nor the local reference `page` when the button is clicked later.
        const std::shared_ptr<CommandViewModel> model = m_page;
        slot->setContent(new UrlReferencesPanel(
            *page.currentUrlData(), [model] { model->setShowUrlPanel(false); }, this));
    }
    slot->setTargetWidth(UrlReferencesPanel::panelWidth);
}

void RightPanelHost::refreshNoteReferences()
{
    const CommandViewModel &page = *m_page;
    PanelSlot *slot = m_slots.value(RightPanelKind::NoteReferences);
    if (!page.showNotePanel() || !page.currentNoteData()) {
        slot->setContent(nullptr);
        slot->setTargetWidth(0);
        return;
    }
    const QList<NoteReference> &notes = page.currentNoteData()->notes;
    const NoteReferencesPanel *shown = noteReferencesPanel();
    // Notes are compared by id and order; as long as these match, the shown panel stays.
    if (!shown || noteIdsOf(shown->notes()) != noteIdsOf(notes)) {
        const std::shared_ptr<CommandViewModel> model = m_page;
        slot->setContent(new NoteReferencesPanel(
            m_providers, notes, [model] { model->setShowNotePanel(false); }, this));
    }
    slot->setTargetWidth(NoteReferencesPanel::panelWidth);
}

// The sliding panels keep their content while they close, so their lists survive a mode switch.
void RightPanelHost::refreshSpaceFiles(int width)
{
    const CommandViewModel &page = *m_page;
    PanelSlot *slot = m_slots.value(RightPanelKind::SpaceFiles);
    // With no space chosen there is nothing to list, so the slot closes even while the flag is on.
    const bool shown = page.showSpacePanel() && !page.selectedSpaceIds().isEmpty();
    if (shown) {
        // A panel for the same spaces is only folded or opened. m_setSpaceFilesCollapsed was
        // stored together with that panel, so a maker that returns a widget must also return a
        // callable setCollapsed.
        if (spaceFilesPanel() && m_panelSpaceIds == page.selectedSpaceIds()) {
            m_setSpaceFilesCollapsed(page.isSpacePanelCollapsed());
        } else {
            const std::shared_ptr<CommandViewModel> model = m_page;
            const SpaceFilesPanelParts panel = m_providers.read(spaceFilesPanelProvider)(
                m_providers, page.selectedSpaceIds(), page.isSpacePanelCollapsed(),
                [model] { model->setSpacePanelCollapsed(!model->isSpacePanelCollapsed()); }, this);
            // The maker may return no widget. The remembered ids then stay as they were, so the
            // next refresh asks it again.
            if (panel.widget) {
                m_panelSpaceIds = page.selectedSpaceIds();
                m_setSpaceFilesCollapsed = panel.setCollapsed;
                slot->setContent(panel.widget);
            }
        }
    }
    // Hiding only sets the target to 0 and leaves the content in the slot, unlike the reference
    // panels above, which are dropped.
    slot->setTargetWidth(shown ? width : 0);
}

void RightPanelHost::refreshWebContent(int width)
{
    const CommandViewModel &page = *m_page;
    PanelSlot *slot = m_slots.value(RightPanelKind::WebContent);
    const bool shown = page.showWebContentPanel();
    if (shown) {
        // An existing panel is reused whatever else changed, which keeps the results the user has
        // added to it.
        if (WebContentPanel *panel = webContentPanel()) {
            panel->setCollapsed(page.isWebContentPanelCollapsed());
        } else {
            const std::shared_ptr<CommandViewModel> model = m_page;
            slot->setContent(new WebContentPanel(
                m_providers, page.isWebContentPanelCollapsed(),
                [model] { model->setWebContentPanelCollapsed(!model->isWebContentPanelCollapsed()); }, this));
        }
    }
    slot->setTargetWidth(shown ? width : 0);
}

// Adds up targets, not the widths of the moment, so the sum does not change during a slide. In a
// window of 1000 with the files panel open and the web panel folded it is 200 + 50 = 250; an open
// URL panel adds 300 in occupiedWidth, making 550.
int RightPanelHost::slidingWidth() const
{
    return m_slots.value(RightPanelKind::SpaceFiles)->targetWidth() +
           m_slots.value(RightPanelKind::WebContent)->targetWidth();
}

int RightPanelHost::occupiedWidth() const
{
    int width = 0;
    for (const PanelSlot *slot : m_slots)
        width += slot->targetWidth();
    return width;
}

} // namespace hl

#include "moc_right_panel_host.cpp"
