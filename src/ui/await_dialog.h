#pragma once

#include <QCoroTask>

class QDialog;

namespace hl {

// The one way to wait for a dialog. Opens it window-modal (QDialog::open(); a dialog the caller has
// shown already, one laid into a page as a card say, is only waited for) and resumes with its result
// once it is finished: QDialog::Accepted, QDialog::Rejected or the code given to done(). A dialog
// destroyed unanswered (its parent went away, say) counts as Rejected. No nested event loop runs, and
// resuming is posted, so the caller never continues inside the dialog's or its parent's teardown; it
// checks whatever it touches afterwards. A dialog set to delete on close is still there when the caller
// resumes, and deleted right after; any other is the caller's to delete.
QCoro::Task<int> awaitDialog(QDialog *dialog);

} // namespace hl
