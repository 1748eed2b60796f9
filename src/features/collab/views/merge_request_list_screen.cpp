/*
 * A dialog that lists the merge requests of one note, either the open ones or, as a history, those
 * of every status. It watches mergeRequestsProvider for the note, and render() turns the state
 * into one of four stacked pages: loading, error, empty or the list. A click on a card opens a
 * MergeScreen on top, and accepting that one accepts this dialog as well.
 */
#include "features/collab/views/merge_request_list_screen.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/collab/views/merge_request_delegate.h"
#include "features/collab/views/merge_request_list_model.h"
#include "features/collab/views/merge_screen.h"
#include "features/notes/view_models/note_view_model.h"
#include "ui/custom_loading_indicator.h"
#include "ui/richtext/image_store.h"
#include "ui/row_view.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

QLabel *listCentredText(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The pages take m_body as their parent and the delegate takes m_images, so those two must be
// initialised earlier. C++ follows the order of the declarations in the class, not the order of
// this list, so moving the members in the header can break it.
MergeRequestListScreen::MergeRequestListScreen(ProviderContainer &providers, QString noteId, bool isHistory,
                                               QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_noteId(std::move(noteId))
    , m_isHistory(isHistory)
    , m_images(std::make_shared<richtext::ImageStore>())
    , m_body(new QStackedWidget(this))
    , m_loading(new CustomLoadingIndicator(m_body))
    , m_error(listCentredText(QStringLiteral("listError"), m_body))
    , m_empty(listCentredText(QStringLiteral("emptyList"), m_body))
    , m_model(new MergeRequestListModel(m_providers, this))
    , m_delegate(new MergeRequestDelegate(m_images, this))
    , m_list(new RowView(m_body))
{
    setObjectName(QStringLiteral("mergeRequestListScreen"));
    const QString title = m_isHistory ? QStringLiteral("History") : QStringLiteral("머지 요청 목록");
    setWindowTitle(title);
    resize(820, 600);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("screenTitle"));
    heading->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700;"));
    layout->addWidget(heading);
    layout->addWidget(m_body, 1);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    m_list->setObjectName(QStringLiteral("mergeRequestList"));
    m_list->setItemDelegate(m_delegate);
    m_list->setModel(m_model);
    m_list->setSpacing(3);
    connect(m_list, &RowView::partClicked, this, [this](const QModelIndex &index) {
        openRequest(index.data(MergeRequestListModel::IdRole).toString(),
                    index.data(MergeRequestListModel::StatusRole).toString());
    });
    // A requester's picture that arrived shows on the cards in view.
    connect(m_images.get(), &richtext::ImageStore::pictureChanged, m_list->viewport(),
            qOverload<>(&QWidget::update));
    // Comes after the pages, the model and the view are set up, since render() uses them all. The
    // call that follows picks the first page.
    m_requests = m_providers.watch(mergeRequestsProvider(m_noteId), [this] { render(); });
    render();
}

MergeRequestListScreen::~MergeRequestListScreen() = default;

void MergeRequestListScreen::render()
{
    const AsyncValue<QList<MergeRequestModel>> state = m_providers.read(mergeRequestsProvider(m_noteId));
    // The error is tested before the value, so a failed state shows the message even if it has a
    // value too. On this path and while loading, the model keeps its earlier rows behind the other
    // page.
    if (state.hasError()) {
        m_error->setText(QStringLiteral("Error: ") + errorText(state.error()));
        m_body->setCurrentWidget(m_error);
        return;
    }
    if (!state.hasValue()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    QList<MergeRequestModel> shown;
    for (const MergeRequestModel &request : state.value()) {
        // With one open, one merged and one closed request, the normal list shows 1 and the
        // history shows all 3.
        if (m_isHistory || request.status == QLatin1String("open"))
            shown.append(request);
    }
    // Set before the test for emptiness, so that an empty result also clears the rows of the
    // previous one.
    m_model->setRows(shown);
    if (shown.isEmpty()) {
        m_empty->setText(m_isHistory ? QStringLiteral("히스토리가 없습니다.")
                                     : QStringLiteral("머지 요청이 없습니다."));
        m_body->setCurrentWidget(m_empty);
        return;
    }
    m_body->setCurrentWidget(m_list);
}

// The screen deletes itself when it closes, so the returned pointer must not be used after that.
// The id and status are the ones the row had when it was clicked.
MergeScreen *MergeRequestListScreen::openRequest(const QString &mergeRequestId, const QString &status)
{
    auto *screen = new MergeScreen(m_providers, mergeRequestId, m_isHistory, status, this);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the outcome arrives through this signal. A result other than
    // Accepted leaves the list open.
    connect(screen, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            accept();
    });
    screen->open();
    return screen;
}

} // namespace hl

#include "moc_merge_request_list_screen.cpp"
