#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace hl {

class ElidedLabel;
class ModelDropdown;

// The 60-pixel bar over the messages: the model picker, the open room's title and its save star.
class ChatHeader : public QWidget
{
    Q_OBJECT
public:
    ChatHeader(std::function<void(const QString &)> onModelChosen, const QString &model,
               QWidget *parent = nullptr);

    void setModel(const QString &model);
    void setTitle(const QString &title);
    void setSaved(bool saved);

    QString title() const;
    ModelDropdown *modelDropdown() const { return m_model; }
    QToolButton *starButton() const { return m_star; }

Q_SIGNALS:
    void starPressed();

private:
    ModelDropdown *m_model;
    ElidedLabel *m_title;
    QToolButton *m_star;
};

} // namespace hl
