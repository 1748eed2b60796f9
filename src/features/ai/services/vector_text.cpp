#include "features/ai/services/vector_text.h"

#include <QByteArray>

#include <charconv>

namespace hl {

namespace {

// The longest shortest form of a float ("-1.17549435e-38") and a comma, with room to spare.
constexpr qsizetype vectorTextComponentLimit = 24;

} // namespace

QString vectorText(const QList<double> &vector)
{
    // Written into storage sized once, through a pointer: a component costs one conversion and
    // no growth checks.
    QByteArray text(vector.size() * vectorTextComponentLimit + 2, Qt::Uninitialized);
    char *out = text.data();
    char *const end = out + text.size();
    *out++ = '[';
    const double *component = vector.constData();
    for (qsizetype index = 0; index < vector.size(); ++index) {
        if (index > 0)
            *out++ = ',';
        out = std::to_chars(out, end, float(component[index])).ptr;
    }
    *out++ = ']';
    return QString::fromLatin1(text.constData(), out - text.constData());
}

} // namespace hl
