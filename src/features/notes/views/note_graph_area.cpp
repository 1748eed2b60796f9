/*
 * Loads the signed-in user's related notes and shows a spinner, a message or the graph in one
 * stack. load() starts a numbered fetch, and its outcome reaches the screen only if no newer fetch
 * has started since. The canvases and PDFs come from the owner and are joined with the notes when
 * the graph is filled. The graph widget is made at the first result that has notes, then kept and
 * updated.
 */
#include "features/notes/views/note_graph_area.h"

#include "base/error/error_text.h"
#include "features/notes/view_models/note_related_notes.h"
#include "features/notes/views/note_tree_icons.h"
#include "ui/custom_loading_indicator.h"
#include "ui/glyph.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace hl {

namespace {

constexpr int stateIconSize = 64;

} // namespace

const QString NoteGraphArea::errorPrefix = QStringLiteral("데이터를 불러오는 중 오류가 발생했습니다:\n");
const QString NoteGraphArea::emptyText = QStringLiteral(
    "노트 관계를 시각화할 데이터가 없습니다.\n새로운 노트를 작성하거나 노트 간 관계를 만들어보세요.");

NoteGraphArea::NoteGraphArea(ProviderContainer &providers, std::shared_ptr<const NotePagePanels> panels,
                             QList<CanvasModel> canvases, QList<QJsonObject> pdfs,
                             NotePagePanels::OnItemTap onItemTap, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_panels(std::move(panels))
    , m_canvases(std::move(canvases))
    , m_pdfs(std::move(pdfs))
    , m_onItemTap(std::move(onItemTap))
    , m_states(new QStackedWidget(this))
    , m_loading(new CustomLoadingIndicator(m_states))
    , m_message(new QWidget(m_states))
    , m_icon(new QLabel(m_message))
    , m_text(new QLabel(m_message))
{
    setObjectName(QStringLiteral("noteGraphArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);

    auto *messageLayout = new QVBoxLayout(m_message);
    messageLayout->addStretch();
    m_icon->setAlignment(Qt::AlignCenter);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLayout->addWidget(m_icon);
    messageLayout->addWidget(m_text);
    messageLayout->addStretch();
    // The first page added to a stack becomes its current one, so the spinner shows until the
    // first fetch ends. Later loads do not return to it; the old content stays until the new
    // result arrives.
    m_states->addWidget(m_loading);
    m_states->addWidget(m_message);
    load();
}

void NoteGraphArea::reload(QList<CanvasModel> canvases, QList<QJsonObject> pdfs)
{
    // Stored before loading, because showNotes() reads both lists when the fetch completes.
    m_canvases = std::move(canvases);
    m_pdfs = std::move(pdfs);
    load();
}

QString NoteGraphArea::messageText() const
{
    // Empty while loading or while the graph shows, even if the label still holds an earlier
    // message.
    return m_shown == Shown::error || m_shown == Shown::empty ? m_text->text() : QString();
}

void NoteGraphArea::load()
{
    // The number tells overlapping loads apart. If fetches 2 and 3 are both running and 2 finishes
    // last, it finds m_generation at 3 and its notes are dropped.
    spawn(this, fetch(QPointer<NoteGraphArea>(this), m_providers, ++m_generation),
          QStringLiteral("Error loading the relation graph: "));
}

QCoro::Task<void> NoteGraphArea::fetch(QPointer<NoteGraphArea> self, ProviderContainer &providers,
                                       quint64 generation)
{
    QList<NoteModel> notes;
    std::exception_ptr failure;
    try {
        notes = co_await relatedNotesOfSignedInUser(providers);
    } catch (...) {
        // Kept for later, so that the check below also discards the failure of an outdated fetch.
        failure = std::current_exception();
    }
    // The widget may have been destroyed during the wait. The null test comes first because the
    // generation is read through the same pointer.
    if (!self || self->m_generation != generation)
        co_return;
    if (failure)
        self->showMessage(Shown::error, errorPrefix + errorText(failure));
    else if (notes.isEmpty())
        self->showMessage(Shown::empty, emptyText);
    else
        self->showNotes(std::move(notes));
}

void NoteGraphArea::showNotes(QList<NoteModel> notes)
{
    m_shown = Shown::graph;
    if (m_graph) {
        // Known vertices keep their places.
        m_panels->setGraphItems(*m_graph, std::move(notes), m_canvases, m_pdfs);
    } else {
        // Made only now, so an area that never gets any notes never builds a graph. The stack is
        // its parent and owns it.
        m_graph =
            m_panels->makeGraph(m_providers, std::move(notes), m_canvases, m_pdfs, m_onItemTap, m_states);
        m_states->addWidget(m_graph);
    }
    m_states->setCurrentWidget(m_graph);
}

void NoteGraphArea::showMessage(Shown shown, const QString &text)
{
    m_shown = shown;
    // Anything other than an error gets the neutral graph icon, which here means the empty state.
    const QIcon icon = shown == Shown::error ? glyphIcon(Glyph::Error, theme::messageRed)
                                             : noteTreeIcon(NoteTreeIcon::Graph, theme::grey);
    m_icon->setPixmap(icon.pixmap(stateIconSize, stateIconSize));
    m_text->setText(text);
    // An existing graph stays in the stack behind the message, and the next result with notes
    // updates it and brings it back.
    m_states->setCurrentWidget(m_message);
}

} // namespace hl

#include "moc_note_graph_area.cpp"
