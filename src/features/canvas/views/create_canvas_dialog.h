#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;

namespace hl {

// Asks for the title of a new drawing. "Create" hands the title as typed (blank included) to
// onCreate and closes; "Cancel" closes without it.
class CreateCanvasDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CreateCanvasDialog(std::function<void(const QString &)> onCreate, QWidget *parent = nullptr);

private:
    void create();

    std::function<void(const QString &)> m_onCreate;
    QString m_title;
    QLineEdit *m_field;
};

} // namespace hl
