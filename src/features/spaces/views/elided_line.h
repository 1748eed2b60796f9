#pragma once

#include <QLabel>

namespace hl {

// A one-line label that cuts its text with an ellipsis to the width it is given; the whole text is
// its tooltip.
class ElidedLine : public QLabel
{
    Q_OBJECT

public:
    ElidedLine(const QString &text, QWidget *parent);

    const QString &fullText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_text;
};

} // namespace hl
