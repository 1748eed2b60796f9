#pragma once

#include "document/embed.h"

#include <QJsonObject>
#include <QString>

namespace hl::document {

// A piece of one line: a text without line breaks, or one embed, with its inline attributes.
struct InlineRun
{
    QString text;
    Embed embed;
    bool isEmbed = false;
    QJsonObject attributes;
};

} // namespace hl::document
