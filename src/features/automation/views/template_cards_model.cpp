/*
 * Turns a template and the viewer's id into the row a card is drawn from, and answers the roles
 * that only template cards have.
 */
#include "features/automation/views/template_cards_model.h"

#include "features/automation/models/automation_template_model.h"

namespace hl {

TemplateCardRow TemplateCardRow::of(const AutomationTemplateModel &model,
                                    const std::optional<QString> &viewer)
{
    // With nobody signed in, no card counts as the viewer's own.
    const bool own = viewer && *viewer == model.createdBy;
    return {.card = BrowserCardRow::of(model, model.createdBy, own),
            .nodeCount = model.nodeCount(),
            .isPublic = model.isPublic};
}

QVariant TemplateCardsModel::kindData(const TemplateCardRow &row, int role) const
{
    switch (role) {
    case NodeCountRole:
        return row.nodeCount;
    case PublicRole:
        return row.isPublic;
    default:
        return {};
    }
}

} // namespace hl

#include "moc_template_cards_model.cpp"
