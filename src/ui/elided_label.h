#pragma once

#include <QLabel>
#include <QSize>
#include <QString>

class QEvent;
class QResizeEvent;

namespace hl {

// A one-line label that shows its whole text when there is room for it and cuts it with "…" when
// there is not: it asks a layout for the whole text's width and makes do with less.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int marginsWidth() const;
    void elide();

    QString m_text;
};

} // namespace hl
