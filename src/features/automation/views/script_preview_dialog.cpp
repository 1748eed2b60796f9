#include "features/automation/views/script_preview_dialog.h"

#include "features/automation/models/custom_script_model.h"
#include "features/automation/models/script_node.h"
#include "ui/markdown_view.h"
#include "ui/theme_colors.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

QLabel *notice(const QString &title, const QString &text, const QString &objectName, const QColor &colour)
{
    auto *label = new QLabel(
        QStringLiteral("<b>%1</b><br>%2")
            .arg(title.toHtmlEscaped(), text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QString previewColourName(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

} // namespace

UnifiedScriptPreviewDialog::UnifiedScriptPreviewDialog(UnifiedScriptData scriptData,
                                                       std::optional<QString> currentUserId,
                                                       std::function<void()> onAddToScenario,
                                                       std::function<void()> onEdit, bool showAddButton,
                                                       bool showEditButton, QWidget *parent)
    : QDialog(parent), m_data(std::move(scriptData)), m_viewer(std::move(currentUserId))
{
    setObjectName(QStringLiteral("scriptPreview"));
    setWindowTitle(m_data.name);
    if (parent && parent->window())
        resize(parent->window()->size() * 0.8);
    setStyleSheet(QStringLiteral("QDialog { background: %1; } QLabel { color: %2; }")
                      .arg(previewColourName(theme::darkPanel), previewColourName(theme::textOnDark)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(buildHeader());
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("previewTabs"));
    tabs->addTab(buildDescription(), QStringLiteral("Description"));
    tabs->addTab(buildCode(), QStringLiteral("Code"));
    layout->addWidget(tabs, 1);
    layout->addWidget(buildBottomBar(onAddToScenario, onEdit, showAddButton, showEditButton));
}

UnifiedScriptPreviewDialog *
UnifiedScriptPreviewDialog::fromCustomScriptModel(std::optional<QString> currentUserId,
                                                  std::function<void()> onAddToScenario,
                                                  const CustomScriptModel &script, QWidget *parent)
{
    return new UnifiedScriptPreviewDialog(UnifiedScriptData::fromCustomScriptModel(script),
                                          std::move(currentUserId), std::move(onAddToScenario), {}, true,
                                          false, parent);
}

UnifiedScriptPreviewDialog *UnifiedScriptPreviewDialog::fromScriptNode(std::optional<QString> currentUserId,
                                                                       std::function<void()> onEdit,
                                                                       const ScriptNode &node,
                                                                       QWidget *parent)
{
    return new UnifiedScriptPreviewDialog(UnifiedScriptData::fromScriptNode(node), std::move(currentUserId),
                                          {}, std::move(onEdit), false, true, parent);
}

QWidget *UnifiedScriptPreviewDialog::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 8);
    auto *icon = new QLabel(isOwnScript() ? QStringLiteral("</>") : QStringLiteral("◎"), header);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: bold;")
                            .arg(previewColourName(isOwnScript() ? theme::ownScript : theme::messageGreen)));
    row->addWidget(icon);
    auto *titles = new QVBoxLayout();
    auto *name = new QLabel(m_data.name, header);
    name->setObjectName(QStringLiteral("previewName"));
    name->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    auto *subtitle =
        new QLabel((isOwnScript() ? QStringLiteral("Your Script • ") : QStringLiteral("Shared Script • ")) +
                       QString::number(m_data.cells.size()) + QStringLiteral(" cells"),
                   header);
    subtitle->setObjectName(QStringLiteral("previewSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("font-size: 12px;"));
    titles->addWidget(name);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("previewClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget *UnifiedScriptPreviewDialog::buildDescription()
{
    const QString description = m_data.description.value_or(QString());
    if (description.trimmed().isEmpty())
        return notice(QStringLiteral("No Description Available"),
                      QStringLiteral("This script does not have a description."),
                      QStringLiteral("noDescription"), theme::hintOnDark);
    auto *view = new MarkdownView();
    view->setObjectName(QStringLiteral("previewDescription"));
    view->setMarkdownText(description);
    return view;
}

QWidget *UnifiedScriptPreviewDialog::buildCode()
{
    if (!canViewCode())
        return notice(QStringLiteral("Code Hidden by Author"),
                      QStringLiteral("The author has chosen to keep the source code private.\n"
                                     "You can still use this script in your scenario."),
                      QStringLiteral("codeHidden"), theme::messageOrange);
    if (m_data.cells.isEmpty())
        return notice(QStringLiteral("No Code Available"),
                      QStringLiteral("This script does not contain any code cells."),
                      QStringLiteral("noCode"), theme::hintOnDark);
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("previewCells"));
    scroll->setWidgetResizable(true);
    auto *cells = new QWidget(scroll);
    auto *column = new QVBoxLayout(cells);
    column->setSpacing(16);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (qsizetype i = 0; i < m_data.cells.size(); ++i) {
        auto *title = new QHBoxLayout();
        title->addWidget(new QLabel(QStringLiteral("<b>Cell %1</b>").arg(i + 1), cells), 1);
        title->addWidget(new QLabel(QStringLiteral("PYTHON"), cells));
        column->addLayout(title);
        const QString code = m_data.cells.at(i);
        auto *text = new QPlainTextEdit(code.isEmpty() ? QStringLiteral("(Empty cell)") : code, cells);
        text->setObjectName(QStringLiteral("cellCode"));
        text->setReadOnly(true);
        text->setFont(mono);
        text->setMinimumHeight(50);
        text->setStyleSheet(
            QStringLiteral("color: %1; background: %2;")
                .arg(previewColourName(theme::messageGreen), previewColourName(theme::darkCard)));
        column->addWidget(text);
    }
    column->addStretch(1);
    scroll->setWidget(cells);
    return scroll;
}

QWidget *UnifiedScriptPreviewDialog::buildBottomBar(const std::function<void()> &onAdd,
                                                    const std::function<void()> &onEdit, bool showAdd,
                                                    bool showEdit)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 8, 0, 0);
    auto *status = new QLabel(canViewCode() ? QStringLiteral("✓ You can view and edit this script")
                                            : QStringLiteral("ⓘ Code is hidden, but you can still use it"),
                              bar);
    status->setObjectName(QStringLiteral("previewStatus"));
    status->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(previewColourName(canViewCode() ? theme::messageGreen : theme::messageOrange)));
    row->addWidget(status, 1);
    if (showAdd && onAdd) {
        auto *add = new QPushButton(
            canAddToScenario() ? QStringLiteral("Add to Scenario") : QStringLiteral("Cannot Add"), bar);
        add->setObjectName(QStringLiteral("previewAdd"));
        add->setEnabled(canAddToScenario());
        connect(add, &QPushButton::clicked, this, [onAdd] { onAdd(); });
        row->addWidget(add);
    }
    if (showEdit && onEdit) {
        auto *edit = new QPushButton(
            canEdit() ? QStringLiteral("Edit Script") : QStringLiteral("Edit Restricted"), bar);
        edit->setObjectName(QStringLiteral("previewEdit"));
        edit->setEnabled(canEdit());
        connect(edit, &QPushButton::clicked, this, [onEdit] { onEdit(); });
        row->addWidget(edit);
    }
    return bar;
}

} // namespace hl
