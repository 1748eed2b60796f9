#pragma once

#include "features/automation/view_models/assistant_confirmation.h"

#include <QDialog>

namespace hl {

// Shows code the assistant wants to write into a cell or run, in full, and asks before it happens.
// Accepted only by its accept button; closing it in any other way declines.
class AssistantConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AssistantConfirmDialog(const AssistantConfirmation &confirmation, QWidget *parent = nullptr);
};

} // namespace hl
