/*
 * Drives a real conversation screen for the tests: it builds the screen for one member, puts it in
 * a host of fixed size, reads rows from the models behind it, and sends key presses and clicks to
 * its widgets. The pane can be absent, while the screen is locked or loading, so callers wait on
 * `shown()` before they use methods that go through the pane. Sending, deleting and entering a PIN
 * return without waiting for the outcome, which the caller polls for.
 */
#include "conversation_window.h"

#include "features/messages/views/conversation_pane.h"
#include "features/messages/views/conversation_screen.h"
#include "features/messages/views/message_delegate.h"
#include "features/messages/views/message_list_model.h"
#include "ui/row_view.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace hl::test {

// Only a null `launchUserId` falls back to the member's id; an empty but non-null string is passed
// on as it is. The host is made in the body because it needs the finished screen, and `m_host` is
// declared before `m_screen`.
ConversationWindow::ConversationWindow(Member &member, const QString &roomId, const QString &partnerId,
                                       const QString &launchUserId)
    : m_screen(new ConversationScreen(*member.providers, QStringLiteral("partner"), roomId,
                                      launchUserId.isNull() ? member.id : launchUserId, partnerId))
{
    m_host = std::make_unique<PageHost>(m_screen);
    m_host->resize(500, 600);
}

ConversationWindow::~ConversationWindow() = default;

ConversationPane *ConversationWindow::pane() const
{
    return m_screen->pane();
}

QStringList ConversationWindow::shown() const
{
    QStringList rows;
    // A marker row rather than an empty list, so that a test waiting for an empty conversation
    // cannot mistake a locked window for one.
    if (!pane())
        return {QStringLiteral("(locked or loading)")};
    const MessageListModel &model = *pane()->model();
    for (int row = 0; row < model.rowCount(); ++row)
        rows << (model.rowAt(row).own ? QStringLiteral("own:") : QStringLiteral("other:")) +
                    model.rowAt(row).content;
    return rows;
}

void ConversationWindow::send(const QString &text)
{
    auto *field = m_screen->findChild<QLineEdit *>(QStringLiteral("messageField"));
    field->setFocus();
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

QString ConversationWindow::typedText() const
{
    return m_screen->findChild<QLineEdit *>(QStringLiteral("messageField"))->text();
}

// Takes the rows with exactly this text and asks the delegate, pixel by pixel along the row's
// middle, where its delete part lies. A matching row without that part is passed over and the
// search goes on.
void ConversationWindow::pressDeleteOf(const QString &text)
{
    RowView &list = *pane()->list();
    // The rows the list holds, which may be the newest part of the model.
    const QAbstractItemModel &model = *list.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (index.data(Qt::DisplayRole).toString() != text)
            continue;
        // Scrolling comes first because the option's rectangle is in viewport coordinates, and the
        // click uses those same coordinates.
        list.scrollTo(index);
        const QStyleOptionViewItem option = list.optionFor(index);
        auto *delegate = static_cast<MessageDelegate *>(list.itemDelegateForIndex(index));
        for (int x = option.rect.left(); x < option.rect.right(); ++x) {
            const QPoint point(x, option.rect.center().y());
            if (delegate->partAt(option, index, point) == MessageDelegate::deletePart) {
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point);
                return;
            }
        }
    }
    // Marks the test as failed but returns from this method only; the calling test carries on.
    QFAIL(qPrintable(QStringLiteral("No delete cross for ") + text));
}

// Searches the top-level widgets of the whole application, so the dialog found is not tied to this
// window.
QWidget *ConversationWindow::openDialog() const
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void ConversationWindow::enterPin(const QString &pin)
{
    auto *field = m_screen->findChild<QLineEdit *>(QStringLiteral("pinField"));
    field->setText(pin);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace hl::test
