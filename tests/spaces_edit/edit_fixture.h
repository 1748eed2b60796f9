#pragma once

#include "features/notes/models/note_model.h"
#include "features/spaces/models/space_model.h"
#include "support/doc_fakes/fake_document_parse_server.h"
#include "support/llm_fakes/fake_embeddings_server.h"
#include "support/llm_fakes/fake_http_server.h"
#include "support/spaces/spaces_user.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace hl::test {

// A space of "minji" with every outside service of the edit road on loopback: the embeddings API,
// the document-parse API and the transcript service, which answers every address with `transcript`
// (or refuses it with `transcriptStatus`).
class EditFixture
{
public:
    EditFixture();
    ~EditFixture();

    SpacesUser &owner() { return *m_owner; }
    SpacesUser &user(const QString &name);
    const SpaceModel &space() const { return m_space; }
    FakeEmbeddingsServer &embeddings() { return *m_embeddings; }
    FakeDocumentParseServer &parser() { return *m_parser; }
    FakeHttpServer &transcripts() { return *m_transcripts; }

    QJsonObject transcript;
    int transcriptStatus = 200;

    // Reads the space again (its members included).
    SpaceModel reloadSpace();

    // "file_name|file_ext|status|chunks_count" of every file row of the space, by name then id.
    QStringList fileRows() const;
    // The number of chunk rows of the space per file id.
    int chunkCount(const QString &fileId) const;
    int chunkCount() const;
    QStringList objects() const;
    // Member user ids with their roles, "<id>:<role>", sorted.
    QStringList memberRows() const;

    static NoteModel note(const QString &id, const QString &title, const QString &text);

private:
    std::unique_ptr<SpacesUser> m_owner;
    QList<std::shared_ptr<SpacesUser>> m_others;
    std::unique_ptr<FakeEmbeddingsServer> m_embeddings;
    std::unique_ptr<FakeDocumentParseServer> m_parser;
    std::unique_ptr<FakeHttpServer> m_transcripts;
    SpaceModel m_space;
};

// A paragraph long enough to make a chunk of its own.
QString longParagraph(const QString &word);

} // namespace hl::test
