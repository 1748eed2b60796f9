#pragma once

#include "ui/richtext/carried_operations.h"
#include "ui/richtext/document_snapshot.h"
#include "ui/richtext/line_runs.h"

#include <QObject>

class QTextDocument;

namespace hl::richtext {

// The lines of one text document, each read once and kept until it changes, so that a snapshot of a
// long note costs a walk over its lines rather than a read of every character. A child of its
// document: it lives, and moves between threads, with it. It hears of changes only once the document
// has a layout (a text document without one announces none).
class LineCache : public QObject
{
    Q_OBJECT
public:
    explicit LineCache(QTextDocument *document);

    // Reads every line not kept yet: a worker that builds a long document fills it there.
    void fill();
    // What the document holds now, and the carried elements with it.
    DocumentSnapshot snapshot(const CarriedOperations &carried);

private:
    void forget(int position, int removed, int added);

    QTextDocument *m_document;
    LineReader m_reader;
};

} // namespace hl::richtext
