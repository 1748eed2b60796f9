#pragma once

#include "features/automation/views/browser_cards_model.h"

#include <optional>

namespace hl {

struct AutomationTemplateModel;

// One card of the template browser as drawn.
struct TemplateCardRow
{
    BrowserCardRow card;
    int nodeCount = 0;
    bool isPublic = false;

    static TemplateCardRow of(const AutomationTemplateModel &model, const std::optional<QString> &viewer);

    friend bool operator==(const TemplateCardRow &, const TemplateCardRow &) = default;
};

// The cards of one tab of the template browser, known by their templates' ids.
class TemplateCardsModel : public BrowserCardsModel<TemplateCardRow>
{
    Q_OBJECT
public:
    enum TemplateRole {
        NodeCountRole = FirstKindRole,
        PublicRole,
    };

    using BrowserCardsModel::BrowserCardsModel;

private:
    QVariant kindData(const TemplateCardRow &row, int role) const override;
};

} // namespace hl
