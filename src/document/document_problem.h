#pragma once

#include <QString>

namespace hl::document {

// Something wrong with a stored document that reading it put up with.
struct DocumentProblem
{
    // Index of the element in the stored list; -1 for the document as a whole.
    qsizetype index = -1;
    QString message;

    friend bool operator==(const DocumentProblem &, const DocumentProblem &) = default;
};

} // namespace hl::document
