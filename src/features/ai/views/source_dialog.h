#pragma once

#include "features/ai/views/chat_icon.h"

#include <QDialog>
#include <QString>

class QVBoxLayout;

namespace hl {

// The frame the answer's source dialogs share: white with rounded corners, a header with a coloured
// icon, the title and a close button, a divider, then the dialog's own content.
class SourceDialog : public QDialog
{
    Q_OBJECT
public:
    SourceDialog(const QString &title, ChatIcon icon, const QColor &iconColour, QSize size,
                 QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Where the content goes, below the divider.
    QVBoxLayout *content() const { return m_content; }
    // A scrolling column for cards, added to the content; its layout is returned.
    QVBoxLayout *addScrollingColumn(int spacing);

private:
    QVBoxLayout *m_content;
};

} // namespace hl
