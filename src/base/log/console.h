#pragma once

#include <QLoggingCategory>
#include <QString>

// The logging area of the code being compiled, one per library ("hl.notes", "hl.backend", ...): the
// build defines it per target (cmake/HearthloomTargets.cmake). The base library goes without, since it
// builds the precompiled header other targets share, and a definition there would clash with theirs.
#ifndef HL_LOG_AREA
#define HL_LOG_AREA "hl.base"
#endif

namespace hl {

// The product's console output: plain lines, no log file. Never pass keys, tokens or PINs. Each line is
// an info message of its area, so QT_LOGGING_RULES can silence an area ("hl.notes=false") or keep only
// its failures ("hl.*.info=false"); ConsoleOutput prints the enabled ones on stdout as they are.
void printLine(const QLoggingCategory &area, const QString &line);

// A failure's technical detail (an HTTP status, a database error) as a warning of its area, so that a
// log shows failures apart from the info lines of ordinary work. Never pass keys, tokens or PINs.
void printWarning(const QLoggingCategory &area, const QString &line);

// The area of this target. Static, so that every library keeps its own although the header is shared.
static inline const QLoggingCategory &logArea()
{
    static const QLoggingCategory area(HL_LOG_AREA, QtInfoMsg);
    return area;
}

// A line in the area of the calling code.
static inline void printLine(const QString &line)
{
    printLine(logArea(), line);
}

// A warning in the area of the calling code.
static inline void printWarning(const QString &line)
{
    printWarning(logArea(), line);
}

} // namespace hl
