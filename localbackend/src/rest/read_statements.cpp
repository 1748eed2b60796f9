#include "rest/read_statements.h"

#include <QVarLengthArray>

#include <initializer_list>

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

// A read's shape key, put together on the stack and copied out once: every read makes one.
class ShapeKey
{
public:
    // Each part with its length first (as two UTF-16 units), so that no two different lists of
    // parts give the same key.
    void addPart(QStringView part)
    {
        const QChar length[] = {QChar(char16_t(quint32(part.size()) >> 16)),
                                QChar(char16_t(quint32(part.size()) & 0xffff))};
        m_text.append(length, 2);
        m_text.append(part.data(), part.size());
    }
    void add(std::initializer_list<QChar> marks) { m_text.append(marks.begin(), qsizetype(marks.size())); }
    QString text() const { return QString(m_text.constData(), m_text.size()); }

private:
    QVarLengthArray<QChar, 256> m_text;
};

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
    if (!query.options.embedded().isEmpty())
        return std::nullopt;
    for (const SelectItem &item : query.select) {
        if (item.kind == SelectItem::Kind::Embed || !item.field.path.isEmpty())
            return std::nullopt;
    }
    Read read;
    ShapeKey shape;
    shape.addPart(relation.name);
    shape.addPart(query.selectGiven ? QStringView(query.selectText) : QStringView());
    const LevelOptions &top = query.options.value(QString());
    read.params.reserve(top.conditions.size() + 2);
    for (const OrderTerm &term : top.order) {
        if (!term.field.path.isEmpty())
            return std::nullopt;
        shape.addPart(term.field.name);
        shape.add({term.descending ? u'd' : u'a', QChar(u'0' + int(term.nulls))});
    }
    shape.add({u'|'});
    for (const Condition &condition : top.conditions) {
        const Filter &filter = condition.filter;
        if (condition.kind != Condition::Kind::Leaf || !condition.embedPath.isEmpty() ||
            !filter.field.path.isEmpty() || !passesValueOn(filter.op))
            return std::nullopt;
        shape.addPart(filter.field.name);
        shape.addPart(filter.op);
        shape.addPart(filter.modifier);
        shape.add({filter.negated ? u'n' : u'p'});
        read.params.append(filter.value);
    }
    read.params.append(rowLimit);
    if (offset > 0)
        read.params.append(offset);
    shape.add({u'|', query.selectGiven ? u's' : u'-', offset > 0 ? u'o' : u'-', counted ? u'c' : u'-',
               singular ? u'1' : u'-'});
    read.shape = shape.text();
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
