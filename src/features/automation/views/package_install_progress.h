#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace hl {

// The modal progress box of a scenario run: "Installing <message>...", a bar filled to the fraction
// and a grey status line. A press outside it does not close it.
class PackageInstallProgress : public QDialog
{
    Q_OBJECT
public:
    PackageInstallProgress(const QString &message, double progress, const QString &status,
                           QWidget *parent = nullptr);

    void setProgress(const QString &message, double progress, const QString &status);
    QString messageText() const;
    // The bar's fill, 0 to 1000 for 0 to 1.
    int barValue() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_message;
    QProgressBar *m_bar;
    QLabel *m_status;
};

} // namespace hl
