#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// The one row filter a realtime binding (and the matching REST query of a live list) may carry:
// "column=op.value", or "column=in.(a,b)" for a list. The client writes it and the local backend's
// realtime endpoint reads it with this same code, so both sides agree on every quoting rule.
struct PostgresChangeFilter
{
    enum class Operator { Eq, Neq, Lt, Lte, Gt, Gte, In };

    QString column;
    Operator op = Operator::Eq;
    QStringList values; // exactly one unless op is In

    // The realtime form. Scalars are quoted only when they hold characters the filter syntax uses;
    // list items are always quoted.
    QString toString() const;
    // The REST form of the right-hand side ("eq.value"): top-level REST values are taken literally,
    // so only list items are quoted.
    QString restOperand() const;

    static std::optional<PostgresChangeFilter> parse(const QString &text);
    static QString operatorName(Operator op);
    static std::optional<Operator> operatorFromName(const QString &name);

    bool operator==(const PostgresChangeFilter &other) const = default;
};

} // namespace hl
