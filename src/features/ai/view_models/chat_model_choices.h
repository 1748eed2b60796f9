#pragma once

#include <QStringList>

namespace hl {

// The chat models a picker offers, by display name, in the order it lists them.
QStringList chatModelChoices();

} // namespace hl
