#pragma once

#include <QIcon>
#include <QString>

namespace hl {

// An icon drawn from a character (an emoji or a symbol), for the small actions inside text fields.
QIcon textIcon(const QString &character);

} // namespace hl
