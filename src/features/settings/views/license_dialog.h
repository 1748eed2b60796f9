#pragma once

#include <QDialog>

namespace hl {

// "라이선스": the application's name and version and the libraries it is built on, with their
// licences.
class LicenseDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LicenseDialog(QWidget *parent = nullptr);
};

} // namespace hl
