#pragma once

#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>

class QAbstractButton;

namespace hl {

class CustomLoadingIndicator;

// Shows on a button that the action it started is still under way: while busy the button takes no
// clicks and no focus change, and a spinner stands in the place of its label, keeping its size.
class BusyButton : public QObject
{
    Q_OBJECT
public:
    // Belongs to `button`. The spinner's colour has to stand out against the button's background.
    BusyButton(QAbstractButton *button, const QColor &spinnerColour);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    CustomLoadingIndicator *indicator() const { return m_indicator; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractButton *m_button;
    CustomLoadingIndicator *m_indicator;
    bool m_busy = false;
    QString m_label;
    QSize m_minimumSize;
};

} // namespace hl
