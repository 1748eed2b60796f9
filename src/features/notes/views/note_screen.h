#pragma once

#include <QLabel>

namespace hl {

// The notes workspace. Until the page itself is built it only shows its name.
class NoteScreen : public QLabel
{
    Q_OBJECT
public:
    explicit NoteScreen(QWidget *parent = nullptr);
};

} // namespace hl
