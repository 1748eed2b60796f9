/*
 * Derives the next state from a copy of the current one; since an absent field means "keep", a
 * text or id can be replaced this way but not cleared.
 */
#include "features/pdfviewer/models/pdf_processing_state.h"

namespace hl {

PdfProcessingState PdfProcessingState::copyWith(PdfProcessingStatus newStatus, const Changes &changes) const
{
    PdfProcessingState next = *this;
    next.status = newStatus;
    if (changes.errorMessage)
        next.errorMessage = changes.errorMessage;
    if (changes.message)
        next.message = changes.message;
    if (changes.pdfId)
        next.pdfId = changes.pdfId;
    if (changes.progress)
        next.progress = *changes.progress;
    if (changes.storageUrl)
        next.storageUrl = changes.storageUrl;
    return next;
}

} // namespace hl
