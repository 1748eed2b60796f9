/*
 * Shows two versions of a note side by side: the earlier content on the left, and on the right the
 * difference between it and the forked content. Both halves read selectedForkProvider, watched
 * once for each of the two ids, and a change of either runs render(), which replaces both bodies
 * from the current states. The caption bars stay in place, and only the widget under each is
 * swapped. The left half needs just the previous version, while the right half waits for both.
 */
#include "features/collab/views/merge_panes.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "document/document_reader.h"
#include "features/collab/view_models/merge_diff.h"
#include "features/collab/views/review_document_pane.h"
#include "features/notes/view_models/note_view_model.h"
#include "ui/custom_loading_indicator.h"
#include "ui/remove_later.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace hl {

namespace {

QWidget *captionBar(const QString &icon, const QString &caption, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("paneCaption"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background on the bar itself, so the labels inside don't take the
    // rule over.
    bar->setStyleSheet(
        theme::styleSheet(QStringLiteral("#paneCaption { background:%1; }"), {theme::softBackground}));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(new QLabel(icon, bar));
    auto *text = new QLabel(caption, bar);
    text->setStyleSheet(QStringLiteral("font-weight:600;"));
    layout->addWidget(text, 1);
    return bar;
}

QLabel *centredText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("paneMessage"));
    // Error texts and the caller's message can contain angle brackets. Plain text shows them as
    // they are, where QLabel would otherwise guess whether to read them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString jsonText(const QJsonArray &content)
{
    return QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
}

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
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *left = new QWidget(this);
    m_left = new QVBoxLayout(left);
    m_left->setContentsMargins(0, 0, 0, 0);
    m_left->addWidget(captionBar(QStringLiteral("📄"), QStringLiteral("이전 노트"), left));
    row->addWidget(left, 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(theme::styleSheet(QStringLiteral("color:%1;"), {theme::divider}));
    row->addWidget(divider);
    auto *right = new QWidget(this);
    m_right = new QVBoxLayout(right);
    m_right->setContentsMargins(0, 0, 0, 0);
    m_right->addWidget(captionBar(QStringLiteral("⇆"), QStringLiteral("포크된 노트"), right));
    row->addWidget(right, 1);

    // Both columns have to exist before this point, because render() adds the bodies to m_left and
    // m_right. The direct call to render() draws the present state without waiting for a first
    // change.
    m_previous = m_providers.watch(selectedForkProvider(m_previousVersionId), [this] { render(); });
    m_forked = m_providers.watch(selectedForkProvider(m_forkedId), [this] { render(); });
    render();
}

MergePanes::~MergePanes() = default;

// The previous version feeds both halves, so a change of it must redraw the diff as well as the
// left pane.
void MergePanes::render()
{
    renderPrevious();
    renderDiff();
}

void MergePanes::renderPrevious()
{
    removeLater(m_leftBody);
    // The pane belonged to the body just given up, so the pointer is cleared and stays null unless
    // a document is shown below.
    m_previousPane = nullptr;
    const AsyncValue<NoteModel> previous = m_providers.read(selectedForkProvider(m_previousVersionId));
    QWidget *parent = m_left->parentWidget();
    if (previous.hasError()) {
        printLine(QStringLiteral("error is Here: ") + errorText(previous.error()));
        // With a text from the caller a failed load shows that text. Without one the loading
        // indicator stands here and the error goes only to the console.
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
    m_leftBody->show();
}

// The cases are tried in a fixed order: the fork's error, the previous version's error, loading
// while either value is absent, then the diff. If both loads fail, only the fork's error is shown.
void MergePanes::renderDiff()
{
    removeLater(m_rightBody);
    m_diffPane = nullptr;
    const AsyncValue<NoteModel> previous = m_providers.read(selectedForkProvider(m_previousVersionId));
    const AsyncValue<NoteModel> forked = m_providers.read(selectedForkProvider(m_forkedId));
    QWidget *parent = m_right->parentWidget();
    if (forked.hasError()) {
        const QString text = QStringLiteral("Error loading forked note: ") + errorText(forked.error());
        printLine(text);
        m_rightBody = centredText(text, parent);
    } else if (previous.hasError()) {
        const QString text = QStringLiteral("Error loading previous note: ") + errorText(previous.error());
        printLine(text);
        m_rightBody = centredText(text, parent);
    } else if (!forked.hasValue() || !previous.hasValue()) {
        m_rightBody = new CustomLoadingIndicator(parent);
    } else {
        printLine(jsonText(forked.value().content));
        // Reading or comparing the contents may throw. m_diffPane is assigned only after the pane
        // is fully built, so after a failure it is still null and m_rightBody gets the message
        // instead. The exception is kept so that the label is built after the handler has ended.
        std::exception_ptr failure;
        try {
            m_diffPane = new ReviewDocumentPane(mergeDiff(previous.value().content, forked.value().content),
                                                m_images, parent);
            m_rightBody = m_diffPane;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const QString text = QStringLiteral("Error processing content: ") + errorText(failure);
            printLine(text);
            m_rightBody = centredText(text, parent);
        }
    }
    m_right->addWidget(m_rightBody, 1);
    // On a later render the parent is already on screen, and show() makes the new child visible at
    // once.
    m_rightBody->show();
}

} // namespace hl
