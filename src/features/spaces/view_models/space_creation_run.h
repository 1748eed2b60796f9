#pragma once

#include "features/ai/models/picked_file.h"
#include "features/notes/models/note_model.h"
#include "features/spaces/models/space_info.h"
#include "features/spaces/models/youtube_transcript_response.h"
#include "features/spaces/view_models/space_creation_failure.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

class ProviderContainer;
class SpaceContentProcessor;
class SupabaseDocumentProcessor;
class YouTubeTranscriptClient;
struct TranscriptRequestOptions;

// The creation of a space from the content gathered in the content dialog: a temporary space row,
// then every file, video transcript and note stored into it, one after the other, then the space's
// real title, description, visibility, category and members. The dialog draws the state and
// `changed()` tells it when to. Items that fail are kept in `failures()` with their reason; the run
// goes on with the next one. When every item failed, the run failed as a whole: the temporary space
// is deleted again and nothing is left that could pass for a created space.
//
// The object is shared: start() keeps it alive until the run ends, so a closed dialog never leaves
// the run on freed memory. stop() makes the run end after the step it is in, before the next write;
// `finished()` says when it has. A run whose provider container went meanwhile (the app quitting)
// ends the same way at its next step, touching nothing the container held.
class SpaceCreationRun : public QObject
{
    Q_OBJECT

public:
    struct Content
    {
        QList<PickedFile> files;
        QStringList youtubeUrls;
        QList<NoteModel> notes;
    };

    SpaceCreationRun(ProviderContainer &providers, SpaceInfo spaceInfo);
    ~SpaceCreationRun() override;

    // The request options the transcript service is sent, fixed for the dialog's life.
    static const TranscriptRequestOptions transcriptOptions;
    // Why an item was not stored, as its line in the dialog says it; what the service or the backend
    // answered goes to the log.
    static const QString fileFailedText;
    // What a run that failed as a whole says, before the reason a server could not be reached or refused.
    static const QString runFailedText;
    static const QString videoFetchFailedText;
    static const QString videoStoreFailedText;
    static const QString noteFailedText;

    // Runs `run` over `content`. Gives the content dialog result, or none when the run was stopped.
    // A run that fails as a whole (nobody signed in, no temporary space, no item stored) throws a
    // NoticedFailure after the state went back to idle: runFailedText with its cause, or the first
    // item's reason when no item was stored; it may be started again.
    static QCoro::Task<std::optional<QJsonObject>> start(std::shared_ptr<SpaceCreationRun> run,
                                                         Content content);

    void stop();

    bool isUploading() const { return _isUploading; }
    bool isStopped() const { return m_stopped; }
    const QString &uploadStatus() const { return _uploadStatus; }
    const QString &progressDetail() const { return _progressDetail; }
    double uploadProgress() const { return _uploadProgress; }
    const std::optional<QString> &tempSpaceId() const { return _tempSpaceId; }
    const QList<YouTubeTranscriptResponse> &extractedTranscripts() const { return _extractedTranscripts; }
    const QList<SpaceCreationFailure> &failures() const { return m_failures; }
    // The error of the final update of the space or of a member addition; empty when it succeeded.
    const QString &completionError() const { return m_completionError; }

    // Settable so that tests can shorten the wait on a silent service.
    void setTranscriptClient(std::shared_ptr<YouTubeTranscriptClient> client);

Q_SIGNALS:
    void changed();
    void finished();

private:
    class Stopped;

    QCoro::Task<std::optional<QJsonObject>> _uploadAndProcessContent(Content content);
    QCoro::Task<std::optional<QString>> processFile(const PickedFile &file);
    QCoro::Task<void> processYouTubeUrl(const QString &url);
    QCoro::Task<YouTubeTranscriptResponse> _extractYouTubeTranscript(QString url);
    QCoro::Task<void> _processYouTubeTranscript(YouTubeTranscriptResponse response);
    QCoro::Task<void> _processSelectedNotes(QList<NoteModel> notes);
    QCoro::Task<void> _handleCompletedUpload();
    // The container the run was started with; throws Stopped once it is gone.
    ProviderContainer &providers() const;
    // Deletes the temporary space of a creation that stored nothing; a failure is only printed.
    QCoro::Task<void> removeTempSpace();
    QJsonObject resultMap(const Content &content, const QStringList &fileIds) const;

    void setStatus(const QString &status);
    void setProgress(const QString &status, double progress);
    void fail(const QString &item, const QString &reason);
    void throwIfStopped() const;

    QPointer<ProviderContainer> m_providers;
    SpaceInfo m_spaceInfo;
    QString _storageId;
    backend::SupabaseClient *m_client;
    std::shared_ptr<SpaceContentProcessor> m_contentProcessor;
    std::unique_ptr<SupabaseDocumentProcessor> _documentProcessor;
    std::shared_ptr<YouTubeTranscriptClient> m_transcripts;

    bool _isUploading = false;
    bool m_stopped = false;
    QString _uploadStatus;
    QString _progressDetail;
    double _uploadProgress = 0;
    std::optional<QString> _tempSpaceId;
    QList<YouTubeTranscriptResponse> _extractedTranscripts;
    QList<SpaceCreationFailure> m_failures;
    QString m_completionError;
};

} // namespace hl
