#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace hl {

// The frame of a shell route: its own chrome (e.g. a navigation rail, added by a subclass through
// frameLayout()) beside an area that holds the current page.
class ShellFrame : public QWidget
{
    Q_OBJECT
public:
    explicit ShellFrame(QWidget *parent = nullptr);

    QWidget *page() const { return m_page; }
    // Takes ownership of the page; the previous one is deleted once control returns to the event loop,
    // so a page may ask for navigation from inside its own slots.
    void setPage(QWidget *page);

    // Called after every page change with the location now shown; lets the chrome mark it.
    virtual void showLocation(const QString &location);

protected:
    // The page area is its last item; subclasses insert their chrome before it.
    QHBoxLayout *frameLayout() const { return m_frameLayout; }

private:
    QHBoxLayout *m_frameLayout;
    QVBoxLayout *m_pageLayout;
    QPointer<QWidget> m_page;
};

} // namespace hl
