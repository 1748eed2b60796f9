#pragma once

#include <QWidget>

namespace hl {

// The red PDF mark beside a PDF's name: a document shape with "PDF" on it.
class PdfMark : public QWidget
{
    Q_OBJECT
public:
    explicit PdfMark(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace hl
