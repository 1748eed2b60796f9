#pragma once

#include <QString>

namespace expected {

// The mind-map system message written out whole: the format lines word for word as the product
// states them, so that a changed line, blank or line feed shows.
QString markmapSystemMessage();
// The user message for the text "원문".
QString markmapUserMessageForOriginal();

} // namespace expected
