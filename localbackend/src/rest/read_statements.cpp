/*
 * Lets reads that differ only in their values share one SQL text. readOf turns a query into a
 * shape key and a parameter list, or gives nothing when the query holds a part it does not cover;
 * find looks the shape up, and keep stores a newly built text under it. find and keep act only for
 * the snapshot last given to useSchema, so that call has to come first, and a request still
 * working with an older snapshot gets a miss.
 */
#include "rest/read_statements.h"

#include <algorithm>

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

// The parts of a shape key go in with their length first (as two UTF-16 units), so that no two
// different lists of parts give the same key.
qsizetype partSize(QStringView part)
{
    // The 2 is the length prefix. With it the parts 'ab', 'c' and 'a', 'bc' stay apart: 2ab1c
    // against 1a2bc.
    return 2 + part.size();
}

QChar *writePart(QChar *out, QStringView part)
{
    *out++ = QChar(char16_t(quint32(part.size()) >> 16));
    *out++ = QChar(char16_t(quint32(part.size()) & 0xffff));
    return std::copy(part.begin(), part.end(), out);
}

} // namespace

void ReadStatements::useSchema(std::shared_ptr<const SchemaSnapshot> schema)
{
    if (schema == m_schema)
        return;
    m_statements.clear();
    // Holding the snapshot keeps it alive, so the pointer comparisons in find and keep cannot
    // mistake a new snapshot at a reused address for it.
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
    const LevelOptions &top = query.options.value(QString());
    const QStringView select = query.selectGiven ? QStringView(query.selectText) : QStringView();
    // All checked and measured first, so that the key is written into one allocation: every read
    // makes one.
    qsizetype size = partSize(relation.name) + partSize(select) + 6;
    // This pass must count exactly what the pass below writes; a field added to the key needs its
    // units in both.
    for (const OrderTerm &term : top.order) {
        if (!term.field.path.isEmpty())
            return std::nullopt;
        size += partSize(term.field.name) + 2;
    }
    for (const Condition &condition : top.conditions) {
        const Filter &filter = condition.filter;
        if (condition.kind != Condition::Kind::Leaf || !condition.embedPath.isEmpty() ||
            !filter.field.path.isEmpty() || !passesValueOn(filter.op))
            return std::nullopt;
        size += partSize(filter.field.name) + partSize(filter.op) + partSize(filter.modifier) + 1;
    }

    Read read;
    read.shape.resize(size);
    QChar *out = writePart(read.shape.data(), relation.name);
    out = writePart(out, select);
    for (const OrderTerm &term : top.order) {
        out = writePart(out, term.field.name);
        *out++ = term.descending ? u'd' : u'a';
        *out++ = QChar(u'0' + int(term.nulls));
    }
    *out++ = u'|';
    read.params.reserve(top.conditions.size() + 2);
    for (const Condition &condition : top.conditions) {
        const Filter &filter = condition.filter;
        out = writePart(out, filter.field.name);
        out = writePart(out, filter.op);
        out = writePart(out, filter.modifier);
        *out++ = filter.negated ? u'n' : u'p';
        // The value goes only into params, so age=gt.5 and age=gt.9 get one shape; the order of
        // params must follow the order of the filters.
        read.params.append(filter.value);
    }
    read.params.append(rowLimit);
    if (offset > 0)
        read.params.append(offset);
    // The bar and four marks here, with the bar written before the filters, make up the 6 in size.
    for (const QChar mark : {u'|', query.selectGiven ? u's' : u'-', offset > 0 ? u'o' : u'-',
                             counted ? u'c' : u'-', singular ? u'1' : u'-'})
        *out++ = mark;
    Q_ASSERT(out == read.shape.constData() + size);
    return read;
}

const QByteArray *ReadStatements::find(const SchemaSnapshot &schema, const QString &shape) const
{
    if (&schema != m_schema.get())
        return nullptr;
    // The returned pointer refers into the map, so it is good only until the next keep or
    // useSchema call.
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
