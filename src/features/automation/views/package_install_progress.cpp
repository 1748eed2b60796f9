/*
 * Shows the progress of a package installation in a frameless modal box that its caller updates.
 * The constructor builds the labels and the bar and then fills them through setProgress(), the
 * same path later updates take. The getters read the widgets themselves, so there is no second
 * copy of the state to keep in step.
 */
#include "features/automation/views/package_install_progress.h"

#include "ui/theme_style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

// QProgressBar counts in whole numbers; 1000 steps show tenths of a percent.
constexpr int barSteps = 1000;

} // namespace

PackageInstallProgress::PackageInstallProgress(const QString &message, double progress, const QString &status,
                                               QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_message(new QLabel)
    , m_bar(new QProgressBar)
    , m_status(new QLabel)
{
    setObjectName(QStringLiteral("packageInstallProgress"));
    setModal(true);
    // Makes the dialog itself transparent, so that the rounded corners of the inner box are not
    // filled in.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("progressBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(theme::styleSheet(
        QStringLiteral("#progressBox { background: %1; border-radius: 8px; }"
                       "#progressMessage { color: %2; font-size: 16px; }"
                       "#progressStatus { color: %3; font-size: 14px; }"
                       "QProgressBar { background: %4; border: none; border-radius: 2px; max-height: 4px; }"
                       "QProgressBar::chunk { background: %5; border-radius: 2px; }"),
        {theme::runPanel, theme::textOnDark, theme::grey, theme::darkSurface, theme::accent}));
    // The sheet above selects the labels by these names, so both places must change together.
    m_message->setObjectName(QStringLiteral("progressMessage"));
    m_status->setObjectName(QStringLiteral("progressStatus"));
    m_bar->setRange(0, barSteps);
    m_bar->setTextVisible(false);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(m_message);
    column->addWidget(m_bar);
    column->addWidget(m_status);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    setMinimumWidth(320);
    setProgress(message, progress, status);
}

void PackageInstallProgress::setProgress(const QString &message, double progress, const QString &status)
{
    m_message->setText(QStringLiteral("Installing ") + message + QStringLiteral("..."));
    // 0.4567 becomes 456 and 1.3 becomes 1000. QProgressBar ignores values outside its range, so
    // without the clamp the bar would stay at its previous fill.
    m_bar->setValue(int(std::clamp(progress, 0.0, 1.0) * barSteps));
    m_status->setText(status);
}

QString PackageInstallProgress::messageText() const
{
    return m_message->text();
}

int PackageInstallProgress::barValue() const
{
    return m_bar->value();
}

void PackageInstallProgress::keyPressEvent(QKeyEvent *event)
{
    // The run closes it; Escape must not.
    if (event->key() == Qt::Key_Escape) {
        // Ends the key press here; passed on, QDialog would reject and close the box.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace hl

#include "moc_package_install_progress.cpp"
