#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace hl {

// Pages shown above a route's page without changing the router's location, as the sign-up steps
// are: each covers the pages below it and fades in; popping one shows the page below again. The
// pushed pages belong to the route's page, so a navigation that replaces that page takes them along.
class PageStack : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds fadeIn{300};

    // Shows `page` above the stack that `from` belongs to (the route's page, or a page pushed on it);
    // the stack takes ownership of it.
    static void push(QWidget *from, QWidget *page);
    // Takes a pushed page off its stack and deletes it once control returns to the event loop. False
    // (and nothing done) when `page` was not pushed.
    static bool pop(QWidget *page);
    // Takes every page off the stack that `from` belongs to and gives the route's page, shown again.
    static QWidget *popAll(QWidget *from);
    static bool isPushed(const QWidget *page);

    // The pages pushed on `base`, bottom first.
    static QList<QWidget *> pagesOn(const QWidget *base);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PageStack(QWidget *base);

    static PageStack *of(QWidget *base);
    static QWidget *baseOf(QWidget *from);

    QWidget *m_base;
    QList<QPointer<QWidget>> m_pages;
};

} // namespace hl
