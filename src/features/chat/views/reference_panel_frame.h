#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace hl {

// Space between the panel's edges and its cards.
inline constexpr int referenceCardsMargin = 12;

// Lays out a chat side panel of reference cards inside `panel` (named `panelName`): a light
// background with a rule at its left, a header of the title and a close button (object name
// "panelCloseButton"), and below it a scrolling column of cards (named `cardsName`). Returns that
// column; the caller adds its cards and the closing stretch.
QVBoxLayout *buildReferencePanelFrame(QWidget *panel, const QString &panelName, const QString &title,
                                      std::function<void()> onClose, const QString &cardsName);

} // namespace hl
