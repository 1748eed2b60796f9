/*
 * Reads a release feed and picks the release to offer. parseAppcast goes forward through the XML
 * once, from rss to channel to item, and each helper consumes exactly the element it was entered
 * on, so its caller's loop resumes at the next sibling. readItem collects raw values first and
 * settles which one wins only when the item ends, because the elements may come in any order.
 * newestUpdate then works on the finished list alone, comparing versions through AppVersion.
 */
#include "features/shell/services/appcast_parser.h"

#include "base/error/app_exception.h"
#include "features/shell/models/app_version.h"

#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

namespace hl {
namespace {

// The item's own (un-namespaced) RSS elements, as opposed to the appcast's namespaced additions.
bool isPlainRss(const QXmlStreamReader &reader, QStringView name)
{
    return reader.namespaceUri().isEmpty() && reader.name() == name;
}

// Any non-empty namespace matches; the namespace URI itself is not compared.
bool isAppcastElement(const QXmlStreamReader &reader, QStringView name)
{
    return !reader.namespaceUri().isEmpty() && reader.name() == name;
}

QString appcastAttribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (!attribute.namespaceUri().isEmpty() && attribute.name() == name)
            return attribute.value().trimmed().toString();
    }
    // A missing attribute and an empty one look the same to the caller, and both let the fallbacks
    // in readItem apply.
    return {};
}

// Links go to the user's browser, so only web addresses are kept.
QUrl webUrl(QStringView text)
{
    const QUrl url(text.trimmed().toString(), QUrl::StrictMode);
    // A relative link such as "/notes.html" has no host and is dropped here.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.scheme() == u"https" || url.scheme() == u"http" ? url : QUrl();
}

// Release notes are shown as text: markup is reduced to its text, never rendered.
QString releaseNotesText(const QString &text, QStringView format)
{
    // A declared text format wins over appearance, so such notes keep their angle brackets.
    // Without a known format the content decides: "<p>Fixed</p>" looks like rich text and becomes
    // "Fixed".
    if (format == u"plain-text" || format == u"markdown")
        return text.trimmed();
    if (format == u"html" || Qt::mightBeRichText(text))
        return QTextDocumentFragment::fromHtml(text).toPlainText().trimmed();
    return text.trimmed();
}

// Holds what one item says before precedence is settled. Enclosure values stay apart from the
// item's own elements, so that neither overwrites the other by coming later.
struct ItemReading
{
    UpdateInfo info;
    QString enclosureVersion;
    QString enclosureShortVersion;
    QUrl enclosureUrl;
    QUrl link;
    QString description;
    QString descriptionFormat;
};

void readEnclosure(QXmlStreamReader &reader, ItemReading &item)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    item.enclosureUrl = webUrl(attributes.value(QString(), QStringLiteral("url")));
    item.enclosureVersion = appcastAttribute(attributes, u"version");
    item.enclosureShortVersion = appcastAttribute(attributes, u"shortVersionString");
    item.info.operatingSystem = appcastAttribute(attributes, u"os");
    // Moves past the enclosure's end tag. Left unread, that tag would make readNextStartElement
    // return false in readItem and end the item early.
    reader.skipCurrentElement();
}

UpdateInfo readItem(QXmlStreamReader &reader)
{
    ItemReading item;
    const auto text = [&reader] {
        return reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    };
    while (reader.readNextStartElement()) {
        if (isPlainRss(reader, u"title")) {
            item.info.title = text();
        } else if (isPlainRss(reader, u"pubDate")) {
            item.info.publishedAt = QDateTime::fromString(text(), Qt::RFC2822Date);
        } else if (isPlainRss(reader, u"link")) {
            item.link = webUrl(text());
        } else if (isPlainRss(reader, u"description")) {
            // The attribute has to be fetched first, since reading the text moves the reader off
            // the start tag.
            item.descriptionFormat = appcastAttribute(reader.attributes(), u"format");
            item.description = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (isPlainRss(reader, u"enclosure")) {
            readEnclosure(reader, item);
        } else if (isAppcastElement(reader, u"version")) {
            item.info.version = text();
        } else if (isAppcastElement(reader, u"shortVersionString")) {
            item.info.displayVersion = text();
        } else if (isAppcastElement(reader, u"releaseNotesLink")) {
            item.info.releaseNotesUrl = webUrl(text());
        } else {
            // Skips the whole subtree; otherwise elements nested in an unknown one would be taken
            // for the item's own.
            reader.skipCurrentElement();
        }
    }

    UpdateInfo info = item.info;
    // The item's own element comes first, then the enclosure's attribute, then the other kind of
    // version. An item with nothing but a shortVersionString of "1.4" on its enclosure ends up
    // with "1.4" as both version and displayVersion.
    if (info.version.isEmpty())
        info.version = item.enclosureVersion;
    if (info.displayVersion.isEmpty())
        info.displayVersion = item.enclosureShortVersion;
    if (info.version.isEmpty())
        info.version = info.displayVersion;
    if (info.displayVersion.isEmpty())
        info.displayVersion = info.version;
    // The item's link steps in when the enclosure has no address that webUrl accepts; if neither
    // has one, the download address is empty.
    info.downloadUrl = item.enclosureUrl.isValid() ? item.enclosureUrl : item.link;
    info.releaseNotes = releaseNotesText(item.description, item.descriptionFormat);
    return info;
}

void readChannel(QXmlStreamReader &reader, QList<UpdateInfo> &releases)
{
    while (reader.readNextStartElement()) {
        if (!isPlainRss(reader, u"item")) {
            reader.skipCurrentElement();
            continue;
        }
        UpdateInfo release = readItem(reader);
        if (!release.version.isEmpty())
            releases.append(std::move(release));
    }
}

} // namespace

QList<UpdateInfo> parseAppcast(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QList<UpdateInfo> releases;
    if (reader.readNextStartElement()) {
        if (reader.name() != u"rss")
            throw AppException(QStringLiteral("The update feed is not an RSS document."));
        while (reader.readNextStartElement()) {
            if (isPlainRss(reader, u"channel"))
                readChannel(reader, releases);
            else
                reader.skipCurrentElement();
        }
    }
    // Read to the end, so that anything broken after the last item is noticed too.
    while (!reader.atEnd())
        reader.readNext();
    // Broken XML only makes the loops above stop, so this is where it is noticed. Releases read
    // before the fault are discarded with the exception, and empty input ends here too.
    if (reader.hasError()) {
        throw AppException(QStringLiteral("The update feed is not well-formed XML (line %1, column %2): %3")
                               .arg(reader.lineNumber())
                               .arg(reader.columnNumber())
                               .arg(reader.errorString()));
    }
    return releases;
}

std::optional<UpdateInfo> newestUpdate(const QList<UpdateInfo> &releases, const QString &currentVersion,
                                       const QString &operatingSystem)
{
    const std::optional<AppVersion> current = AppVersion::parse(currentVersion);
    // With an unreadable running version nothing can be called newer, so no release is offered.
    if (!current)
        return std::nullopt;
    std::optional<UpdateInfo> newest;
    std::optional<AppVersion> newestVersion;
    for (const UpdateInfo &release : releases) {
        if (!release.operatingSystem.isEmpty() &&
            release.operatingSystem.compare(operatingSystem, Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<AppVersion> version = AppVersion::parse(release.version);
        // Both comparisons are strict about being newer: the running version itself is no update,
        // and of two equal releases the first in the feed stays. Running 1.9 with 1.10 and 1.9.1
        // on offer yields 1.10.
        if (!version || *version <= *current || (newestVersion && *version <= *newestVersion))
            continue;
        newest = release;
        newestVersion = version;
    }
    return newest;
}

} // namespace hl
