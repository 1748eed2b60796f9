#pragma once

#include "features/automation/view_models/script_cloud_save_view_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace hl {

class CodeCellCard;
class DragHandle;
class EnhancedChatDrawer;
class CustomScriptEditViewModel;
class ProviderContainer;
class ScriptCloudSaveViewModel;

// What the editor opens on: the edited script's name and the code of its cells, and the stored
// script it came from with that script's owner and sharing, when it has them.
struct EditedScript
{
    QString name;
    QStringList cellCodes;
    std::optional<QString> originalScriptId;
    std::optional<QString> ownerId;
    ScriptSharing sharing;
};

// The notebook-style editor of one script: a name, cells that run one by one or all in order in the
// editor's own Python session, and Save (or Update) handing the script back to its host.
class CustomScriptEditPanel : public QWidget
{
    Q_OBJECT
public:
    CustomScriptEditPanel(ProviderContainer &providers, std::optional<EditedScript> edited,
                          QWidget *parent = nullptr);
    ~CustomScriptEditPanel() override;

    CustomScriptEditViewModel &viewModel() const { return *m_viewModel; }
    // The AI assistant's drawer while it is open, else null.
    EnhancedChatDrawer *chatDrawer() const { return m_drawer; }
    int chatDrawerWidth() const { return m_drawerWidth; }

    // Opens the AI assistant's drawer beside the cells, or closes it; a closed drawer forgets its
    // conversation, the width stays.
    void _toggleChatDrawer();
    // A drag of the handle by dx: leftwards widens the drawer, within its range for this window.
    void _resizeChatDrawer(int dx);

Q_SIGNALS:
    // The name to store (the field's text, or "Custom Script" when it is blank) and every cell's code.
    void saveRequested(const QString &name, const QStringList &cellCodes);
    void closeRequested();

private:
    void insertCard(int index);
    void showCard(int index);
    void showAllCards();
    void showSessionState();
    void save();
    // Stores the cells in the shared script library, as the user chooses in the save dialog.
    QCoro::Task<void> _saveToSupabase();
    int indexOfCard(const CodeCellCard *card) const;
    // Where a card dragged by its grip to `globalPosition` goes: the number of the other cards whose
    // middle lies above it.
    int dropIndex(const CodeCellCard *dragged, const QPoint &globalPosition) const;
    void showDropTarget(const CodeCellCard *dragged, const QPoint &globalPosition);
    void dropCard(CodeCellCard *dragged, const QPoint &globalPosition);

    ProviderContainer &m_providers;
    std::unique_ptr<CustomScriptEditViewModel> m_viewModel;
    ScriptCloudSaveViewModel *m_cloudSave;
    bool m_isEditing;
    QLabel *m_sessionChip;
    QLineEdit *m_name;
    QVBoxLayout *m_cellsLayout;
    QList<CodeCellCard *> m_cards;
    QWidget *m_dropLine;
    QHBoxLayout *m_row;
    QToolButton *m_assistantButton;
    DragHandle *m_drawerHandle;
    EnhancedChatDrawer *m_drawer = nullptr;
    int m_drawerWidth;
    bool m_readingSharing = false;
};

} // namespace hl
