#pragma once

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace hl {

// The sources of the image embeds of a post's body, in order, repeats kept.
QStringList imageSources(const QJsonArray &content);

// The body to store: each image whose source is a key of `replacements` takes its value; an image
// whose source is neither replaced nor drawable (see drawableImageAddress, with the project's
// `backendUrl`) is left out, since no reader could ever see it. Every other operation stays as it is.
QJsonArray withImageSources(const QJsonArray &content, const QHash<QString, QString> &replacements,
                            const QUrl &backendUrl);

// The body as a reader's view gets it: an image whose source may not be drawn gets an empty source,
// so that a path stored in a row is never read.
QJsonArray drawableContent(const QJsonArray &content, const QUrl &backendUrl);

} // namespace hl
