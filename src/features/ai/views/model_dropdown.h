#pragma once

#include <QColor>
#include <QComboBox>
#include <QString>

#include <functional>

namespace hl {

// The three places the picker is shown, each with its own colours.
enum class ModelDropdownLook {
    NoteSidePanel, // light menu, small black text
    DarkDrawer,    // the coding-assistant drawer: dark grey menu, small white text
    CommandScreen, // the AI chat workspace: rounded dark menu, white value, grey arrow
};

// The chat-model picker: the catalogue's display names in order, no underline. The shown value is
// the one given, or the one last chosen; choosing an entry hands its name to the callback.
class ModelDropdown : public QComboBox
{
    Q_OBJECT
public:
    ModelDropdown(std::function<void(const QString &)> onChanged, const QString &current,
                  ModelDropdownLook look, QWidget *parent = nullptr);

    QString currentModel() const { return m_current; }
    void setCurrentModel(const QString &displayName);

    ModelDropdownLook look() const { return m_look; }
    QColor menuBackground() const;
    // The colour of the menu entry at `row`.
    QColor entryColor(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(int row);
    void applyLook();
    void recolourEntries();
    QColor valueColor() const;
    QColor arrowColor() const;
    int menuRadius() const;

    std::function<void(const QString &)> m_onChanged;
    QString m_current;
    ModelDropdownLook m_look;
};

// The picker as the chat screens ask for it: the command-screen look wins over the dark one.
ModelDropdown *createModelDropdown(std::function<void(const QString &)> onChanged, const QString &current,
                                   bool isCommandScreen = false, bool isDarkTheme = false,
                                   QWidget *parent = nullptr);

} // namespace hl
