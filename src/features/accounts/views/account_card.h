#pragma once

#include <QPixmap>
#include <QWidget>

class QFrame;
class QVBoxLayout;

namespace hl {

// The look of the account pages: a light grey page with one white card in its centre (rounded
// corners, soft shadow, 350 to 380 wide and 350 to 500 high). Pages put their form into content().
class AccountCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumCardWidth = 350;
    static constexpr int maximumCardWidth = 380;
    static constexpr int minimumCardHeight = 350;
    static constexpr int maximumCardHeight = 500;

    explicit AccountCard(QWidget *parent = nullptr);

    QFrame *card() const { return m_card; }
    QVBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QPixmap shadowPixmap(qreal pixelRatio);

    QFrame *m_card;
    QVBoxLayout *m_content;
};

} // namespace hl
