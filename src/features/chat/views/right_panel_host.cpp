#include "features/chat/views/right_panel_host.h"

#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/panel_slot.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

QHash<RightPanelKind, RightPanelFactory> &defaults()
{
    static QHash<RightPanelKind, RightPanelFactory> factories;
    return factories;
}

// The fixed width of the two reference panels.
constexpr int referencePanelWidth = 300;

} // namespace

RightPanelHost::RightPanelHost(std::shared_ptr<CommandViewModel> page, QWidget *parent)
    : QWidget(parent), m_page(std::move(page))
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

void RightPanelHost::setDefaultFactory(RightPanelKind kind, RightPanelFactory factory)
{
    defaults().insert(kind, std::move(factory));
}

double RightPanelHost::expandedWidth(int windowWidth)
{
    return std::clamp(0.2 * windowWidth, 50.0, 400.0);
}

double RightPanelHost::collapsedWidth(int windowWidth)
{
    return std::clamp(0.05 * windowWidth, 20.0, 60.0);
}

void RightPanelHost::refresh(int windowWidth)
{
    const CommandViewModel &page = *m_page;
    auto width = [windowWidth](bool collapsed) {
        return int(std::lround(collapsed ? collapsedWidth(windowWidth) : expandedWidth(windowWidth)));
    };
    show(RightPanelKind::UrlReferences, page.showUrlPanel() && page.currentUrlData().has_value(),
         referencePanelWidth);
    show(RightPanelKind::NoteReferences, page.showNotePanel() && page.currentNoteData().has_value(),
         referencePanelWidth);
    show(RightPanelKind::SpaceFiles, page.showSpacePanel() && !page.selectedSpaceIds().isEmpty(),
         width(page.isSpacePanelCollapsed()));
    show(RightPanelKind::WebContent, page.showWebContentPanel(), width(page.isWebContentPanelCollapsed()));
}

void RightPanelHost::show(RightPanelKind kind, bool shown, int width)
{
    PanelSlot *slot = m_slots.value(kind);
    if (shown && !slot->content())
        slot->setContent(build(kind));
    slot->setTargetWidth(shown ? width : 0);
    // The reference panels leave at once; the sliding ones keep their content while they close.
    if (!shown && (kind == RightPanelKind::UrlReferences || kind == RightPanelKind::NoteReferences))
        slot->setContent(nullptr);
}

int RightPanelHost::slidingWidth() const
{
    return m_slots.value(RightPanelKind::SpaceFiles)->targetWidth() +
           m_slots.value(RightPanelKind::WebContent)->targetWidth();
}

QWidget *RightPanelHost::build(RightPanelKind kind)
{
    const RightPanelFactory factory = defaults().value(kind);
    if (factory)
        return factory(m_page, this);
    auto *placeholder = new QLabel(this);
    placeholder->setObjectName(QStringLiteral("panelPlaceholder"));
    placeholder->setStyleSheet(QStringLiteral("background: #FAFAFA; border-left: 1px solid #E0E0E0;"));
    return placeholder;
}

} // namespace hl
