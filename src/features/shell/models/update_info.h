#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUrl>

namespace hl {

// One release offered by the update feed. Links are http or https only; others are dropped when the
// feed is read.
struct UpdateInfo
{
    QString version;        // what is compared with the running version
    QString displayVersion; // what the user is shown
    QString title;
    QDateTime publishedAt;
    QString releaseNotes; // plain text (or Markdown source), never markup to render
    QUrl releaseNotesUrl;
    QUrl downloadUrl;
    QString operatingSystem; // empty when the release is for every system
};

} // namespace hl

Q_DECLARE_METATYPE(hl::UpdateInfo)
