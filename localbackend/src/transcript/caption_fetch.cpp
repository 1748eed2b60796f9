#include "transcript/caption_fetch.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace hl::localbackend {

namespace {

// Exit code of the script when the video has no captions in the languages asked for.
constexpr int noCaptionsExitCode = 2;

QString firstLine(const QByteArray &text)
{
    const QString line = QString::fromUtf8(text).trimmed().section(QLatin1Char('\n'), -1).trimmed();
    return line.isEmpty() ? QStringLiteral("The caption source failed") : line;
}

FetchedCaptions parseAnswer(const QByteArray &output)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(output, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw CaptionFetchError{502, QStringLiteral("The caption source sent no readable answer")};
    const QJsonObject answer = document.object();
    FetchedCaptions captions{.videoId = answer.value(u"video_id").toString(),
                             .title = answer.value(u"title").toString(),
                             .author = answer.value(u"author").toString(),
                             .language = answer.value(u"language").toString(),
                             .segments = {}};
    for (const QJsonValue &value : answer.value(u"segments").toArray()) {
        const QJsonObject segment = value.toObject();
        captions.segments.append({.start = segment.value(u"start").toDouble(),
                                  .duration = segment.value(u"duration").toDouble(),
                                  .text = segment.value(u"text").toString()});
    }
    return captions;
}

} // namespace

CaptionFetch::CaptionFetch(QString scriptDir, std::chrono::milliseconds timeLimit)
    : m_scriptDir(std::move(scriptDir)), m_timeLimit(timeLimit)
{
}

FetchedCaptions CaptionFetch::run(const QString &videoId, const QStringList &languages) const
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        throw CaptionFetchError{503, QStringLiteral("Node.js is not installed")};
    QProcess process;
    process.setWorkingDirectory(m_scriptDir);
    process.start(node, {QDir(m_scriptDir).filePath(QStringLiteral("fetch_captions.mjs")), videoId,
                         languages.join(QLatin1Char(','))});
    if (!process.waitForStarted(int(m_timeLimit.count())))
        throw CaptionFetchError{503, QStringLiteral("The caption source could not be started")};
    if (!process.waitForFinished(int(m_timeLimit.count()))) {
        process.kill();
        process.waitForFinished();
        throw CaptionFetchError{
            504, QStringLiteral("The caption source did not answer within %1 ms").arg(m_timeLimit.count())};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        throw CaptionFetchError{502, QStringLiteral("The caption source stopped unexpectedly")};
    if (process.exitCode() == noCaptionsExitCode)
        throw CaptionFetchError{404, firstLine(process.readAllStandardError())};
    if (process.exitCode() != 0)
        throw CaptionFetchError{502, firstLine(process.readAllStandardError())};
    return parseAnswer(process.readAllStandardOutput());
}

} // namespace hl::localbackend
