/*
 * One place for the pickers' start folder, asked of QDir on each call.
 */
#include "ui/file_picker_folder.h"

#include <QDir>

namespace hl {

QString filePickerStartFolder()
{
    return QDir::homePath();
}

} // namespace hl
