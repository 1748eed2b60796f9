/*
 * Runs the template browser: a single view model holds the state of three tabs, and its change
 * signals make the matching show method rebuild that tab's rows in full. Clicks come back from a
 * tab as a template id and a part number, are looked up in the view model's current list, and
 * start a coroutine that loads, deletes, likes or previews. The dialog can go away while a
 * coroutine is suspended, so each one that uses the dialog after a co_await tests a QPointer
 * first. A finished load stores m_result before accept(), so loadResult() is filled by the time
 * the dialog reports acceptance.
 */
#include "features/automation/views/template_browser_dialog.h"

#include "features/automation/views/hidden_code_question_box.h"
#include "features/automation/views/template_card_delegate.h"
#include "features/automation/views/template_preview_dialog.h"
#include "features/automation/views/template_tab_view.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

// The viewer's id is needed for each row because ownership is worked out here, per card, and not
// by the delegate that draws it.
QList<TemplateCardRow> rowsOf(const QList<AutomationTemplateModel> &templates,
                              const std::optional<QString> &viewer)
{
    QList<TemplateCardRow> rows;
    rows.reserve(templates.size());
    for (const AutomationTemplateModel &model : templates)
        rows.append(TemplateCardRow::of(model, viewer));
    return rows;
}

// Sets the duration alone and leaves the other options at their defaults; lasting(4) keeps a
// message up for four seconds.
MessageBarOptions lasting(int seconds)
{
    MessageBarOptions options;
    options.duration = std::chrono::seconds(seconds);
    return options;
}

} // namespace

// `providers` is kept by reference and must outlive the dialog. The widgets made in the
// initialiser list have no parent yet; the tab widget and the layout take ownership of them
// further down.
TemplateBrowserDialog::TemplateBrowserDialog(ProviderContainer &providers, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_viewModel(new TemplateBrowserViewModel(providers, this))
    , m_search(new QLineEdit)
    , m_tabs(new QTabWidget)
    , m_public(new TemplateTabView(providers, QStringLiteral("publicTab")))
    , m_mine(new TemplateTabView(providers, QStringLiteral("myTab")))
    , m_popular(new TemplateTabView(providers, QStringLiteral("popularTab")))
{
    setObjectName(QStringLiteral("templateBrowser"));
    setWindowTitle(QStringLiteral("Load Template"));
    // Without a parent there is no window to measure, and the size is left to Qt.
    if (parent && parent->window())
        resize(sizeFor(parent->window()->size()));

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("⬇ Load Template"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    header->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeBrowser"));
    close->setText(QStringLiteral("✕"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);

    m_search->setObjectName(QStringLiteral("templateSearch"));
    m_search->setPlaceholderText(QStringLiteral("🔍 Search templates..."));
    // A search starts on Return, not while typing.
    connect(m_search, &QLineEdit::returnPressed, this, &TemplateBrowserDialog::_performSearch);

    m_tabs->setObjectName(QStringLiteral("templateTabs"));
    // The order of these calls must match the numeric values of TemplateTab, because currentTab()
    // casts the tab index straight to that type.
    m_tabs->addTab(m_public, QStringLiteral("Public Templates"));
    m_tabs->addTab(m_mine, QStringLiteral("My Templates"));
    m_tabs->addTab(m_popular, QStringLiteral("Popular Templates"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_search);
    layout->addWidget(m_tabs, 1);

    const std::pair<TemplateTab, TemplateTabView *> tabs[] = {
        {TemplateTab::Public, m_public}, {TemplateTab::Mine, m_mine}, {TemplateTab::Popular, m_popular}};
    for (const auto &[tab, view] : tabs) {
        // The lambdas copy `tab`, since the loop's own variables are gone when a signal arrives.
        connect(view, &TemplateTabView::retryRequested, this, [this, tab] { m_viewModel->retry(tab); });
        connect(view, &TemplateTabView::cardClicked, this,
                [this, tab](const QString &id, int part) { cardClicked(tab, id, part); });
    }
    // Paging is wired for the public tab alone, which is also the one tab whose content sets
    // showLoadMore.
    connect(m_public, &TemplateTabView::loadMoreRequested, this, [this] { m_viewModel->loadMore(); });
    connect(m_viewModel, &TemplateBrowserViewModel::publicChanged, this, &TemplateBrowserDialog::showPublic);
    connect(m_viewModel, &TemplateBrowserViewModel::myChanged, this, &TemplateBrowserDialog::showMine);
    connect(m_viewModel, &TemplateBrowserViewModel::popularChanged, this,
            &TemplateBrowserDialog::showPopular);
    // Each tab is drawn once from the state as it stands, and open() comes last, after the
    // connections, so that changes it raises reach the tabs.
    showPublic();
    showMine();
    showPopular();
    m_viewModel->open();
}

TemplateBrowserDialog::~TemplateBrowserDialog() = default;

// A 1280 x 720 window gives 1088 x 612. At 1920 x 1080 the width of 1632 is cut to 1200 and the
// height is 918. At 800 x 600 the results 680 x 510 are raised to 800 x 600, so in small windows
// the dialog can be as large as its parent or larger.
QSize TemplateBrowserDialog::sizeFor(const QSize &window)
{
    return {std::clamp(int(window.width() * 0.85), 800, 1200),
            std::clamp(int(window.height() * 0.85), 600, 1000)};
}

TemplateTab TemplateBrowserDialog::currentTab() const
{
    return TemplateTab(m_tabs->currentIndex());
}

TemplateTabView *TemplateBrowserDialog::tabView(TemplateTab tab) const
{
    switch (tab) {
    case TemplateTab::Public:
        return m_public;
    case TemplateTab::Mine:
        return m_mine;
    case TemplateTab::Popular:
        return m_popular;
    }
    // Reached only with a value outside the three enumerators.
    return nullptr;
}

// The spinner is limited to an empty list, so loading a further page leaves the cards already
// listed in view. An error withdraws the load-more control even when more pages exist.
void TemplateBrowserDialog::showPublic()
{
    const TemplateListState &state = m_viewModel->publicState();
    m_public->showContent({.rows = rowsOf(state.templates, m_viewModel->signedInUserId()),
                           .spinner = state.isLoading && state.templates.isEmpty(),
                           .error = state.error,
                           .showLoadMore = state.hasMore && !state.error});
}

// Unlike the public tab, the spinner is requested during every load, whether or not rows are
// already listed. This tab also supplies its own texts for an empty list.
void TemplateBrowserDialog::showMine()
{
    const TemplateListState &state = m_viewModel->myState();
    m_mine->showContent(
        {.rows = rowsOf(state.templates, m_viewModel->signedInUserId()),
         .spinner = state.isLoading,
         .error = state.error,
         .emptyTitle = QStringLiteral("No saved templates"),
         .emptyText = QStringLiteral("Create an automation scenario and save it as a template")});
}

// The three tests are independent of one another, so a state that carries a value along with
// loading or an error passes all of it on.
void TemplateBrowserDialog::showPopular()
{
    const AsyncValue<QList<AutomationTemplateModel>> state = m_viewModel->popularState();
    TemplateTabContent content;
    content.spinner = state.isLoading();
    if (state.hasError())
        content.error = state.errorText();
    if (state.hasValue())
        content.rows = rowsOf(state.value(), m_viewModel->signedInUserId());
    m_popular->showContent(content);
}

// Searches the list behind the given tab and returns a copy, so the coroutine that receives it
// doesn't depend on a list that may be replaced meanwhile. A popular tab without a value counts as
// an empty list and gives nullopt.
std::optional<AutomationTemplateModel> TemplateBrowserDialog::templateOf(TemplateTab tab,
                                                                         const QString &templateId) const
{
    QList<AutomationTemplateModel> listed;
    if (tab == TemplateTab::Public)
        listed = m_viewModel->publicState().templates;
    else if (tab == TemplateTab::Mine)
        listed = m_viewModel->myState().templates;
    else if (m_viewModel->popularState().hasValue())
        listed = m_viewModel->popularState().value();
    const auto found = std::find_if(listed.begin(), listed.end(), [&](const AutomationTemplateModel &model) {
        return model.id == templateId;
    });
    if (found == listed.end())
        return std::nullopt;
    return *found;
}

void TemplateBrowserDialog::cardClicked(TemplateTab tab, const QString &templateId, int part)
{
    const std::optional<AutomationTemplateModel> model = templateOf(tab, templateId);
    // The list may have changed since the card was drawn; a click on a template no longer in it
    // does nothing.
    if (!model)
        return;
    switch (part) {
    case TemplateCardDelegate::LoadButton:
        spawn(this, _loadTemplate(*model), QStringLiteral("Template load failed: "),
              QStringLiteral("템플릿을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        return;
    case TemplateCardDelegate::DeleteButton:
        spawn(this, _deleteTemplate(tab, *model), QStringLiteral("Error deleting template: "),
              QStringLiteral("템플릿을 삭제하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        return;
    case TemplateCardDelegate::LikeCounter:
        spawn(this, _toggleTemplateLike(tab, *model), QStringLiteral("Template like toggle failed: "),
              QStringLiteral("좋아요를 반영하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        return;
    // The rest of the card, which partAt() reports as wholeRow, opens the preview.
    default:
        spawn(this, _showTemplatePreview(*model), QStringLiteral("Template preview failed: "),
              QStringLiteral("템플릿 미리보기를 열지 못했습니다. 다시 시도해 주세요."));
    }
}

void TemplateBrowserDialog::_performSearch()
{
    m_viewModel->performSearch(currentTab(), m_search->text());
}

// The coroutine takes the model by value because its frame must keep the template alive while it
// is suspended; a reference could dangle. The same holds for the other coroutines here.
QCoro::Task<void> TemplateBrowserDialog::_showTemplatePreview(AutomationTemplateModel model)
{
    auto *preview = new TemplatePreviewDialog(
        m_providers, model, m_viewModel->signedInUserId(),
        [self = QPointer<TemplateBrowserDialog>(this), model] {
            // The preview accepts itself before it calls this, so the load starts with the preview
            // already closing. The pointer is tested because the callback may outlast the browser.
            if (self)
                spawn(self, self->_loadTemplate(model), QStringLiteral("Template load failed: "),
                      QStringLiteral("템플릿을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        },
        this);
    // The preview deletes itself on closing, so nothing may use `preview` after the wait.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    co_await awaitDialog(preview);
}

// Each pass asks if there is something to ask, then tries to load. If the first pass asks nothing,
// `unasked` is 1; when the load then wants another question, a second pass either asks and resets
// it to 0, or finds nothing, reaches 2 and stops.
QCoro::Task<void> TemplateBrowserDialog::_loadTemplate(AutomationTemplateModel model)
{
    QPointer<TemplateBrowserDialog> self(this);
    TemplateLoadNotice notice;
    std::optional<TemplateLoadResult> result;
    // A template whose hidden code changed after the question (or came in after a pass that found none
    // to ask about) is asked about again, as it is now. Two passes in a row that find nothing to ask
    // end it with the refusal, rather than loading again for ever.
    for (int unasked = 0;;) {
        const std::optional<HiddenCodeQuestion> question = co_await m_viewModel->questionBeforeLoading(model);
        if (!self)
            co_return;
        // Made anew in every pass, so consent given to an earlier question is never carried over
        // to changed code. When nothing was asked, the default consent is sent.
        HiddenCodeConsent consent;
        if (question) {
            const bool accepted =
                co_await askHiddenCodeQuestion(this, *question, QStringLiteral("Load and run it here"));
            if (!self || !accepted)
                co_return;
            consent = question->consent;
            unasked = 0;
        } else {
            ++unasked;
        }
        result = co_await m_viewModel->loadTemplate(model, consent, &notice);
        if (!self)
            co_return;
        // Ends on success, on a refusal that asking again can't cure, or after two unasked passes
        // in a row.
        if (result || !notice.askAgain || unasked == 2)
            break;
        // Explains to a user who has just agreed why the question comes back; after a pass without
        // a question there is nothing to explain, and the repeat stays silent.
        if (question)
            notify(notice.notice);
    }
    if (!result) {
        notify(notice.notice);
        co_return;
    }
    // Taken before accept(), because the message must appear on the parent's window and the dialog
    // may not be usable afterwards. From accept() on, only locals are used, and the QPointer
    // covers a host that goes away.
    const QPointer<QWidget> host = parentWidget() ? parentWidget()->window() : nullptr;
    m_result = std::move(result);
    accept();
    if (host)
        showNotice(host, notice.notice, lasting(4));
}

// The view model may return no notice, and then nothing is shown. A failure stays for 4 seconds,
// any other notice for 2.
QCoro::Task<void> TemplateBrowserDialog::_toggleTemplateLike(TemplateTab tab, AutomationTemplateModel model)
{
    QPointer<TemplateBrowserDialog> self(this);
    const std::optional<Notice> notice = co_await m_viewModel->toggleLike(tab, std::move(model));
    if (self && notice)
        notify(*notice, notice->severity == Severity::Failure ? 4 : 2);
}

QCoro::Task<void> TemplateBrowserDialog::_deleteTemplate(TemplateTab tab, AutomationTemplateModel model)
{
    QPointer<TemplateBrowserDialog> self(this);
    // A refusal is settled before the question is put. One with an empty text still stops the
    // delete, just without a message.
    if (const std::optional<Notice> refusal = m_viewModel->refusalToDelete(model)) {
        if (!refusal->text.isEmpty())
            notify(*refusal);
        co_return;
    }
    auto *confirm = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Delete Template"),
        QStringLiteral("Are you sure you want to delete \"%1\"?\nThis action cannot be undone.")
            .arg(model.name),
        QMessageBox::NoButton, this);
    confirm->setObjectName(QStringLiteral("confirmTemplateDelete"));
    confirm->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *remove = confirm->addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(theme::danger.name()));
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await awaitDialog(confirm);
    // Any answer other than Accepted ends here without deleting, as does the browser going away
    // while the question was open.
    if (!self || answer != QDialog::Accepted)
        co_return;
    const Notice notice = co_await m_viewModel->deleteTemplate(tab, std::move(model));
    if (self)
        notify(notice);
}

void TemplateBrowserDialog::notify(const Notice &notice, int seconds)
{
    showNotice(this, notice, lasting(seconds));
}

} // namespace hl

#include "moc_template_browser_dialog.cpp"
