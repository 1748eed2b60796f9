#include "ui/select_all_on_focus.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>

namespace hl {

namespace {

class SelectAllOnFocus : public QObject
{
public:
    explicit SelectAllOnFocus(QLineEdit *field) : QObject(field), m_field(field)
    {
        connect(field, &QLineEdit::textEdited, this, [this] {
            m_field->removeEventFilter(this);
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After the event: a click that gave the focus places the caret when it is handled, which
        // would undo a selection made now.
        if (watched == m_field && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_field, &QLineEdit::selectAll);
        return false;
    }

private:
    QLineEdit *m_field;
};

} // namespace

void selectAllOnFocusUntilEdited(QLineEdit *field)
{
    field->installEventFilter(new SelectAllOnFocus(field));
}

} // namespace hl
