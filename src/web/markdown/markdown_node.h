#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace hl::web {

// The part of an HTML tree the Markdown writer needs, with whitespace already collapsed the way a
// browser lays text out. Text of `pre` elements is kept verbatim in `text`.
struct MarkdownNode
{
    enum class Kind { Element, Text };

    Kind kind = Kind::Element;
    QString tag;
    QHash<QString, QString> attributes;
    QString text;
    std::vector<std::unique_ptr<MarkdownNode>> children;
};

} // namespace hl::web
