#pragma once

#include <QDialog>

#include <optional>

class QIcon;

namespace hl {

struct ScriptNode;

// The menu of a canvas node, "Add to Scenario": make a script, add a stored one, and for a script
// node viewing its code and, for whoever may, editing it. Its result says which was chosen.
class ScriptNodeMenu : public QDialog
{
    Q_OBJECT
public:
    enum Choice { MakeCustomScript = 10, AddSavedScript, ViewCode, EditScript };

    ScriptNodeMenu(const ScriptNode &node, const std::optional<QString> &userId, QWidget *parent = nullptr);

private:
    // `icon` may be null: the emoji rows carry their mark in the title.
    void addEntry(const QString &objectName, const QIcon &icon, const QString &title, const QString &subtitle,
                  Choice choice, bool enabled = true);
};

} // namespace hl
