#pragma once

class QLabel;
class QWidget;

namespace hl {

// "처리 실패" in red, said by a listed file whose text never reached the chunk store: the same mark
// wherever a space's files are listed.
QLabel *fileFailureMark(QWidget *parent);

} // namespace hl
