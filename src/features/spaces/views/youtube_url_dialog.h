#pragma once

#include <QDialog>

class QLineEdit;

namespace hl {

// "YouTube URL 추가": one address field. The text lives in the caller's string, so that "취소" keeps
// what was typed for the next opening.
class YouTubeUrlDialog : public QDialog
{
    Q_OBJECT

public:
    YouTubeUrlDialog(QString &text, QWidget *parent);

    QLineEdit *field() const { return m_field; }

private:
    QLineEdit *m_field;
};

} // namespace hl
