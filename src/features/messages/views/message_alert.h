#pragma once

#include <QString>

#include <QCoroTask>

class QWidget;

namespace hl {

// An alert over `parent` with one "확인" button; resumes once it is closed.
QCoro::Task<void> showMessageAlert(QWidget *parent, QString title, QString text);

} // namespace hl
