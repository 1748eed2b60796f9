#pragma once

#include <QSet>
#include <QString>

namespace hl {

// The reset-link codes this process has already handed to the backend. A code works once: the reset
// page shown again (the router makes a new one when the exchange signs the user in) must not send it
// a second time and report the refusal.
class ResetCodeExchanges
{
public:
    // True the first time a code is claimed, false ever after.
    static bool claim(const QString &code);

private:
    static QSet<QString> &claimed();
};

} // namespace hl
