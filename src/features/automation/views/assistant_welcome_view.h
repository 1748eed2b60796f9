#pragma once

#include <QWidget>

namespace hl {

// What a new conversation of the coding assistant shows: what it does and four questions to start with.
class AssistantWelcomeView : public QWidget
{
    Q_OBJECT
public:
    explicit AssistantWelcomeView(QWidget *parent = nullptr);
};

} // namespace hl
