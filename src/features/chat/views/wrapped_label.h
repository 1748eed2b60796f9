#pragma once

#include <QHash>
#include <QLabel>

namespace hl {

// A word-wrapping label that remembers its height for each width it was asked about until its text or
// font changes. A list of hundreds of messages asks every label again on each pass of its layout, and
// a plain label lays its text out anew for every answer.
class WrappedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget *parent = nullptr);

    void setWrappedText(const QString &text);
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    mutable QHash<int, int> m_heights;
};

} // namespace hl
