/*
 * Turns version text into a list of numbers and a list of pre-release identifiers, and orders two
 * versions by them. parse strips the decoration and stores each number as digits without leading
 * zeros, the form compareNumbers depends on. Numbers remain strings throughout, so a very long one
 * cannot overflow. Equality is derived from the ordering, which keeps the two consistent.
 */
#include "features/shell/models/app_version.h"

#include <algorithm>

namespace hl {
namespace {

bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

QString withoutLeadingZeros(QStringView digits)
{
    // "007" becomes "7", while "0" and "000" both become the empty string, which therefore stands
    // for zero.
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    return digits.mid(first).toString();
}

// Digit strings of any length, without leading zeros.
std::strong_ordering compareNumbers(const QString &left, const QString &right)
{
    // Without leading zeros the longer number is the larger: "10" beats "9" by length, though text
    // order would say the opposite. At equal length, text order and numeric order agree.
    if (left.size() != right.size())
        return left.size() <=> right.size();
    return QString::compare(left, right) <=> 0;
}

std::strong_ordering compareIdentifiers(const QString &left, const QString &right)
{
    const bool leftNumeric = isDigits(left);
    const bool rightNumeric = isDigits(right);
    // Pre-release identifiers are stored as written, so their zeros are stripped here: "beta.02"
    // equals "beta.2".
    if (leftNumeric && rightNumeric)
        return compareNumbers(withoutLeadingZeros(left), withoutLeadingZeros(right));
    if (leftNumeric != rightNumeric)
        return leftNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return QString::compare(left, right) <=> 0;
}

bool isIdentifier(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-';
    });
}

} // namespace

std::optional<AppVersion> AppVersion::parse(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'v') || text.startsWith(u'V'))
        text = text.mid(1);
    // Metadata is cut before the dash is looked for, so the dash in "1.0+a-b" does not start a
    // pre-release.
    if (const qsizetype plus = text.indexOf(u'+'); plus >= 0)
        text = text.left(plus);

    QStringView core = text;
    QStringView preRelease;
    // Only the first dash separates: "1.0-rc-1" has the single identifier "rc-1". A dash with
    // nothing after it is refused.
    if (const qsizetype dash = text.indexOf(u'-'); dash >= 0) {
        core = text.left(dash);
        preRelease = text.mid(dash + 1);
        if (preRelease.isEmpty())
            return std::nullopt;
    }

    AppVersion version;
    const QList<QStringView> parts = core.split(u'.');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QStringView part = parts[i];
        qsizetype digits = 0;
        while (digits < part.size() && part[digits].isDigit() && part[digits].unicode() < 128)
            ++digits;
        // Each part must begin with an ASCII digit, which rejects empty text, a lone "v" and
        // "1..2".
        if (digits == 0)
            return std::nullopt;
        if (digits < part.size()) {
            // "2.0b1": letters glued to the last number start its pre-release part.
            if (i != parts.size() - 1 || !preRelease.isEmpty())
                return std::nullopt;
            preRelease = part.mid(digits);
            part = part.left(digits);
        }
        version.m_numbers.append(withoutLeadingZeros(part));
    }
    // Zeros are dropped from the end only: "1.2.0" is stored as "1", "2", but "1.0.2" keeps its
    // empty middle entry.
    while (!version.m_numbers.isEmpty() && version.m_numbers.constLast().isEmpty())
        version.m_numbers.removeLast();

    if (!preRelease.isEmpty()) {
        for (QStringView identifier : preRelease.split(u'.')) {
            if (!isIdentifier(identifier))
                return std::nullopt;
            version.m_preRelease.append(identifier.toString());
        }
    }
    return version;
}

std::strong_ordering operator<=>(const AppVersion &left, const AppVersion &right)
{
    const qsizetype numberCount = std::max(left.m_numbers.size(), right.m_numbers.size());
    for (qsizetype i = 0; i < numberCount; ++i) {
        // value(i) gives an empty string past the end, which is zero, so "1.2" against "1.2.1"
        // compares "" with "1" and comes first.
        const auto order = compareNumbers(left.m_numbers.value(i), right.m_numbers.value(i));
        if (order != 0)
            return order;
    }
    // A release comes after its pre-releases.
    if (left.m_preRelease.isEmpty() != right.m_preRelease.isEmpty())
        return left.m_preRelease.isEmpty() ? std::strong_ordering::greater : std::strong_ordering::less;
    const qsizetype identifierCount = std::min(left.m_preRelease.size(), right.m_preRelease.size());
    for (qsizetype i = 0; i < identifierCount; ++i) {
        const auto order = compareIdentifiers(left.m_preRelease[i], right.m_preRelease[i]);
        if (order != 0)
            return order;
    }
    // When all shared identifiers are equal, the shorter list comes first: "1.0-beta" before
    // "1.0-beta.1".
    return left.m_preRelease.size() <=> right.m_preRelease.size();
}

bool operator==(const AppVersion &left, const AppVersion &right)
{
    return (left <=> right) == 0;
}

} // namespace hl
