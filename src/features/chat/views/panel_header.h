#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace hl {

// The top row of a chat side panel: its title at the left and a close button at the right. The close
// button's object name is "panelCloseButton".
QWidget *panelHeader(const QString &title, std::function<void()> onClose, QWidget *parent);

} // namespace hl
