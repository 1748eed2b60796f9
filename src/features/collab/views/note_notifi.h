#pragma once

#include <QFrame>
#include <QStringList>

namespace hl {

// The help card of the notes workspace when nothing is open: the editor's typing commands.
class NoteNotifi : public QFrame
{
    Q_OBJECT
public:
    static const QString title;
    // One line per command, in the order shown.
    static const QStringList lines;

    explicit NoteNotifi(QWidget *parent = nullptr);
};

} // namespace hl
