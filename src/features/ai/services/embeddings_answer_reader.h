#pragma once

#include <QByteArrayView>
#include <QList>

namespace hl {

// Reads the vectors out of an embeddings answer ({"data":[{"index":0,"embedding":[...]}, ...]}) in one
// pass over its bytes, numbers straight into doubles. An answer for a batch holds about a hundred
// thousand numbers; a JSON document tree of them costs several times the reading itself.
class EmbeddingsAnswerReader
{
public:
    // The vectors in input order (each item's "index"), exactly `expected` of them. Members other than
    // "data", "index" and "embedding" are skipped. Throws AppException naming what is wrong: text that
    // is no JSON (with its byte offset), the wrong number of embeddings, missing or repeated indexes, an
    // embedding that is no array, or a value in it that is no number.
    static QList<QList<double>> read(QByteArrayView body, qsizetype expected);
};

} // namespace hl
