#pragma once

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

namespace hl {

class CommandViewModel;
class PanelSlot;

// The panels the chat page can show on its right, left to right.
enum class RightPanelKind { UrlReferences, NoteReferences, SpaceFiles, WebContent };

// Builds the panel of one kind for a page. The panel reads what it shows from the page's view model
// (sources, notes, chosen spaces, collapse flags) and changes it through the view model's actions.
using RightPanelFactory =
    std::function<QWidget *(const std::shared_ptr<CommandViewModel> &page, QWidget *parent)>;

// The column of side panels right of the messages: the two reference panels appear and go at once,
// the space-files and web-content slots slide. A kind without a factory shows a plain placeholder.
class RightPanelHost : public QWidget
{
    Q_OBJECT
public:
    RightPanelHost(std::shared_ptr<CommandViewModel> page, QWidget *parent = nullptr);

    // The factories every new chat page uses, set once by the app.
    static void setDefaultFactory(RightPanelKind kind, RightPanelFactory factory);

    // Expanded and collapsed widths of the sliding panels for a window `windowWidth` wide.
    static double expandedWidth(int windowWidth);
    static double collapsedWidth(int windowWidth);

    // Follows the view model's flags for a window of that width.
    void refresh(int windowWidth);
    // What the sliding slots are heading for, which the input box keeps clear of.
    int slidingWidth() const;

    PanelSlot *slot(RightPanelKind kind) const { return m_slots.value(kind); }

private:
    QWidget *build(RightPanelKind kind);
    void show(RightPanelKind kind, bool shown, int width);

    std::shared_ptr<CommandViewModel> m_page;
    QHash<RightPanelKind, PanelSlot *> m_slots;
};

} // namespace hl
