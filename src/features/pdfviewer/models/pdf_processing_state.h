#pragma once

#include <QString>

#include <optional>

namespace hl {

// The stages of one PDF's way into the library, in the order they are reached.
enum class PdfProcessingStatus { idle, uploading, extracting, embedding, storing, completed, error };

// Where one upload stands: its stage, the line describing the step, the fraction done, and what the
// stages produced. A field once set keeps its value until the state is reset.
struct PdfProcessingState
{
    struct Changes
    {
        std::optional<QString> errorMessage;
        std::optional<QString> message;
        std::optional<QString> pdfId;
        std::optional<double> progress;
        std::optional<QString> storageUrl;
    };

    PdfProcessingStatus status = PdfProcessingStatus::idle;
    std::optional<QString> message;
    double progress = 0.0;
    std::optional<QString> errorMessage;
    std::optional<QString> pdfId;
    std::optional<QString> storageUrl;

    // A new state at `status`; fields absent from `changes` keep their value.
    PdfProcessingState copyWith(PdfProcessingStatus status, const Changes &changes = {}) const;

    bool operator==(const PdfProcessingState &) const = default;
};

} // namespace hl
