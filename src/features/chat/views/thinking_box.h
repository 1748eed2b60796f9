#pragma once

#include <QFrame>

class QLabel;

namespace hl {

// The model's reasoning above a web-search answer: "Thinking..." over the text in grey italics.
class ThinkingBox : public QFrame
{
    Q_OBJECT
public:
    explicit ThinkingBox(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_text;
};

} // namespace hl
