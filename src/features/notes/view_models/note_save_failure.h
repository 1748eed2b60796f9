#pragma once

#include <QString>

#include <exception>

namespace hl {

// What the message bar says when a save of the open note failed, in the product's words: why, when
// that helps the user, and that the typing is still in the editor. The backend's own text is for the
// log only.
QString noteSaveFailureText(const std::exception_ptr &error);

// What the message bar says, after `lead`, when a change asked of the open note failed (its
// public/private switch, a merge request): why, in the product's words; the backend's own text is
// for the log only.
QString noteChangeFailureText(const QString &lead, const std::exception_ptr &error);

} // namespace hl
