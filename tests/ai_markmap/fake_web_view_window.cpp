/*
 * Answers scripts without running them, with a fixed title for document.title and a null string
 * otherwise, and counts a close before signalling it.
 */
#include "fake_web_view_window.h"

namespace hl::test {

QCoro::Task<QVariant> FakeWebViewWindow::evaluateJavaScript(QString expression)
{
    m_evaluated.append(expression);
    co_return QVariant(expression == u"document.title" ? QStringLiteral("Markmap - 마인드맵") : QString());
}

void FakeWebViewWindow::close()
{
    ++m_closeCount;
    Q_EMIT closed();
}

} // namespace hl::test

#include "moc_fake_web_view_window.cpp"
