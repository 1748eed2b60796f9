#pragma once

namespace hl {

// Makes the GL context that every later GL surface of the process shares with, unless there is one:
// the web engine hands its pages over as textures of that sharing. Call it before the web engine is
// loaded. Qt makes this context at start-up for an application made with Qt::AA_ShareOpenGLContexts,
// which loads the GL driver into every start; made here, it costs only the starts that show a page.
// Where no GL context can be made, the pages are drawn in software.
void shareGlContexts();

} // namespace hl
