#pragma once

#include <QLabel>
#include <QString>

class QTextLayout;

namespace hl {

// The large bold title of an account page. A title wider than its place wraps, at a word boundary
// where it can and inside a word that is wider than a whole line, so no part of it is cut off; the
// layout gives it the height its lines need. Leading blanks indent every line, not just the first.
class PageTitle : public QLabel
{
    Q_OBJECT
public:
    explicit PageTitle(const QString &text, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Breaks the text into lines of at most `width`; gives the height of all lines.
    qreal layOut(QTextLayout &layout, qreal width) const;
};

// A PageTitle, as every account page makes it.
QLabel *makePageTitle(const QString &text, QWidget *parent);

} // namespace hl
