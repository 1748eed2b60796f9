#include "features/collab/views/merge_request_list_screen.h"

#include "base/error/error_text.h"
#include "base/state/provider_container.h"
#include "features/collab/views/merge_request_card.h"
#include "features/collab/views/merge_screen.h"
#include "features/notes/view_models/note_view_model.h"
#include "ui/custom_loading_indicator.h"
#include "ui/provider_scope.h"
#include "ui/richtext/image_store.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hl {

namespace {

QLabel *listCentredText(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

MergeRequestListScreen::MergeRequestListScreen(QString noteId, bool isHistory, QWidget *parent)
    : QDialog(parent)
    , m_providers(providersOf(parent))
    , m_noteId(std::move(noteId))
    , m_isHistory(isHistory)
    , m_images(std::make_shared<richtext::ImageStore>())
{
    setObjectName(QStringLiteral("mergeRequestListScreen"));
    const QString title = m_isHistory ? QStringLiteral("History") : QStringLiteral("머지 요청 목록");
    setWindowTitle(title);
    resize(820, 600);
    m_layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("screenTitle"));
    heading->setStyleSheet(QStringLiteral("font-size:20px; font-weight:700;"));
    m_layout->addWidget(heading);
    m_requests = m_providers.watch(mergeRequestsProvider(m_noteId), [this] { render(); });
    render();
}

MergeRequestListScreen::~MergeRequestListScreen() = default;

void MergeRequestListScreen::render()
{
    delete m_body;
    const AsyncValue<QList<MergeRequestModel>> state = m_providers.read(mergeRequestsProvider(m_noteId));
    if (state.hasError()) {
        m_body = listCentredText(QStringLiteral("Error: ") + errorText(state.error()),
                                 QStringLiteral("listError"), this);
    } else if (!state.hasValue()) {
        m_body = new CustomLoadingIndicator(this);
    } else {
        QList<MergeRequestModel> shown;
        for (const MergeRequestModel &request : state.value()) {
            if (m_isHistory || request.status == QLatin1String("open"))
                shown.append(request);
        }
        if (shown.isEmpty()) {
            m_body = listCentredText(m_isHistory ? QStringLiteral("히스토리가 없습니다.")
                                                 : QStringLiteral("머지 요청이 없습니다."),
                                     QStringLiteral("emptyList"), this);
        } else {
            auto *scroll = new QScrollArea(this);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto *list = new QWidget(scroll);
            auto *cards = new QVBoxLayout(list);
            for (const MergeRequestModel &request : shown) {
                auto *card = new MergeRequestCard(m_providers, request, m_images, list);
                cards->addWidget(card);
                const QString id = request.id;
                const QString status = request.status;
                connect(card, &MergeRequestCard::clicked, this,
                        [this, id, status] { openRequest(id, status); });
            }
            cards->addStretch(1);
            scroll->setWidget(list);
            m_body = scroll;
        }
    }
    m_layout->addWidget(m_body, 1);
    m_body->show();
}

MergeScreen *MergeRequestListScreen::openRequest(const QString &mergeRequestId, const QString &status)
{
    auto *screen = new MergeScreen(mergeRequestId, m_isHistory, status, this);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    connect(screen, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            accept();
    });
    screen->open();
    return screen;
}

} // namespace hl
