#pragma once

#include <QString>
#include <QStringList>

namespace hl {

// A question broken into search queries by the model.
struct MultiQueryResult
{
    QStringList queries;
    // "single" or "multiple" as the model answered; other texts are kept unchanged.
    QString strategy;
    // The model's explanation, possibly empty.
    QString reasoning;

    friend bool operator==(const MultiQueryResult &, const MultiQueryResult &) = default;
};

} // namespace hl
