#pragma once

#include "features/ai/models/streamed_response_data.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Everything one answer stream gave: its items and, when it failed, the failure's message.
struct StreamResult
{
    QList<hl::StreamedResponseData> items;
    std::optional<QString> failure;

    // One line per item: "text:Hel", "error:…", "progress:<action>|<description>|<detailsDisplay>",
    // "urls:<referenced count>/<search result count>".
    QStringList described() const;
};

// Reads the stream to its end, catching its failure.
QCoro::Task<StreamResult> readAll(QCoro::AsyncGenerator<hl::StreamedResponseData> stream);

// `actual` matches `expected` line by line; an expected line ending in "*" matches any line starting
// with what comes before the star.
bool matchesLines(const QStringList &actual, const QStringList &expected);
