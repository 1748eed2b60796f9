#include "rest/read_statements.h"

namespace hl::localbackend::rest {

namespace {

// Operators whose filter hands its value to the statement unchanged, as one parameter.
bool passesValueOn(const QString &op)
{
    static const QStringList ops{QStringLiteral("eq"),  QStringLiteral("neq"),   QStringLiteral("gt"),
                                 QStringLiteral("gte"), QStringLiteral("lt"),    QStringLiteral("lte"),
                                 QStringLiteral("match"), QStringLiteral("imatch"), QStringLiteral("cs"),
                                 QStringLiteral("cd"),  QStringLiteral("ov"),    QStringLiteral("sl"),
                                 QStringLiteral("sr"),  QStringLiteral("nxr"),   QStringLiteral("nxl"),
                                 QStringLiteral("adj"), QStringLiteral("isdistinct")};
    return ops.contains(op);
}

// Each part with its length first (as two UTF-16 units), so that no two different lists of parts
// give the same key.
void addPart(QString &shape, QStringView part)
{
    shape += QChar(char16_t(quint32(part.size()) >> 16));
    shape += QChar(char16_t(quint32(part.size()) & 0xffff));
    shape += part;
}

} // namespace

void ReadStatements::useSchema(std::shared_ptr<const SchemaSnapshot> schema)
{
    if (schema == m_schema)
        return;
    m_statements.clear();
    m_schema = std::move(schema);
}

std::optional<ReadStatements::Read> ReadStatements::readOf(const Relation &relation, const RequestQuery &query,
                                                           qint64 rowLimit, qint64 offset, bool counted,
                                                           bool singular)
{
    if (query.options.size() > 1 || (query.options.size() == 1 && !query.options.contains(QString())))
        return std::nullopt;
    for (const SelectItem &item : query.select) {
        if (item.kind == SelectItem::Kind::Embed || !item.field.path.isEmpty())
            return std::nullopt;
    }
    Read read;
    read.shape.reserve(128);
    addPart(read.shape, relation.name);
    addPart(read.shape, query.selectGiven ? QStringView(query.selectText) : QStringView());
    read.shape += query.selectGiven ? QLatin1Char('s') : QLatin1Char('-');
    const LevelOptions &top = query.options.value(QString());
    for (const OrderTerm &term : top.order) {
        if (!term.field.path.isEmpty())
            return std::nullopt;
        addPart(read.shape, term.field.name);
        read.shape += term.descending ? QLatin1Char('d') : QLatin1Char('a');
        read.shape += QChar(u'0' + int(term.nulls));
    }
    read.shape += QLatin1Char('|');
    for (const Condition &condition : top.conditions) {
        const Filter &filter = condition.filter;
        if (condition.kind != Condition::Kind::Leaf || !condition.embedPath.isEmpty() ||
            !filter.field.path.isEmpty() || !passesValueOn(filter.op))
            return std::nullopt;
        addPart(read.shape, filter.field.name);
        addPart(read.shape, filter.op);
        addPart(read.shape, filter.modifier);
        read.shape += filter.negated ? QLatin1Char('n') : QLatin1Char('p');
        read.params.append(filter.value);
    }
    read.params.append(rowLimit);
    if (offset > 0)
        read.params.append(offset);
    read.shape += QLatin1Char('|');
    read.shape += offset > 0 ? QLatin1Char('o') : QLatin1Char('-');
    read.shape += counted ? QLatin1Char('c') : QLatin1Char('-');
    read.shape += singular ? QLatin1Char('1') : QLatin1Char('-');
    return read;
}

const QByteArray *ReadStatements::find(const SchemaSnapshot &schema, const QString &shape) const
{
    if (&schema != m_schema.get())
        return nullptr;
    const auto kept = m_statements.constFind(shape);
    return kept == m_statements.constEnd() ? nullptr : &*kept;
}

void ReadStatements::keep(const SchemaSnapshot &schema, const QString &shape, QByteArray statement)
{
    if (&schema != m_schema.get())
        return;
    if (m_statements.size() >= maxStatements)
        m_statements.clear();
    m_statements.insert(shape, std::move(statement));
}

} // namespace hl::localbackend::rest
