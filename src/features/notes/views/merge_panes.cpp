/*
 * Shows two documents next to each other and rebuilds both bodies whenever a followed row changes.
 * The left body is the base of the comparison and the right one the coloured difference from it.
 * changedCurrentNote() decides for both panes which base applies, the snapshot or the note as it
 * is now, so they cannot disagree within one render. Nothing is kept between renders except the
 * ids: each one reads the providers again and builds new body widgets under the fixed captions.
 */
#include "features/notes/views/merge_panes.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "document/diff/line_merge.h"
#include "document/document_reader.h"
#include "features/notes/view_models/merge_diff.h"
#include "features/notes/view_models/merge_proposal.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/notes/views/review_document_pane.h"
#include "ui/custom_loading_indicator.h"
#include "ui/remove_later.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace hl {

namespace {

// Builds the heading of a pane. The optional out parameter hands back the text label for a caller
// that changes the caption later, as the left pane does.
QWidget *captionBar(const QString &icon, const QString &caption, QWidget *parent,
                    QLabel **captionLabel = nullptr)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("paneCaption"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        theme::styleSheet(QStringLiteral("#paneCaption { background:%1; }"), {theme::softBackground}));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(new QLabel(icon, bar));
    auto *text = new QLabel(caption, bar);
    text->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(text, 1);
    if (captionLabel)
        *captionLabel = text;
    return bar;
}

QLabel *centredText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("paneMessage"));
    // Messages can contain error text, which must appear literally and not be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

const QString noteChangedText = QStringLiteral(
    "요청이 만들어진 뒤에 노트가 변경되었습니다. 지금의 노트에 이 요청을 합친 결과를 보여 줍니다.");

} // namespace

MergePanes::MergePanes(ProviderContainer &providers, QString previousVersionId, QString forkedId,
                       std::optional<QString> missingPreviousText,
                       std::shared_ptr<richtext::ImageStore> images, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_previousVersionId(std::move(previousVersionId))
    , m_forkedId(std::move(forkedId))
    , m_missingPreviousText(std::move(missingPreviousText))
    , m_images(std::move(images))
{
    setObjectName(QStringLiteral("mergePanes"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("noteChangedNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 8, 12, 8);
    m_notice->setStyleSheet(theme::styleSheet(
        QStringLiteral("#noteChangedNotice { background:%1; color:%2; }"), {theme::followFace, theme::text}));
    // Takes no space in the column until renderDiff() has something to say.
    m_notice->hide();
    column->addWidget(m_notice);
    auto *panes = new QWidget(this);
    column->addWidget(panes, 1);
    auto *row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *left = new QWidget(panes);
    m_left = new QVBoxLayout(left);
    m_left->setContentsMargins(0, 0, 0, 0);
    m_left->addWidget(captionBar(QStringLiteral("📄"), QStringLiteral("이전 노트"), left, &m_leftCaption));
    row->addWidget(left, 1);
    auto *divider = new QFrame(panes);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(theme::styleSheet(QStringLiteral("color:%1;"), {theme::divider}));
    row->addWidget(divider);
    auto *right = new QWidget(panes);
    m_right = new QVBoxLayout(right);
    m_right->setContentsMargins(0, 0, 0, 0);
    m_right->addWidget(captionBar(QStringLiteral("⇆"), QStringLiteral("포크된 노트"), right));
    row->addWidget(right, 1);

    // Either row redraws both panes, because the difference on the right needs the two of them.
    // The explicit render() afterwards fills the panes from whatever the providers hold already.
    m_previous = m_providers.watch(selectedForkProvider(m_previousVersionId), [this] { render(); });
    m_forked = m_providers.watch(selectedForkProvider(m_forkedId), [this] { render(); });
    render();
}

MergePanes::~MergePanes() = default;

void MergePanes::compareWithCurrentNote(QString noteId)
{
    // The id is set before watching and rendering, since both helpers below treat a missing id as
    // a review without a current note.
    m_currentNoteId = std::move(noteId);
    m_current = m_providers.watch(selectedNoteProvider(*m_currentNoteId), [this] { render(); });
    render();
}

bool MergePanes::waitsForCurrentNote() const
{
    if (!m_currentNoteId)
        return false;
    const AsyncValue<NoteModel> current = m_providers.read(selectedNoteProvider(*m_currentNoteId));
    // An error ends the wait as well as a value does; the review then falls back to the snapshot
    // and does not show the spinner forever.
    return !current.hasValue() && !current.hasError();
}

std::optional<NoteModel> MergePanes::changedCurrentNote() const
{
    if (!m_currentNoteId)
        return std::nullopt;
    const AsyncValue<NoteModel> current = m_providers.read(selectedNoteProvider(*m_currentNoteId));
    const AsyncValue<NoteModel> previous = m_providers.read(selectedForkProvider(m_previousVersionId));
    // A note that cannot be read is compared as the request found it.
    if (!current.hasValue() || current.hasError() || !previous.hasValue() || previous.hasError())
        return std::nullopt;
    const auto operations = [](const QJsonArray &content) {
        return document::readDocument(content).document.operations();
    };
    // Both contents are parsed and compared by their lines, not as raw JSON, so a note stored
    // differently but with the same lines counts as unchanged.
    if (document::diff::sameLines(operations(previous.value().content), operations(current.value().content)))
        return std::nullopt;
    return current.value();
}

void MergePanes::render()
{
    renderPrevious();
    renderDiff();
}

void MergePanes::renderPrevious()
{
    removeLater(m_leftBody);
    // Points into the body just removed, so it is cleared at once. It stays null while the pane
    // shows a spinner or a message.
    m_previousPane = nullptr;
    const AsyncValue<NoteModel> previous = m_providers.read(selectedForkProvider(m_previousVersionId));
    QWidget *parent = m_left->parentWidget();
    const std::optional<NoteModel> current = changedCurrentNote();
    m_leftCaption->setText(current ? QStringLiteral("현재 노트") : QStringLiteral("이전 노트"));
    // Testing this first hides no error of the snapshot: changedCurrentNote() returns a note only
    // when the snapshot was read without one.
    if (current) {
        m_previousPane = new ReviewDocumentPane(
            document::readDocument(current->content).document.operations(), m_images, parent);
        m_leftBody = m_previousPane;
    } else if (previous.hasError()) {
        printWarning(QStringLiteral("error is Here: ") + errorText(previous.error()));
        // The two arms of the conditional have different widget types, and the cast gives them a
        // common one.
        m_leftBody = m_missingPreviousText
                         ? static_cast<QWidget *>(centredText(*m_missingPreviousText, parent))
                         : new CustomLoadingIndicator(parent);
    } else if (!previous.hasValue()) {
        m_leftBody = new CustomLoadingIndicator(parent);
    } else {
        const QList<document::DeltaOperation> operations =
            document::readDocument(previous.value().content).document.operations();
        m_previousPane = new ReviewDocumentPane(operations, m_images, parent);
        m_leftBody = m_previousPane;
    }
    m_left->addWidget(m_leftBody, 1);
    // A child created after its parent became visible starts hidden and has to be shown
    // explicitly.
    m_leftBody->show();
}

void MergePanes::renderDiff()
{
    removeLater(m_rightBody);
    m_diffPane = nullptr;
    // Hidden on each render, so a notice from an earlier one does not stay when the note matches
    // the snapshot again.
    m_notice->hide();
    const AsyncValue<NoteModel> previous = m_providers.read(selectedForkProvider(m_previousVersionId));
    const AsyncValue<NoteModel> forked = m_providers.read(selectedForkProvider(m_forkedId));
    QWidget *parent = m_right->parentWidget();
    // Errors are tested before missing values, so that one failed row gives a message even while
    // the other is still loading. If both failed, the proposal's error is the one shown.
    if (forked.hasError()) {
        const QString text = QStringLiteral("Error loading forked note: ") + errorText(forked.error());
        printWarning(text);
        m_rightBody = centredText(text, parent);
    } else if (previous.hasError()) {
        const QString text = QStringLiteral("Error loading previous note: ") + errorText(previous.error());
        printWarning(text);
        m_rightBody = centredText(text, parent);
    } else if (!forked.hasValue() || !previous.hasValue() || waitsForCurrentNote()) {
        // Waiting for the current note too keeps a comparison with the snapshot from appearing
        // first and being replaced a moment later.
        m_rightBody = new CustomLoadingIndicator(parent);
    } else {
        // Ids and sizes only: the notes are the users' private text.
        printLine(QStringLiteral("Merge review: previous %1 (%2 operations), proposal %3 (%4 operations)")
                      .arg(m_previousVersionId)
                      .arg(previous.value().content.size())
                      .arg(m_forkedId)
                      .arg(forked.value().content.size()));
        std::exception_ptr failure;
        // Whatever parsing, merging or building the pane throws becomes a message in this pane and
        // does not escape into the provider's callback. m_rightBody is assigned only once the new
        // pane exists; after a failure it is set below, so there is always a fresh body to add to
        // the layout.
        try {
            const std::optional<NoteModel> current = changedCurrentNote();
            QList<document::DeltaOperation> shown;
            if (current) {
                // What accepting would do to the note as it is now; on a conflict, the proposal as
                // it stands against it.
                const MergedProposal merged = mergeProposal(previous.value(), *current, forked.value());
                // The base is the current note with or without a conflict, which is also what the
                // left pane shows. Only the other side changes: the merged text normally, the
                // proposal's own text on a conflict.
                shown =
                    mergeDiff(current->content, merged.conflict ? forked.value().content : merged.content);
                m_notice->setText(merged.conflict ? mergeConflictText : noteChangedText);
                m_notice->show();
            } else {
                // The note still has the snapshot's lines, or there is no current note to compare,
                // so a plain difference between snapshot and proposal is enough.
                shown = mergeDiff(previous.value().content, forked.value().content);
            }
            m_diffPane = new ReviewDocumentPane(shown, m_images, parent);
            m_rightBody = m_diffPane;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const QString text = QStringLiteral("Error processing content: ") + errorText(failure);
            printWarning(text);
            m_rightBody = centredText(text, parent);
        }
    }
    m_right->addWidget(m_rightBody, 1);
    m_rightBody->show();
}

} // namespace hl

#include "moc_merge_panes.cpp"
