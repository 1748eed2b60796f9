/*
 * Puts the item search in a frameless popup and connects its result to an editor session.
 * pickAndInsertLink() opens the dialog and suspends; a click in the list stores the item and
 * accepts the dialog, which resumes the coroutine. It then reads the stored item, maps its type to
 * a link kind and asks the session to insert the link. Since the session and the dialog can both
 * disappear during the wait, each is watched through a QPointer.
 */
#include "features/notes/views/editing/note_link_picker_dialog.h"

#include "features/notes/view_models/note_editor_session.h"
#include "features/notes/view_models/note_link_targets.h"
#include "features/notes/views/editing/item_search_dropdown.h"
#include "ui/await_dialog.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QPointer>
#include <QVBoxLayout>

namespace hl {

namespace {

// Transparent room around the box, since its shadow cannot be painted outside the window.
const int pickerShadowMargin = 16;

// Maps the type text of a picked item to a link kind. An unknown type gives none, and the caller
// then inserts nothing.
std::optional<NoteLinkKind> linkKindOfPickerType(const QString &type)
{
    if (type == QStringLiteral("note"))
        return NoteLinkKind::Note;
    if (type == QStringLiteral("canvas"))
        return NoteLinkKind::Canvas;
    if (type == QStringLiteral("pdf"))
        return NoteLinkKind::Pdf;
    return std::nullopt;
}

} // namespace

NoteLinkPickerDialog::NoteLinkPickerDialog(const QList<NoteModel> &notes, const QList<CanvasModel> &canvases,
                                           const QList<QJsonObject> &pdfs, QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // The dialog itself draws nothing: only the box with its shadow shows.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("noteLinkPickerBox"));
    // The field and the list keep light backgrounds on the dark box, so that typed text stays readable.
    box->setStyleSheet(
        theme::styleSheet(QStringLiteral("#noteLinkPickerBox { background: %1; border-radius: 12px; }"
                                         "#noteLinkPickerBox QLineEdit { background: %3; color: %2;"
                                         " border: none; border-radius: 8px; padding: 6px 4px; }"
                                         "#noteLinkPickerBox QListWidget { background: %3; border: none;"
                                         " border-radius: 8px; padding: 4px; }"),
                          {theme::floatingDark, theme::text, theme::pageBackground}));
    auto *shadow = new QGraphicsDropShadowEffect(box);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(theme::popupShadow);
    box->setGraphicsEffect(shadow);

    m_picker = new ItemSearchDropdown(
        notes, canvases, pdfs,
        [this](const SearchableItem &item) {
            // Stored before accept(), because the waiting coroutine reads the choice as soon as
            // the dialog has finished.
            m_chosen = item;
            accept();
        },
        box);
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->addWidget(m_picker);
    auto *outside = new QVBoxLayout(this);
    outside->setContentsMargins(pickerShadowMargin, pickerShadowMargin, pickerShadowMargin,
                                pickerShadowMargin);
    outside->addWidget(box);

    // At most half the window's width and 80 % of its height.
    if (const QWidget *window = parent ? parent->window() : nullptr) {
        // A window of 1200 x 800 gives a limit of 600 x 640, so the dialog asks for 480 x 560. A
        // window of 800 x 600 gives 400 x 480, and the dialog asks for just that.
        const QSize limit(window->width() / 2, window->height() * 4 / 5);
        setMaximumSize(limit);
        resize(limit.boundedTo(QSize(480, 560)));
        // Centred after the resize, because the position depends on the final size. A popup is
        // placed in screen coordinates, hence the mapping.
        move(window->mapToGlobal(QPoint((window->width() - width()) / 2, (window->height() - height()) / 2)));
    }
}

// The lists are taken by value so that they live in the coroutine's frame and not in the caller's.
QCoro::Task<void> NoteLinkPickerDialog::pickAndInsertLink(NoteEditorSession &session, int offset,
                                                          QList<NoteModel> notes, QList<CanvasModel> canvases,
                                                          QList<QJsonObject> pdfs, QWidget *parent)
{
    const std::optional<NoteModel> open = session.openedNote();
    QList<NoteModel> others;
    for (const NoteModel &note : notes) {
        // With no note open, the whole list is offered.
        if (!open || note.id != open->id)
            others.append(note);
    }
    const QPointer<NoteEditorSession> guard(&session);
    auto *dialog = new NoteLinkPickerDialog(others, canvases, pdfs, parent);
    // The dialog frees itself once closed, so after the wait it may be reached only through the
    // QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<NoteLinkPickerDialog> picker(dialog);
    // Named: g++ 12 loses the result of a co_await inside a || chain.
    const int result = co_await awaitDialog(dialog);
    // The guards are tested before anything is read through them: a null picker has no choice to
    // give, and a null session nowhere to insert it.
    if (result != QDialog::Accepted || !guard || !picker || !picker->chosen())
        co_return;
    const SearchableItem item = *picker->chosen();
    const std::optional<NoteLinkKind> kind = linkKindOfPickerType(item.type);
    if (kind)
        session.insertLink(*kind, NoteLinkTarget{item.id, item.fileName}, offset);
}

} // namespace hl

#include "moc_note_link_picker_dialog.cpp"
