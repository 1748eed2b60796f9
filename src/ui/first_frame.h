#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace hl {

// Tells once when a window has painted its first frame, so that work which can wait starts behind
// the window instead of before it. A window that never paints (hidden, or on a platform without
// frames) counts as shown after a short while, so nothing waits on it forever.
//
// With HL_REPORT_FIRST_FRAME set in the environment it also writes one line to the error output at
// that moment, "first-frame rss-kb=<resident memory in KiB>", for the start-up benchmark.
// The process's resident memory in KiB, as the report gives it (-1 when unknown).
qint64 residentMemoryKiB();

class FirstFrame : public QObject
{
    Q_OBJECT
public:
    explicit FirstFrame(QWidget *window);

    bool isShown() const { return m_shown; }

Q_SIGNALS:
    void shown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markShown(bool painted);

    QWidget *m_window;
    QTimer m_fallback;
    bool m_shown = false;
};

} // namespace hl
