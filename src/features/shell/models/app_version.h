#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace hl {

// A release number: dot-separated numbers of any count ("1.10.2", "2.0", a leading "v" allowed),
// optionally followed by a pre-release part ("-beta.2", or letters glued to the last number as in
// "2.0b1") and build metadata ("+abc", ignored). Missing numbers count as zero, so "1.2" equals
// "1.2.0"; a pre-release comes before its release; pre-release identifiers compare numerically when
// both are numbers, as text otherwise, and a number sorts before text.
class AppVersion
{
public:
    static std::optional<AppVersion> parse(QStringView text);

    friend std::strong_ordering operator<=>(const AppVersion &left, const AppVersion &right);
    friend bool operator==(const AppVersion &left, const AppVersion &right);

private:
    QList<QString> m_numbers;    // digits without leading zeros ("" is zero)
    QList<QString> m_preRelease; // empty for a release
};

} // namespace hl
