#pragma once

#include "base/state/subscription.h"
#include "features/pdfviewer/models/pdf_processing_state.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace hl {

class ActivitySpinner;
class PdfProgressBar;
class PdfStatusIcon;
class ProviderContainer;

// The dialog over a PDF upload: its stage, percentage and current step, read from the upload's
// PdfViewModel. When the upload has completed (or failed), the dialog calls onComplete (or onError)
// once the frame that shows it is drawn. "다시 시도" runs the upload again; "완료" / "닫기" closes.
// Escape and the window's close button do not close it; close() from the code that opened it does.
class PdfProcessingProgressDialog : public QDialog
{
    Q_OBJECT
public:
    PdfProcessingProgressDialog(ProviderContainer &providers, QString uploadId, QString fileName,
                                std::function<void()> onComplete, std::function<void()> onError,
                                QWidget *parent = nullptr);
    ~PdfProcessingProgressDialog() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void render();
    void reportOutcome(PdfProcessingStatus status);
    void retry();

    ProviderContainer &m_providers;
    QString m_uploadId;
    std::function<void()> m_onComplete;
    std::function<void()> m_onError;
    std::optional<PdfProcessingStatus> m_reported;

    QLabel *m_statusText;
    QLabel *m_percent;
    PdfProgressBar *m_bar;
    PdfStatusIcon *m_statusIcon;
    QLabel *m_stageText;
    QLabel *m_message;
    ActivitySpinner *m_spinner;
    QFrame *m_errorPanel;
    QLabel *m_errorText;
    QWidget *m_buttons;
    QPushButton *m_retry;
    QPushButton *m_close;
    Subscription m_watch;
};

} // namespace hl
