/*
 * Builds the form shown before a script is stored and gathers its fields into one choice when the
 * user confirms. The fields sit in a scrolling column, with the buttons below it so that they stay
 * in reach. The question whether to update or copy is added only for the owner of a script already
 * on the server; without it the choice is never an update. Saving fills the choice before
 * accepting, so a caller can read it once the dialog is accepted, while cancelling leaves it
 * empty.
 */
#include "features/automation/views/script_save_dialog.h"

#include "features/automation/models/script_access.h"
#include "features/automation/views/markdown_description_editor.h"
#include "features/automation/views/sharing_settings_box.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int maxTitleLength = 100;

// Surrounding spaces are dropped and a blank name gets a default, so the field opens with a title
// that can be saved.
QString initialTitle(const QString &initialName)
{
    const QString trimmed = initialName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Custom Script") : trimmed;
}

} // namespace

ScriptSaveDialog::ScriptSaveDialog(const QString &initialName, bool isExistingServerScript, bool isOwner,
                                   const std::optional<ScriptSharing> &currentSharing, QWidget *parent)
    : QDialog(parent)
    , m_title(new QLineEdit(initialTitle(initialName)))
    , m_sharing(new SharingSettingsBox(
          QStringLiteral("Make this script public"), QStringLiteral("Others can find and use this script"),
          {{QStringLiteral("View & Edit"), QStringLiteral("Can view and copy code"),
            ScriptAccess::forkEditLevel},
           {QStringLiteral("Use Only"), QStringLiteral("Can use but not view code"),
            ScriptAccess::viewOnlyLevel}},
          ScriptAccess::forkEditLevel))
    , m_description(new MarkdownDescriptionEditor)
{
    setObjectName(QStringLiteral("scriptSaveDialog"));
    if (currentSharing) {
        m_sharing->setShareLevel(currentSharing->shareLevel);
        m_sharing->setPublic(currentSharing->isPublic);
    }
    setWindowTitle(QStringLiteral("Save Script to Cloud"));
    // A parent window of 1000 by 800 gives a dialog of 700 by 640. Without a parent the layout
    // decides the size.
    if (parent && parent->window())
        resize(parent->window()->width() * 0.7, parent->window()->height() * 0.8);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *heading = new QLabel(QStringLiteral("Save Script to Cloud"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(heading);
    column->addWidget(new QLabel(QStringLiteral("Script Title *")));
    m_title->setObjectName(QStringLiteral("scriptTitle"));
    m_title->setPlaceholderText(QStringLiteral("Enter a descriptive title for your script"));
    // Also cuts an initial name longer than the limit, so it has to come before the first count.
    m_title->setMaxLength(maxTitleLength);
    auto *counter = new QLabel;
    counter->setAlignment(Qt::AlignRight);
    const auto count = [this, counter] {
        counter->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(maxTitleLength));
    };
    // The label is the context object, so the connection ends with it and the lambda cannot write
    // to a deleted label.
    connect(m_title, &QLineEdit::textChanged, counter, count);
    // The initial title was set before the connection existed, so the counter is filled once by
    // hand.
    count();
    column->addWidget(m_title);
    column->addWidget(counter);
    if (isExistingServerScript && isOwner)
        column->addWidget(buildUpdateBox());
    column->addWidget(m_sharing);
    column->addWidget(new QLabel(QStringLiteral("Description (Markdown Supported)")));
    column->addWidget(m_description);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *buttons = new QDialogButtonBox;
    auto *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // An action button does not make the button box accept, which leaves it to save() to keep the
    // dialog open when the title is blank.
    auto *save = buttons->addButton(QStringLiteral("💾 Save to Cloud"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("Save to Cloud"));
    save->setStyleSheet(
        QStringLiteral("background: %1; color: %2;").arg(theme::accent.name(), theme::textOnDark.name()));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &ScriptSaveDialog::save);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
}

QWidget *ScriptSaveDialog::buildUpdateBox()
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("updateBox"));
    box->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(box);
    auto *note = new QLabel(QStringLiteral("ⓘ This is your existing server script"));
    note->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(theme::link.name()));
    column->addWidget(note);
    // Stays null when this box is not built, and save() reads that as "not an update". The box
    // owns the group.
    m_update = new QButtonGroup(box);
    auto *update = new QRadioButton(QStringLiteral("Update existing script"));
    update->setObjectName(QStringLiteral("updateExisting"));
    auto *copy = new QRadioButton(QStringLiteral("Save as new script"));
    copy->setObjectName(QStringLiteral("saveAsNew"));
    // The copy is preselected, so changing the original takes a deliberate click.
    copy->setChecked(true);
    // save() compares the checked id with 1, so the two ids must not be swapped.
    m_update->addButton(update, 1);
    m_update->addButton(copy, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(choiceWithSubtitle(update, QStringLiteral("Modify the original script")));
    row->addWidget(choiceWithSubtitle(copy, QStringLiteral("Create a copy with new name")));
    column->addLayout(row);
    return box;
}

void ScriptSaveDialog::save()
{
    const QString title = m_title->text().trimmed();
    // A title of spaces alone counts as empty. The dialog stays open and no choice is recorded.
    if (title.isEmpty()) {
        showMessageBar(this, QStringLiteral("제목을 입력해주세요."), {});
        return;
    }
    const QString description = m_description->text().trimmed();
    // Must be set before accept(), since the caller may read it as soon as the dialog reports
    // acceptance. A blank description becomes no description rather than an empty string.
    m_choice = ScriptSaveChoice{
        .name = title,
        .description = description.isEmpty() ? std::nullopt : std::optional<QString>(description),
        .isPublic = m_sharing->isPublic(),
        .shareLevel = m_sharing->shareLevel(),
        .isUpdate = m_update && m_update->checkedId() == 1,
    };
    accept();
}

} // namespace hl

#include "moc_script_save_dialog.cpp"
