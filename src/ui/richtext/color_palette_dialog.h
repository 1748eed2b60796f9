#pragma once

#include <QDialog>

namespace hl::richtext {

// The colour dialog of the selection toolbar: four columns of round swatches in palette order. A
// tap on a swatch reports its stored value and closes the dialog; dismissing it reports nothing.
class ColorPaletteDialog : public QDialog
{
    Q_OBJECT
public:
    ColorPaletteDialog(const QString &title, QWidget *parent);

Q_SIGNALS:
    void colorChosen(const QString &value);
};

} // namespace hl::richtext
