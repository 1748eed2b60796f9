#pragma once

#include "rest/query_syntax.h"
#include "rest/schema_snapshot.h"

#include <QList>
#include <QPair>

namespace hl::localbackend::rest {

// How an embedded resource joins its parent, found from the foreign keys.
struct ResolvedEmbed
{
    const Relation *target = nullptr;
    QList<QPair<QString, QString>> joinColumns; // (parent column, target column)
    bool toMany = false;
};

// Matches the embed's name against related tables/views, foreign key names and (single-column keys)
// the parent's key column, narrowed by its !hint. None → RestError 400 PGRST200; more than one →
// 300 PGRST201 listing the hints that would decide.
ResolvedEmbed resolveEmbed(const SchemaSnapshot &schema, const Relation &parent, const SelectItem &embed);

} // namespace hl::localbackend::rest
