#pragma once

#include "features/spaces/models/space_file_info.h"

#include <QFrame>

class QPushButton;

namespace hl {

// One stored file of a space in the detail view. A file shows its kind's icon, its name, its type and
// "열기", the only part that opens it; a linked entry (a video) shows its title and author, and a
// click anywhere on it opens the link. An entry whose processing failed says so.
class SpaceFileCard : public QFrame
{
    Q_OBJECT

public:
    SpaceFileCard(const SpaceFileInfo &file, QWidget *parent = nullptr);

    const SpaceFileInfo &file() const { return m_file; }
    bool isLink() const { return m_file.isYouTube(); }
    QPushButton *openButton() const { return m_open; }

Q_SIGNALS:
    void openRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildFileCard();
    void buildLinkCard();

    SpaceFileInfo m_file;
    QPushButton *m_open;
};

} // namespace hl
