#include "features/settings/view_models/donation_settings_rules.h"

#include <QRegularExpression>

namespace hl {

std::optional<QString> donationSettingsProblem(bool enabled, const QString &accountName)
{
    if (!enabled)
        return std::nullopt;
    const QString name = accountName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Buy Me A Coffee 계정명을 입력해주세요.");
    // The service's account names are letters, digits, "_" and "-"; anything else (a slash, "..", a
    // query) would make the page link lead somewhere other than the account.
    static const QRegularExpression accountNameCharacters(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    if (!accountNameCharacters.match(name).hasMatch())
        return QStringLiteral("계정명은 영문, 숫자, 밑줄(_), 하이픈(-)으로만 입력해주세요.");
    return std::nullopt;
}

} // namespace hl
