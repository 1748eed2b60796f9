#pragma once

#include "router/views/router_view.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace hl {

class Router;

// The main window: it shows one router view, and a new one whenever the router is replaced.
class RootWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RootWindow(QWidget *parent = nullptr);

    // The previous view (and with it the previous router's pages) is deleted once control returns to
    // the event loop; the new view starts at the new router's location.
    void setRouter(std::shared_ptr<Router> router);
    RouterView *routerView() const { return m_view; }

    // Centres the window on its screen, shows it and gives it the focus.
    void present();
    // Shows the window where it is, restored if minimised, on top and with the focus.
    void bringForward();

private:
    QVBoxLayout *m_layout;
    QPointer<RouterView> m_view;
};

} // namespace hl
