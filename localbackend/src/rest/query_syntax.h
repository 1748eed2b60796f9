#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace hl::localbackend::rest {

// The parsed forms of the REST query language: fields with JSON paths, select items and embeds,
// filters and their and/or trees, order terms.

struct JsonStep
{
    QString key;
    bool asText = false;  // ->> rather than ->
    bool isIndex = false; // an integer array index
};

struct Field
{
    QString name;
    QList<JsonStep> path;

    // The key a value of this field gets in the output: the last JSON key, or the column name.
    QString outputName() const;
};

struct SelectItem
{
    enum class Kind { Star, Column, Aggregate, Embed };

    Kind kind = Kind::Column;
    QString alias;
    Field field;       // Column; the aggregate's argument (empty for count())
    QString cast;      // ::type, as written
    QString aggregate; // count, sum, avg, max, min

    // Embed
    QString relation;
    QString hint; // a !hint naming a foreign key, a column or a table
    bool inner = false;
    bool spread = false;
    bool emptySelect = false; // rel(): joined for filtering, no output
    QList<SelectItem> children;

    QString outputName() const;
};

struct Filter
{
    Field field;
    bool negated = false;
    QString op;       // eq, neq, gt, gte, lt, lte, like, ilike, match, imatch, is, isdistinct, in, cs, cd,
                      // ov, sl, sr, nxr, nxl, adj, fts, plfts, phfts, wfts
    QString modifier; // any / all quantifier, or the text search configuration
    QString value;    // the literal after "op."
    QStringList list; // in.(...) elements
};

struct Condition
{
    enum class Kind { Leaf, And, Or };

    Kind kind = Kind::Leaf;
    bool negated = false;  // not.and(...) / not.or(...)
    QStringList embedPath; // a leaf naming an embedded resource (roles.not.is.null)
    Filter filter;
    QList<Condition> children;
};

struct OrderTerm
{
    enum class Nulls { Default, First, Last };

    Field field;
    bool descending = false;
    Nulls nulls = Nulls::Default;
};

} // namespace hl::localbackend::rest
