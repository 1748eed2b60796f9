#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace hl::test {

// The warnings of the product's logging areas while this lives, each as its area, a blank and its
// text; every message still goes on to the handler that was there before.
class LoggedWarnings
{
public:
    LoggedWarnings();
    ~LoggedWarnings();

    LoggedWarnings(const LoggedWarnings &) = delete;
    LoggedWarnings &operator=(const LoggedWarnings &) = delete;

    QStringList lines() const { return m_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace hl::test
