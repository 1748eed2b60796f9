#pragma once

#include <QtGlobal>

namespace hl {

// While it lives, the product's console lines (messages of the hl.* areas, see printLine) go to
// standard output as plain lines, one write each, flushed; every other message goes to the handler
// that was there before. Made at the start of each main, and again wherever a later handler (a test
// framework's) would take the lines over; ends by putting the previous handler back.
class ConsoleOutput
{
public:
    ConsoleOutput();
    ~ConsoleOutput();

    ConsoleOutput(const ConsoleOutput &) = delete;
    ConsoleOutput &operator=(const ConsoleOutput &) = delete;

private:
    QtMessageHandler m_replaced;
    QtMessageHandler m_outerForward;
};

} // namespace hl
