#pragma once

class QLineEdit;

namespace hl {

// Selects the field's whole text whenever it gains the focus, until the user edits it: a name the
// program filled in stands until the user types, and then the typing replaces it rather than being
// added to it.
void selectAllOnFocusUntilEdited(QLineEdit *field);

} // namespace hl
