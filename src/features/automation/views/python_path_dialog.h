#pragma once

#include <QDialog>

class QLineEdit;

namespace hl {

// "Set Python Path": one field for the interpreter to use; OK accepts the field's text as it is.
class PythonPathDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PythonPathDialog(const QString &initialPath, QWidget *parent = nullptr);

    QString path() const;

private:
    QLineEdit *m_field;
};

} // namespace hl
