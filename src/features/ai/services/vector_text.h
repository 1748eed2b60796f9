#pragma once

#include <QList>
#include <QString>

namespace hl {

// A vector in the text form of the vector column, "[0.1,-0.2,...]": each component at the single
// precision the column keeps, written shortest, so that reading it back gives the same float. One
// string per vector instead of 1,536 JSON numbers keeps the rows of a long document quick to write
// and to read on the other side.
QString vectorText(const QList<double> &vector);

} // namespace hl
