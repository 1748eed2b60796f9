#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace hl::llm {

using Embedding = QList<double>;

// Turns texts into vectors whose closeness follows their meaning. Failures are LlmException.
class Embeddings
{
public:
    Embeddings() = default;
    virtual ~Embeddings();
    Embeddings(const Embeddings &) = delete;
    Embeddings &operator=(const Embeddings &) = delete;

    // One vector per text, in the order of the texts.
    virtual QCoro::Task<QList<Embedding>> embedDocuments(QStringList texts) = 0;
    virtual QCoro::Task<Embedding> embedQuery(QString text) = 0;
};

} // namespace hl::llm
