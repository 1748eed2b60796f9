#pragma once

#include "router/views/shell_frame.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace hl {

class Router;
struct RouteMatch;
struct ShellRoute;

// Shows the router's current page, inside its shell frame when the route belongs to a shell, and
// replaces it on every navigation. Replaced pages and frames are deleted once control returns to the
// event loop, so a page may navigate from inside its own slots.
class RouterView : public QWidget
{
    Q_OBJECT
public:
    explicit RouterView(std::shared_ptr<Router> router, QWidget *parent = nullptr);

    Router *router() const { return m_router.get(); }
    QWidget *currentPage() const { return m_page; }
    ShellFrame *currentFrame() const { return m_frame; }

private:
    void showCurrentLocation();
    QWidget *buildPage(const RouteMatch &match) const;
    void replaceContent(QWidget *content);

    std::shared_ptr<Router> m_router;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_page;
    QPointer<ShellFrame> m_frame;
    const ShellRoute *m_frameShell = nullptr;
};

} // namespace hl
