#pragma once

#include <QWidget>

namespace hl {

class WrappedLabel;

// A question of the user: plain wrapped text on a light-grey card at the right, at most 70 % of the
// window wide.
class QuestionCard : public QWidget
{
    Q_OBJECT
public:
    explicit QuestionCard(const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);
    void setMaximumCardWidth(int width);
    QString text() const;
    WrappedLabel *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitWidth();

    WrappedLabel *m_label;
    int m_maxWidth = 800;
};

} // namespace hl
