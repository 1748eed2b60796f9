#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoroTask>

class QWebEnginePage;

namespace hl {

// Runs `script` in `page` and gives its value. Throws AppException when the page goes away before it
// answers (its answer may then never come).
QCoro::Task<QVariant> runPageScript(QPointer<QWebEnginePage> page, QString script);

} // namespace hl
