#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

namespace hl::richtext {

class RichTextEditor;
class SelectionToolbar;

// The editor with its selection toolbar floating over it. The toolbar shows at once when a pointer
// goes up over a selection, and follows keyboard selections 50 ms after they change; it stands
// 480 px left of and 200 px above where the selection starts, kept inside the window.
class RichTextEditorArea : public QWidget
{
    Q_OBJECT
public:
    // Takes `editor` into the area.
    explicit RichTextEditorArea(RichTextEditor *editor, QWidget *parent = nullptr);

    RichTextEditor *editor() const { return m_editor; }
    SelectionToolbar *toolbar() const { return m_toolbar; }
    bool isToolbarShown() const { return m_showSelectionToolbar; }
    // Where the selection starts, in window coordinates, as last measured.
    QPoint toolbarPosition() const { return m_toolbarPosition; }

    // After every change of the text or the selection (the controller's signals call it; a host's
    // change handler may too): restarts the 50 ms timer when the toolbar's visibility is out of date.
    void _onTextChanged();
    // A pointer went up over the editor.
    void _handleMouseUp();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _calculateSelectedTextPosition();
    void setToolbarShown(bool shown);
    void placeToolbar();

    RichTextEditor *m_editor;
    SelectionToolbar *m_toolbar;
    bool m_showSelectionToolbar = false;
    QPoint m_toolbarPosition;
    QTimer m_selectionTimer;
    bool m_pendingShown = false;
};

} // namespace hl::richtext
