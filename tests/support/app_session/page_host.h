#pragma once

#include <QString>
#include <QWidget>

namespace hl::test {

// A top-level window of the main window's smallest size holding one page, shown on the screen (the
// offscreen one in tests) so that the page's visibility checks pass.
class PageHost : public QWidget
{
    Q_OBJECT
public:
    explicit PageHost(QWidget *page);

    // The text of the message bar shown on this window, or empty when none is.
    QString messageBarText() const;
};

// The text of the message bar shown on `window`, or empty when none is.
QString messageBarText(const QWidget *window);

} // namespace hl::test
