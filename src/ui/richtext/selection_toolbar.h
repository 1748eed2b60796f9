#pragma once

#include <QWidget>

class QComboBox;
class QToolButton;

namespace hl::richtext {

class RichTextController;

// The floating toolbar over a selection: heading menu (normal, h1-h3), bold, italic and underline
// toggles, alignment menu, text and background colour. Every control formats the controller's
// selection; the controls show the selection's style.
class SelectionToolbar : public QWidget
{
    Q_OBJECT
public:
    SelectionToolbar(RichTextController *controller, QWidget *parent);

    // "normal", "h1", "h2" or "h3": header levels 4 and 5 show as "normal".
    QString _getCurrentHeaderValue() const;
    // "left", "center", "right" or "justify"; "left" when the selection has none of them.
    QString _getSelectedAlignment() const;

    QComboBox *headingMenu() const { return m_heading; }
    QToolButton *toggleButton(const QString &key) const;
    QToolButton *alignmentButton() const { return m_alignment; }
    QToolButton *textColorButton() const { return m_textColor; }
    QToolButton *backgroundColorButton() const { return m_background; }

    // Shows the selection's style on the controls.
    void refresh();

private:
    void chooseHeading(const QString &value);
    void toggle(const QString &key);
    void openColorDialog(const QString &title, const QString &key);

    RichTextController *m_controller;
    QComboBox *m_heading;
    QList<std::pair<QString, QToolButton *>> m_toggles;
    QToolButton *m_alignment;
    QToolButton *m_textColor;
    QToolButton *m_background;
};

} // namespace hl::richtext
