/*
 * Collects a title, a description and sharing settings for a set of nodes and saves them as a
 * template through the view model. The save button starts _saveTemplate(), which checks the title,
 * asks about private code when the template is to be public, and only then saves. The view model's
 * savingChanged signal drives the buttons through showSaving(). The dialog is accepted only after
 * a successful save, with m_saved set beforehand; a failed save leaves it open with the input
 * intact.
 */
#include "features/automation/views/template_save_dialog.h"

#include "features/automation/models/script_access.h"
#include "features/automation/view_models/template_save_view_model.h"
#include "features/automation/views/markdown_description_editor.h"
#include "features/automation/views/private_code_question.h"
#include "features/automation/views/sharing_settings_box.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hl {

namespace {

// Used for both the input limit and the counter, which therefore can't drift apart.
constexpr int maxTemplateTitle = 100;

MessageBarOptions coloured(Severity severity)
{
    MessageBarOptions options;
    options.severity = severity;
    return options;
}

} // namespace

// The list holds shared pointers, so the nodes aren't copied here and are saved as they are at the
// moment of saving. m_nodes must be set before buildContents() runs, since the counts are taken
// from it.
TemplateSaveDialog::TemplateSaveDialog(ProviderContainer &providers, QList<std::shared_ptr<ScriptNode>> nodes,
                                       QWidget *parent)
    : QDialog(parent)
    , m_nodes(std::move(nodes))
    , m_viewModel(new TemplateSaveViewModel(providers, this))
    , m_title(new QLineEdit)
    , m_titleError(new QLabel)
    , m_description(new MarkdownDescriptionEditor)
    , m_sharing(new SharingSettingsBox(
          QStringLiteral("Make this template public"),
          QStringLiteral("Others can find and use this template"),
          {{QStringLiteral("View Only"), QStringLiteral("Can use template"), ScriptAccess::viewOnlyLevel},
           {QStringLiteral("Fork & Edit"), QStringLiteral("Can copy & modify"), ScriptAccess::forkEditLevel}},
          ScriptAccess::viewOnlyLevel))
    , m_cancel(new QPushButton(QStringLiteral("Cancel")))
    , m_save(new QPushButton)
{
    setObjectName(QStringLiteral("templateSaveDialog"));
    setWindowTitle(QStringLiteral("Save Template to Cloud"));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildContents());
    scroll->setFixedSize(800, 500);

    m_cancel->setObjectName(QStringLiteral("Cancel"));
    m_save->setObjectName(QStringLiteral("Save Template"));
    m_save->setStyleSheet(
        QStringLiteral("background: %1; color: %2;").arg(theme::accent.name(), theme::textOnDark.name()));
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    // ActionRole neither accepts nor rejects, so pressing the button leaves the dialog open;
    // _saveTemplate() closes it once the save has worked.
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        spawn(this, _saveTemplate(), QStringLiteral("Template save failed: "),
              QStringLiteral("템플릿을 저장하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });
    connect(m_viewModel, &TemplateSaveViewModel::savingChanged, this, &TemplateSaveDialog::showSaving);
    // The save button is created without a text and gets its first one from this call.
    showSaving(m_viewModel->isSaving());

    auto *heading = new QLabel(QStringLiteral("Save Template to Cloud"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
}

TemplateSaveDialog::~TemplateSaveDialog() = default;

// Called once, from the constructor, and places widgets that the initialiser list has already
// made. The caller hands the result to the scroll area, which owns it from then on.
QWidget *TemplateSaveDialog::buildContents()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Template Title *")));
    m_title->setObjectName(QStringLiteral("templateTitle"));
    m_title->setPlaceholderText(QStringLiteral("Enter a descriptive title for your template"));
    m_title->setMaxLength(maxTemplateTitle);
    column->addWidget(m_title);
    m_titleError->setObjectName(QStringLiteral("titleError"));
    m_titleError->setStyleSheet(QStringLiteral("color: %1;").arg(theme::danger.name()));
    // Stays hidden until a save is tried with a blank title.
    m_titleError->hide();
    auto *counter = new QLabel;
    counter->setAlignment(Qt::AlignRight);
    const auto count = [this, counter] {
        counter->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(maxTemplateTitle));
    };
    // With `counter` as the context object the connection ends when the label is destroyed, so the
    // lambda can't write to a dead label.
    connect(m_title, &QLineEdit::textChanged, counter, count);
    // textChanged isn't emitted for the initial text, so the counter is filled once by hand and
    // starts at 0/100.
    count();
    column->addWidget(m_titleError);
    column->addWidget(counter);

    column->addWidget(new QLabel(QStringLiteral("Description (Markdown Supported)")));
    column->addWidget(m_description);
    column->addWidget(m_sharing);

    auto *contents = new QFrame;
    contents->setObjectName(QStringLiteral("templateContents"));
    contents->setFrameShape(QFrame::StyledPanel);
    auto *contentsColumn = new QVBoxLayout(contents);
    auto *contentsHeading = new QLabel(QStringLiteral("ⓘ Template Contents"));
    contentsHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    contentsColumn->addWidget(contentsHeading);
    auto *nodeLine = new QLabel(QStringLiteral("• %1 nodes").arg(m_nodes.size()));
    nodeLine->setObjectName(QStringLiteral("nodeCount"));
    auto *connectionLine =
        new QLabel(QStringLiteral("• %1 connections").arg(TemplateSaveViewModel::connectionCount(m_nodes)));
    connectionLine->setObjectName(QStringLiteral("connectionCount"));
    contentsColumn->addWidget(nodeLine);
    contentsColumn->addWidget(connectionLine);
    column->addWidget(contents);
    column->addStretch(1);
    return content;
}

// Both buttons are locked during a save, so a second click can't start another one.
void TemplateSaveDialog::showSaving(bool saving)
{
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("⏳ Saving...") : QStringLiteral("💾 Save Template"));
}

QCoro::Task<void> TemplateSaveDialog::_saveTemplate()
{
    // Backs up the disabled button: a call made while a save is running ends at once.
    if (m_viewModel->isSaving())
        co_return;
    // A title of spaces alone counts as empty. The trimming is for this test only; the title is
    // passed on as typed.
    if (m_title->text().trimmed().isEmpty()) {
        m_titleError->setText(QStringLiteral("템플릿 이름을 입력해주세요"));
        m_titleError->show();
        co_return;
    }
    m_titleError->hide();
    // The dialog may be destroyed during either wait below, so members are used again only after
    // this pointer has been tested.
    QPointer<TemplateSaveDialog> self(this);
    // A public template's document is readable by every signed-in user, cells included.
    if (m_sharing->isPublic()) {
        const QStringList exposed = m_viewModel->privateScriptsIn(m_nodes);
        if (!exposed.isEmpty()) {
            const PrivateCodeAnswer answer = co_await askBeforePublishingPrivateCode(this, exposed);
            if (!self || answer == PrivateCodeAnswer::Cancel)
                co_return;
            // Clearing the flag in the box is enough, because isPublic() is read again for the
            // save, which then goes out as private. With an answer that is neither this nor
            // Cancel, the template stays public.
            if (answer == PrivateCodeAnswer::SavePrivate)
                m_sharing->setPublic(false);
        }
    }
    // Fetched while the dialog is surely alive. The success message belongs on the parent's
    // window, as this dialog is closed by then; without a parent it isn't shown.
    const QPointer<QWidget> host = parentWidget() ? parentWidget()->window() : nullptr;
    const TemplateSaveOutcome outcome = co_await m_viewModel->saveTemplate(
        m_title->text(), m_description->text(), m_sharing->isPublic(), m_sharing->shareLevel(), m_nodes);
    if (!self)
        co_return;
    // The failure is shown inside the dialog, which stays open so the user can try again.
    if (!outcome.saved) {
        showMessageBar(this, outcome.message, coloured(Severity::Failure));
        co_return;
    }
    // Set before accept(), so code reacting to the acceptance already finds the saved template.
    m_saved = outcome.saved;
    accept();
    if (host)
        showMessageBar(host, outcome.message, coloured(Severity::Success));
}

} // namespace hl

#include "moc_template_save_dialog.cpp"
