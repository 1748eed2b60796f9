#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace hl {

// The large bold title of an account page.
QLabel *makePageTitle(const QString &text, QWidget *parent);

} // namespace hl
