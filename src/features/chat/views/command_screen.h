#pragma once

#include <QLabel>

namespace hl {

// The AI chat workspace, the first page after sign-in. Until the page itself is built it only shows its name.
class CommandScreen : public QLabel
{
    Q_OBJECT
public:
    explicit CommandScreen(QWidget *parent = nullptr);
};

} // namespace hl
