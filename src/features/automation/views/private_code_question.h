#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace hl {

// What the user chose when asked before a template published code that is private or hidden.
enum class PrivateCodeAnswer { Cancel, SavePrivate, Publish };

// Names the scripts whose code would become readable by others and asks whether to publish it, to
// save the template as private instead, or to do neither. Closing the box counts as Cancel.
QCoro::Task<PrivateCodeAnswer> askBeforePublishingPrivateCode(QPointer<QWidget> host, QStringList scripts);

} // namespace hl
