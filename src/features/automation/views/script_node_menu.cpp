/*
 * Builds a dialog with one button per action offered on a canvas node and closes with the chosen
 * action as its result code. The constructor adds the entries through addEntry, which needs the
 * layout to be in place already. The code entries appear only for a custom script, and editing
 * stays visible but disabled when the user may not do it.
 */
#include "features/automation/views/script_node_menu.h"

#include "features/automation/models/script_node.h"
#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

ScriptNodeMenu::ScriptNodeMenu(const ScriptNode &node, const std::optional<QString> &userId, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("scriptNodeMenu"));
    setWindowTitle(QStringLiteral("Add to Scenario"));
    setStyleSheet(QStringLiteral("QDialog { background: %1; } QLabel { color: %2; }"
                                 " QPushButton { color: %2; background: %3; text-align: left; padding: 8px;"
                                 " border: none; border-radius: 6px; } QPushButton:disabled { color: %4; }")
                      .arg(theme::darkDialog.name(), theme::textOnDark.name(), theme::darkDialogRaised.name(),
                           theme::grey.name()));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Add to Scenario"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    layout->addWidget(title);

    addEntry(QStringLiteral("makeCustomScript"), QIcon(), QStringLiteral("🔧  Make Custom Script"), QString(),
             MakeCustomScript);
    addEntry(QStringLiteral("addSavedScript"), QIcon(), QStringLiteral("📚  Add Saved Script"),
             QStringLiteral("From cloud storage"), AddSavedScript);
    if (node.isCustomScript) {
        addEntry(QStringLiteral("viewCode"), glyphIcon(Glyph::Eye, theme::textOnDark),
                 QStringLiteral("View Code"), QString(), ViewCode);
        // Both rows stand for EditScript but have different object names, so they can be told
        // apart; the disabled one emits no click and can't return the choice.
        if (node.canEdit(userId))
            addEntry(QStringLiteral("editScript"), glyphIcon(Glyph::Pencil, theme::textOnDark),
                     QStringLiteral("Edit Script"), QString(), EditScript);
        else
            addEntry(QStringLiteral("editRestricted"), glyphIcon(Glyph::Blocked, theme::textOnDark),
                     QStringLiteral("Edit Restricted"), QStringLiteral("You cannot edit this script"),
                     EditScript, false);
    }
}

void ScriptNodeMenu::addEntry(const QString &objectName, const QIcon &icon, const QString &title,
                              const QString &subtitle, Choice choice, bool enabled)
{
    auto *entry = new QPushButton(icon, subtitle.isEmpty() ? title : title + u'\n' + subtitle, this);
    entry->setObjectName(objectName);
    entry->setEnabled(enabled);
    // done closes the dialog and makes exec return the number. Choice starts at 10, clear of
    // Rejected (0) and Accepted (1), so dismissing the menu can't be taken for a choice.
    connect(entry, &QPushButton::clicked, this, [this, choice] { done(choice); });
    layout()->addWidget(entry);
}

} // namespace hl

#include "moc_script_node_menu.cpp"
