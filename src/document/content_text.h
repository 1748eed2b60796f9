#pragma once

#include "document/text_form.h"

#include <QJsonValue>
#include <QString>

namespace hl::document {

// The text a note's stored `content` is searched by: a text stays itself, a non-list its text form,
// and a delta list the text forms of its inserts run together (an embed reads "{noteLink: Plan}").
QString contentText(const QJsonValue &content);

} // namespace hl::document
