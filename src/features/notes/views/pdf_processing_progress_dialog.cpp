/*
 * Follows the processing of one upload and tells the caller how it ended. The constructor builds
 * every widget once and then watches the upload's provider; each change runs render, which reads
 * the whole state, sets all the widgets from it and finally passes the status to reportOutcome. A
 * retry goes to the view model and comes back by the same route. m_reported remembers the last
 * outcome announced, so repeated renders do not announce it again, while a new run clears it.
 */
#include "features/notes/views/pdf_processing_progress_dialog.h"

#include "base/state/provider_container.h"
#include "features/notes/view_models/pdf_view_model.h"
#include "features/pdfviewer/views/pdf_mark.h"
#include "features/pdfviewer/views/pdf_progress_bar.h"
#include "features/pdfviewer/views/pdf_status_icon.h"
#include "ui/activity_spinner.h"
#include "ui/glyph.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace hl {

using Status = PdfProcessingStatus;

namespace {

constexpr int dialogWidth = 420;

// Cuts the text to 320 pixels (420 less 100), which leaves room for the side margins of 24 each,
// the 32-pixel mark and the spacing. The cut is made once, which is enough because the dialog's
// width is fixed; the tooltip keeps the whole text.
QLabel *elidedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, dialogWidth - 100));
    label->setToolTip(text);
    label->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::excerptText}));
    return label;
}

} // namespace

PdfProcessingProgressDialog::PdfProcessingProgressDialog(ProviderContainer &providers, QString uploadId,
                                                         QString fileName, std::function<void()> onComplete,
                                                         std::function<void()> onError, QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_uploadId(std::move(uploadId))
    , m_onComplete(std::move(onComplete))
    , m_onError(std::move(onError))
{
    setModal(true);
    setWindowTitle(QStringLiteral("PDF 처리 중"));
    // With the width fixed, long messages wrap and only the height changes, which render adjusts.
    setFixedWidth(dialogWidth);
    setStyleSheet(theme::styleSheet(QStringLiteral("QDialog { background: %1; }"), {theme::pageBackground}));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new PdfMark(32, this));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("PDF 처리 중"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    titles->addWidget(title);
    titles->addWidget(elidedLabel(fileName, this));
    titleRow->addLayout(titles, 1);
    layout->addLayout(titleRow);

    auto *progressRow = new QHBoxLayout;
    m_statusText = new QLabel(this);
    m_percent = new QLabel(this);
    QFont percentFont = m_percent->font();
    percentFont.setBold(true);
    m_percent->setFont(percentFont);
    progressRow->addWidget(m_statusText, 1);
    progressRow->addWidget(m_percent);
    layout->addLayout(progressRow);
    m_bar = new PdfProgressBar(this);
    layout->addWidget(m_bar);

    auto *statusBox = new QFrame(this);
    statusBox->setObjectName(QStringLiteral("statusBox"));
    // A panel of its own on the dialog's white.
    statusBox->setStyleSheet(
        QStringLiteral("#statusBox { background: %1; border-radius: 8px; }").arg(theme::lightGrey.name()));
    auto *statusRow = new QHBoxLayout(statusBox);
    statusRow->setContentsMargins(12, 10, 12, 10);
    m_statusIcon = new PdfStatusIcon(statusBox);
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignTop);
    auto *statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(2);
    m_stageText = new QLabel(statusBox);
    QFont stageFont = m_stageText->font();
    stageFont.setBold(true);
    m_stageText->setFont(stageFont);
    m_message = new QLabel(statusBox);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));
    statusTexts->addWidget(m_stageText);
    statusTexts->addWidget(m_message);
    statusRow->addLayout(statusTexts, 1);
    m_spinner = new ActivitySpinner(statusBox);
    statusRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    layout->addWidget(statusBox);

    m_errorPanel = new QFrame(this);
    m_errorPanel->setObjectName(QStringLiteral("errorPanel"));
    m_errorPanel->setStyleSheet(theme::styleSheet(
        QStringLiteral("#errorPanel { background: %1; border: 1px solid %2; border-radius: 8px; }"),
        {theme::errorPanel, theme::errorPanelBorder}));
    auto *errorRow = new QHBoxLayout(m_errorPanel);
    errorRow->setContentsMargins(12, 10, 12, 10);
    auto *errorMark = new QLabel(m_errorPanel);
    errorMark->setPixmap(glyphIcon(Glyph::Error, theme::errorPanelMark).pixmap(20, 20));
    errorRow->addWidget(errorMark, 0, Qt::AlignTop);
    // The product's own words first; the failure's text, which may come from a service in English,
    // follows as the detail.
    auto *errorTexts = new QVBoxLayout;
    errorTexts->setSpacing(4);
    auto *errorHeadline = new QLabel(QStringLiteral("PDF 처리 중 오류가 발생했습니다"), m_errorPanel);
    errorHeadline->setWordWrap(true);
    QFont headlineFont = errorHeadline->font();
    headlineFont.setBold(true);
    errorHeadline->setFont(headlineFont);
    errorHeadline->setStyleSheet(QStringLiteral("color: %1;").arg(theme::messageRed.name()));
    errorTexts->addWidget(errorHeadline);
    m_errorText = new QLabel(m_errorPanel);
    m_errorText->setWordWrap(true);
    // Lets the user select the failure's text with the mouse, to copy it for instance.
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorText->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::errorPanelText}));
    errorTexts->addWidget(m_errorText);
    errorRow->addLayout(errorTexts, 1);
    layout->addWidget(m_errorPanel);

    // Both buttons sit in one widget so that render can hide the whole row while the upload is
    // being processed.
    m_buttons = new QWidget(this);
    auto *buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch(1);
    m_retry = new QPushButton(QStringLiteral("다시 시도"), m_buttons);
    m_retry->setFlat(true);
    m_retry->setStyleSheet(theme::styleSheet(
        QStringLiteral("QPushButton { color: %1; padding: 6px 12px; border: none; }"), {theme::working}));
    m_close = new QPushButton(m_buttons);
    buttonRow->addWidget(m_retry);
    buttonRow->addWidget(m_close);
    layout->addWidget(m_buttons);
    connect(m_retry, &QPushButton::clicked, this, &PdfProcessingProgressDialog::retry);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // Must follow the building of the widgets, since render touches nearly all of them. The direct
    // call to render shows the present state without waiting for a change.
    m_watch = m_providers.watch(pdfViewModelProvider(m_uploadId), [this] { render(); });
    render();
}

PdfProcessingProgressDialog::~PdfProcessingProgressDialog() = default;

// Sets every changing widget on each call, whatever the previous status was, so a retry that
// leaves the error state also takes away the error's colours, texts and buttons.
void PdfProcessingProgressDialog::render()
{
    const PdfProcessingState state = m_providers.read(pdfViewModelProvider(m_uploadId));
    const Status status = state.status;
    m_statusText->setText(PdfStatusIcon::statusText(status));
    // Rounding down keeps 99.9 from showing as 100%. The tiny addition makes up for binary
    // fractions: 0.29 * 100 gives 28.999999999999996, which would otherwise show as 28%.
    m_percent->setText(QString::number(int(std::floor(state.progress * 100.0 + 1e-9))) + u'%');
    m_bar->setProgress(state.progress);
    if (status == Status::error)
        m_bar->setShades(theme::alertTint, theme::alert);
    else if (status == Status::completed)
        m_bar->setShades(theme::successTint, theme::success);
    else
        m_bar->setShades(theme::workingTint, theme::working);

    m_statusIcon->setStatus(status);
    m_stageText->setText(PdfStatusIcon::statusText(status));
    m_stageText->setStyleSheet(QStringLiteral("color: %1;").arg(PdfStatusIcon::statusColour(status).name()));
    // A step worded like its stage ("처리 완료!" when completed) is said once.
    const QString message = state.message.value_or(QString());
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty() && message != PdfStatusIcon::statusText(status));

    // These two statuses end a run: the spinner goes and the buttons appear. In all others the
    // dialog offers no button to leave by.
    const bool finished = status == Status::completed || status == Status::error;
    m_spinner->setVisible(!finished);
    // Needs both the error status and a message. A failure without one shows no panel, but the
    // bar, the icon and the stage text still mark it.
    m_errorPanel->setVisible(status == Status::error && state.errorMessage);
    m_errorText->setText(state.errorMessage.value_or(QString()));
    m_buttons->setVisible(finished);
    // The retry button belongs to a failure only; a completed upload offers just the closing
    // button.
    m_retry->setVisible(status == Status::error);
    // The closing button does the same in both cases, and only its words and colour differ. The
    // other branch also runs during processing, when the row is hidden.
    if (status == Status::completed) {
        m_close->setText(QStringLiteral("완료"));
        m_close->setStyleSheet(
            theme::styleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: "
                                             "none; border-radius: 6px; padding: 6px 16px; }"),
                              {theme::success, theme::textOnDark}));
    } else {
        m_close->setText(QStringLiteral("닫기"));
        m_close->setStyleSheet(
            theme::styleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: "
                                             "none; border-radius: 6px; padding: 6px 16px; }"),
                              {theme::neutralButton, theme::textOnDark}));
    }
    // Showing or hiding the message, the error panel and the buttons changes the height needed, so
    // the dialog is fitted again after all of them are set.
    adjustSize();
    reportOutcome(status);
}

// Called once per outcome, after the frame that shows it: the caller may close the dialog there.
void PdfProcessingProgressDialog::reportOutcome(PdfProcessingStatus status)
{
    // Being back in progress forgets the last outcome, so a retry that fails again is reported
    // again: error, processing, error calls onError twice.
    if (status != Status::completed && status != Status::error) {
        m_reported.reset();
        return;
    }
    // The state may change while the status stays the same, and each change renders; only the
    // first render with this outcome goes on.
    if (m_reported == status)
        return;
    // Noted before the callback is looked at, so an outcome counts as reported even when the
    // caller gave no function for it.
    m_reported = status;
    const std::function<void()> callback = status == Status::completed ? m_onComplete : m_onError;
    if (!callback)
        return;
    // A zero timer runs the callback from the event loop, after render has returned, so the
    // callback does not pull the dialog away from under it. With the dialog as context object, the
    // call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, callback);
}

// Touches no widget itself: the view model changes its state, and the watch then renders the new
// status. If the view model refuses a retry, the click does nothing.
void PdfProcessingProgressDialog::retry()
{
    PdfViewModel *viewModel = m_providers.notifier(pdfViewModelProvider(m_uploadId));
    if (!viewModel->canRetry())
        return;
    spawn(this, viewModel->retry(), QStringLiteral("PDF retry failed: "));
}

void PdfProcessingProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject the dialog on Escape. Accepting the event here also keeps it from
    // passing on to the parent widget. This holds after the upload has ended too, when the buttons
    // are the way out.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// An event is spontaneous when it comes from the window system, as from the title bar; close()
// called by the program is not, and goes on to QDialog.
void PdfProcessingProgressDialog::closeEvent(QCloseEvent *event)
{
    // The window's own close button is refused; the page that opened the dialog closes it.
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace hl

#include "moc_pdf_processing_progress_dialog.cpp"
