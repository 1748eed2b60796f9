/*
 * Picks a model's family by exact, case-sensitive comparison of its display name, so a newly
 * offered or renamed model gets Default until it is listed here.
 */
#include "features/ai/services/model_family.h"

namespace hl {

ModelFamily modelFamilyOf(const QString &displayName)
{
    if (displayName == u"Gemini-2.5-pro" || displayName == u"Gemini-2.5-flash")
        return ModelFamily::Gemini;
    if (displayName == u"Claude-4-sonnet" || displayName == u"Claude-3.5-haiku")
        return ModelFamily::Claude;
    return ModelFamily::Default;
}

} // namespace hl
