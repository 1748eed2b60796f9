/*
 * Keeps full-size child pages stacked on a base widget. The stack object is a child of that base
 * and is found again by its object name, while pushed pages carry a dynamic property that leads
 * their descendants back to the base. push creates the stack on demand and fades the page in, pop
 * hides the page and deletes it later, and an event filter keeps the pages as large as the base.
 */
#include "features/accounts/views/page_stack.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace hl {

namespace {

const char *const pushedProperty = "hlPushedPage";

} // namespace

PageStack::PageStack(QWidget *base) : QObject(base), m_base(base)
{
    setObjectName(QStringLiteral("pageStack"));
    base->installEventFilter(this);
}

PageStack *PageStack::of(QWidget *base)
{
    if (auto *stack = base->findChild<PageStack *>(QStringLiteral("pageStack"), Qt::FindDirectChildrenOnly))
        return stack;
    return new PageStack(base);
}

// Gives the parent of the nearest pushed page, starting with `from` itself. If there is none,
// `from` counts as the base, so a call from the bottom page must pass that page and not one of its
// children.
QWidget *PageStack::baseOf(QWidget *from)
{
    for (QWidget *widget = from; widget; widget = widget->parentWidget()) {
        if (isPushed(widget))
            return widget->parentWidget();
    }
    return from;
}

bool PageStack::isPushed(const QWidget *page)
{
    return page && page->property(pushedProperty).toBool();
}

void PageStack::push(QWidget *from, QWidget *page)
{
    QWidget *base = baseOf(from);
    PageStack *stack = of(base);
    // Comes before the geometry, which is relative to the parent. Changing the parent also hides a
    // widget, hence the show further down.
    page->setParent(base);
    page->setProperty(pushedProperty, true);
    page->setAutoFillBackground(true);
    page->setGeometry(base->rect());
    stack->m_pages.append(page);

    auto *opacity = new QGraphicsOpacityEffect(page);
    opacity->setOpacity(0);
    page->setGraphicsEffect(opacity);
    auto *fade = new QPropertyAnimation(opacity, "opacity", page);
    fade->setDuration(int(fadeIn.count()));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Without the effect the page paints directly again, as every other page does.
    connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    page->show();
    page->raise();
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    page->setFocus();
}

bool PageStack::pop(QWidget *page)
{
    if (!isPushed(page))
        return false;
    if (PageStack *stack = of(page->parentWidget()))
        stack->m_pages.removeAll(page);
    page->hide();
    // Deferred, because the call can come from a signal of the page's own header, which must
    // outlive its handler.
    page->deleteLater();
    return true;
}

QWidget *PageStack::popAll(QWidget *from)
{
    QWidget *base = baseOf(from);
    // pagesOn gives a separate list, so pop can shrink m_pages while this loop runs.
    for (QWidget *page : pagesOn(base))
        pop(page);
    return base;
}

QList<QWidget *> PageStack::pagesOn(const QWidget *base)
{
    QList<QWidget *> pages;
    if (const auto *stack =
            base->findChild<PageStack *>(QStringLiteral("pageStack"), Qt::FindDirectChildrenOnly)) {
        for (const QPointer<QWidget> &page : stack->m_pages) {
            if (page)
                pages.append(page);
        }
    }
    return pages;
}

bool PageStack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_base && event->type() == QEvent::Resize) {
        for (const QPointer<QWidget> &page : m_pages) {
            if (page)
                page->setGeometry(m_base->rect());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace hl

#include "moc_page_stack.cpp"
