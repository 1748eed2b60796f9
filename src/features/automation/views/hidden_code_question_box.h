#pragma once

#include "features/automation/view_models/hidden_code_question.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace hl {

// Asks `question` over `host` with "Cancel" and `acceptText`; true when the user picks `acceptText`.
// The box keeps the light dialog's own colours whatever page it opens over, so a dark panel's text
// colour never makes it unreadable.
QCoro::Task<bool> askHiddenCodeQuestion(QPointer<QWidget> host, HiddenCodeQuestion question, QString acceptText);

} // namespace hl
