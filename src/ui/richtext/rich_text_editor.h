#pragma once

#include "ui/richtext/embed_builder.h"
#include "ui/richtext/embed_rendering.h"
#include "ui/richtext/space_shortcuts.h"

#include <QPointer>
#include <QTextEdit>
#include <QUrl>

#include <functional>
#include <memory>

namespace hl::richtext {

class EmbedObjectHandler;
class ImageStore;
class LiteralCharacterHandler;
class RichTextController;

// The rich-text editor over a controller: the document's styles, embeds drawn by the given builders,
// checklist boxes, Tab/Shift+Tab indenting, leaving a list by Enter, Backspace or Shift+Tab, the space
// shortcuts, image resizing, and a file drop hook for the host. Read-only when the controller is: the caret
// still shows and text can be selected, nothing can be typed, ticked, resized or indented. A viewer is this
// editor read-only with a viewer's builders and no shortcuts; its builders follow no taps.
class RichTextEditor : public QTextEdit
{
    Q_OBJECT
public:
    using FileDropHandler = std::function<void(const QList<QUrl> &urls)>;

    RichTextEditor(RichTextController *controller, EmbedBuilders builders, std::shared_ptr<ImageStore> images,
                   QWidget *parent = nullptr);
    ~RichTextEditor() override;

    RichTextController *controller() const;
    const EmbedBuilders &builders() const { return m_rendering.builders; }
    void setSpaceShortcuts(QList<SpaceShortcut> shortcuts);
    // Files dropped onto the editor go here instead of being inserted, with the caret moved to where
    // they were dropped; no handler, no file drops.
    void setFileDropHandler(FileDropHandler handler);
    // The document's plain text with each embed in its builder's text form.
    QString plainTextWithBuilders() const;

    // Where the embed at `position` is drawn, in viewport coordinates; empty when it is no embed.
    QRectF embedRect(int position) const;
    // The embed under a viewport point, -1 for none.
    int embedAt(const QPoint &point) const;
    // The tick box of the line holding `position`, in viewport coordinates; empty for other lines.
    QRectF checkboxRect(int position) const;
    // The screen point where the selection starts (the caret's top-left when collapsed).
    QPoint selectionStartPoint() const;

Q_SIGNALS:
    // A pointer button went up over the editor (the selection toolbar looks at the selection then).
    void pointerReleased();
    // An image was resized and its new size written into the document; the host saves the note.
    void saveRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void showControllerDocument();
    void followReadOnly();
    void adoptControllerCursor();
    QPointF documentPoint(const QPoint &viewportPoint) const;
    QPointF scrollOffset() const;
    QPoint firstLineInView() const;
    bool toggleCheckbox(const QPoint &point);
    bool startResize(const QPoint &point);
    void updatePointer(const QPoint &point);
    // Enter on an empty list item, Backspace at the start of a list or indented line: the line steps
    // out of its list or indent. False when the key is no such step.
    bool leaveListByKey(int key);
    void toggleInline(const QString &key);
    bool isFileDrop(const QMimeData *data) const;
    void _updateImageSize(const QString &image, QSizeF size);

    // Watched: the owner may destroy the controller before the editor.
    QPointer<RichTextController> m_controller;
    std::shared_ptr<ImageStore> m_images;
    EmbedRendering m_rendering;
    EmbedObjectHandler *m_embedHandler;
    LiteralCharacterHandler *m_literalHandler;
    QList<SpaceShortcut> m_shortcuts;
    FileDropHandler m_fileDropHandler;
    bool m_adopting = false;
    // A resize drag: where it started and the size the image had then.
    QPoint m_dragStart;
    QSizeF m_dragStartSize;
    QString m_dragImage;
    // The embed a press landed on, tapped when the release lands on it too.
    int m_pressedEmbed = -1;
};

} // namespace hl::richtext
