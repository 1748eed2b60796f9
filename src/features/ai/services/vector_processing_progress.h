#pragma once

#include <QString>

namespace hl {

// One progress notice of storing a text as chunks, as the space dialogs show it.
struct VectorProcessingProgress
{
    QString message;
};

} // namespace hl
