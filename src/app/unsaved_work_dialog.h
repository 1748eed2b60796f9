#pragma once

#include <QCoroTask>
#include <QDialog>

namespace hl {

// Asked when the main window is closed and an editor could not store what it holds: stay and keep
// the typing ("계속 편집"), or quit anyway ("그래도 종료"). Closing the dialog any other way stays.
class UnsavedWorkDialog : public QDialog
{
    Q_OBJECT
public:
    static const QString questionText;

    explicit UnsavedWorkDialog(QWidget *parent = nullptr);

    // Opens the dialog and resumes with true for "그래도 종료" once it is answered (see awaitDialog).
    static QCoro::Task<bool> askToQuit(QWidget *parent);
};

} // namespace hl
