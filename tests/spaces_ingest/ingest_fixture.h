#pragma once

#include "features/spaces/models/space_info.h"
#include "support/doc_fakes/fake_document_parse_server.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/spaces/spaces_user.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace hl {
class SpaceFileDialog;
}

namespace hl::test {

// A signed-in user "minji" with a window for widgets built with her providers, over the local backend
// and its spreadsheet parser and transcript service (captions from the shared fake caption source),
// the fake document-parse API (every document reads as `documentText`) and the fake embeddings API.
class IngestFixture
{
public:
    static const QString documentText;

    IngestFixture();
    ~IngestFixture();

    SpacesUser &me() { return *m_me; }
    QWidget &window() { return *m_window; }
    FakeEmbeddingsServer &embeddings() { return *m_embeddings; }

    // What the new-space dialog would hand over for a space called `title`.
    SpaceInfo spaceInfo(const QString &title, const QStringList &memberIds = {}) const;
    // The content dialog over the window, shown, with its notes loaded.
    SpaceFileDialog *openDialog(const SpaceInfo &info);
    // A note of this user; returns its id.
    QString createNote(const QString &title, const QString &text);

private:
    std::unique_ptr<FakeDocumentParseServer> m_parser;
    std::unique_ptr<FakeEmbeddingsServer> m_embeddings;
    std::unique_ptr<SpacesUser> m_me;
    std::unique_ptr<QWidget> m_window;
};

// Superuser reads of what a run left.
struct FileRowState
{
    QString fileName;
    QString fileExt;
    QString status;
    int chunksCount = 0;
    int storedChunks = 0;
};
QList<FileRowState> fileRowsOf(const QString &spaceId);
// The space whose storage folder is `storageId`, or empty.
QString spaceIdByStorage(const QString &storageId);
// The file ids of the space's chunks that the search function finds for `query`, as `userClient`.
QStringList searchHits(backend::SupabaseClient &userClient, const QString &spaceId, const QString &query);

// Starts the dialog's run with its "추가" button.
void pressAdd(SpaceFileDialog &dialog);

} // namespace hl::test
