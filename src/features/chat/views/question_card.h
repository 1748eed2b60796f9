#pragma once

#include <QWidget>

class QLabel;

namespace hl {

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
    QLabel *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitWidth();

    QLabel *m_label;
    int m_maxWidth = 800;
};

} // namespace hl
