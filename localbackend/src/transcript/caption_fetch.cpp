#include "transcript/caption_fetch.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <QCoroSignal>

#include <memory>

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

// The child is deleted from the event loop: its own signal may be what resumed the fetch.
struct DeleteLater
{
    void operator()(QProcess *process) const { process->deleteLater(); }
};

// Whether the child has ended: finished, or failed to start (which emits no finished()).
bool hasEnded(const QProcess &process)
{
    return process.state() == QProcess::NotRunning;
}

} // namespace

CaptionFetch::CaptionFetch(QString scriptDir, std::chrono::milliseconds timeLimit)
    : m_scriptDir(std::move(scriptDir)), m_timeLimit(timeLimit)
{
}

CaptionFetch::~CaptionFetch()
{
    // Nothing waits on these any more: the event loop has stopped with the backend.
    for (QProcess *process : m_children.findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        process->disconnect();
        process->kill();
        process->waitForFinished();
    }
}

QCoro::Task<FetchedCaptions> CaptionFetch::run(QString videoId, QStringList languages)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        throw CaptionFetchError{503, QStringLiteral("Node.js is not installed")};
    const std::unique_ptr<QProcess, DeleteLater> process(new QProcess(&m_children));
    process->setWorkingDirectory(m_scriptDir);
    process->start(node, {QDir(m_scriptDir).filePath(QStringLiteral("fetch_captions.mjs")), videoId,
                          languages.join(QLatin1Char(','))});
    // stateChanged comes when the child runs and when it has ended, whether it finished or could
    // not start; the time limit covers both.
    const auto deadline = std::chrono::steady_clock::now() + m_timeLimit;
    while (!hasEnded(*process)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !(co_await qCoro(process.get(), &QProcess::stateChanged, left))) {
            process->kill();
            process->waitForFinished();
            throw CaptionFetchError{
                504,
                QStringLiteral("The caption source did not answer within %1 ms").arg(m_timeLimit.count())};
        }
    }
    if (process->error() == QProcess::FailedToStart)
        throw CaptionFetchError{503, QStringLiteral("The caption source could not be started")};
    if (process->exitStatus() != QProcess::NormalExit)
        throw CaptionFetchError{502, QStringLiteral("The caption source stopped unexpectedly")};
    if (process->exitCode() == noCaptionsExitCode)
        throw CaptionFetchError{404, firstLine(process->readAllStandardError())};
    if (process->exitCode() != 0)
        throw CaptionFetchError{502, firstLine(process->readAllStandardError())};
    co_return parseAnswer(process->readAllStandardOutput());
}

} // namespace hl::localbackend
