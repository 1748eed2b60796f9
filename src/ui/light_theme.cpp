/*
 * Gives the application its look in three layers: the Fusion style, a palette, and a style sheet
 * for the parts the palette cannot shape. The colours come from the theme constants, so the
 * palette and the sheet agree as long as both read them from there. The helpers only build values;
 * applyLightTheme alone touches the application.
 */
#include "ui/light_theme.h"

#include "ui/theme_colors.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace hl {
namespace {

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, theme::pageBackground);
    palette.setColor(QPalette::Base, theme::pageBackground);
    palette.setColor(QPalette::AlternateBase, theme::lightGrey);
    palette.setColor(QPalette::WindowText, theme::text);
    palette.setColor(QPalette::Text, theme::text);
    palette.setColor(QPalette::Button, theme::lightGrey);
    palette.setColor(QPalette::ButtonText, theme::text);
    palette.setColor(QPalette::PlaceholderText, theme::hint);
    palette.setColor(QPalette::Highlight, theme::selection);
    // The selection is a light tint, so selected text keeps its own colour.
    palette.setColor(QPalette::HighlightedText, theme::text);
    palette.setColor(QPalette::Link, theme::blue);
    // The calls above set a role for every colour group, the disabled one included, so this loop
    // has to come after them or its grey would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, theme::grey);
    return palette;
}

// `alpha` runs from 0 to 255, as Qt style sheets read it: 20 is about 8 % and 60 about 24 %.
QString cssColour(QColor colour, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(alpha);
}

QString lightStyleSheet()
{
    const QString lightBlue = theme::lightBlue.name();
    const QString grey = theme::grey.name();
    const QString lightGrey = theme::lightGrey.name();
    const QString blue = theme::blue.name();
    const QString hover = cssColour(theme::lightBlue, 20);
    const QString splash = cssColour(theme::lightBlue, 60);
    const QString focus = theme::focus.name();
    // The arguments fill %1 to %7 in the order given, so a new colour goes at the end of the list.
    // Buttons carry a transparent border from the start, so focus only recolours it and nothing
    // shifts. The pressed rule stands after the hover rule because a pressed button is usually
    // hovered too, and of equal rules the later wins.
    return QStringLiteral(
               "QDialog { background-color: %3; }"
               "QToolBar, *[appBar=\"true\"] { background-color: %3; border: none; }"
               "QLineEdit { background: transparent; border: none;"
               "  border-bottom: 1px solid %2; padding: 4px 0px; }"
               "QLineEdit:focus { border-bottom: 1px solid %4; }"
               "QComboBox QLineEdit, QAbstractSpinBox QLineEdit { border: none; padding: 0px; }"
               "QPushButton:flat, QDialogButtonBox QPushButton { color: %1; background: transparent;"
               "  border: 1px solid transparent; border-radius: 4px; padding: 5px 11px; }"
               "QPushButton:flat:focus, QDialogButtonBox QPushButton:focus { border-color: %7; }"
               "QPushButton:flat:hover, QDialogButtonBox QPushButton:hover {"
               "  background: %5; }"
               "QPushButton:flat:pressed, QDialogButtonBox QPushButton:pressed {"
               "  background: %6; }"
               "QPushButton:flat:disabled, QDialogButtonBox QPushButton:disabled { color: %2; }")
        .arg(lightBlue, grey, lightGrey, blue, hover, splash, focus);
}

} // namespace

// The application takes ownership of the style it is given, so nothing here deletes it.
void applyLightTheme(QApplication &app)
{
    // One style everywhere, so the palette and the style sheet look the same on every desktop.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(lightPalette());
    app.setStyleSheet(lightStyleSheet());
}

} // namespace hl
