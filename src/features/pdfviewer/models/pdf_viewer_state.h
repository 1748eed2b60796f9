#pragma once

#include <QString>

#include <optional>

namespace hl {

// The local copy of one stored PDF as the viewer needs it: loading, failed with a text, or ready at
// a path.
struct PdfViewerState
{
    bool loading = true;
    std::optional<QString> errorText;
    std::optional<QString> localPath;

    bool operator==(const PdfViewerState &) const = default;
};

} // namespace hl
