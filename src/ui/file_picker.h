#pragma once

#include <QCoroTask>
#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

namespace hl {

// Asks for files or a folder with the toolkit's own picker, opened in the user's home and awaited like
// any dialog (no nested event loop). Resumes with the chosen paths, or none when the user cancelled or
// the picker went away with its parent. The caller checks whatever it touches afterwards.
QCoro::Task<QStringList> pickPaths(QWidget *parent, QString title, QString filter, QFileDialog::FileMode mode);

} // namespace hl
