#pragma once

#include <QByteArray>

namespace hl::test {

// One step of a streamed response body as a fake writes it.
struct StreamStep
{
    enum class Kind {
        Bytes,  // one HTTP chunk of `bytes`
        Pause,  // wait `milliseconds` before the next step
        Hold,   // wait until the fake's releaseHold()
        CutOff, // drop the connection without ending the body
    };

    Kind kind = Kind::Bytes;
    QByteArray bytes;
    int milliseconds = 0;
};

} // namespace hl::test
