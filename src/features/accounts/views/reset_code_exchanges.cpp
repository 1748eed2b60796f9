/*
 * Keeps claimed codes in one static set, made on first use and kept until the process ends.
 */
#include "features/accounts/views/reset_code_exchanges.h"

namespace hl {

bool ResetCodeExchanges::claim(const QString &code)
{
    if (claimed().contains(code))
        return false;
    claimed().insert(code);
    return true;
}

QSet<QString> &ResetCodeExchanges::claimed()
{
    static QSet<QString> codes;
    return codes;
}

} // namespace hl
