#pragma once

class QAbstractButton;

namespace hl {

// Lets Enter and Return press the button while it has the keyboard focus, as Space does. Qt's
// buttons take only Space (push buttons outside dialogs ignore Enter), so a focused link or "Next"
// would not follow the key the user expects.
void enterActivates(QAbstractButton *button);

} // namespace hl
