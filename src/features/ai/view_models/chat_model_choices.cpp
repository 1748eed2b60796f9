/*
 * Passes on the names LLMModelService gives, unfiltered and in its order.
 */
#include "features/ai/view_models/chat_model_choices.h"

#include "features/ai/services/llm_model_service.h"

namespace hl {

QStringList chatModelChoices()
{
    return LLMModelService::modelNames();
}

} // namespace hl
