#include "features/automation/views/template_preview_dialog.h"

#include "base/async/spawn.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/collab/views/donation_dialog.h"
#include "ui/await_dialog.h"
#include "ui/custom_loading_indicator.h"
#include "ui/markdown_view.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

int clampedTo(double value, int low, int high)
{
    return std::min(std::max(int(value), low), high);
}

QString tint(const QColor &colour)
{
    QColor fill = colour;
    fill.setAlpha(40);
    return fill.name(QColor::HexArgb);
}

} // namespace

TemplatePreviewDialog::TemplatePreviewDialog(ProviderContainer &providers, AutomationTemplateModel model,
                                             std::optional<QString> userId, std::function<void()> onLoad,
                                             QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_template(std::move(model))
    , m_userId(std::move(userId))
    , m_onLoad(std::move(onLoad))
{
    setObjectName(QStringLiteral("templatePreview"));
    setWindowTitle(m_template.name);
    if (parent && parent->window()) {
        const QSize window = parent->window()->size();
        resize(clampedTo(window.width() * 0.7, 600, 900), clampedTo(window.height() * 0.8, 500, 800));
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_buildHeader());
    layout->addWidget(_buildContent(), 1);
    layout->addWidget(_buildActions());
}

bool TemplatePreviewDialog::isOwnTemplate() const
{
    return m_userId && *m_userId == m_template.createdBy;
}

bool TemplatePreviewDialog::canLoadTemplate() const
{
    return m_template.isPublic || isOwnTemplate();
}

QWidget *TemplatePreviewDialog::_buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *tile = new QLabel(isOwnTemplate() ? QStringLiteral("</>") : QStringLiteral("◎"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; font-weight: bold;")
                            .arg((isOwnTemplate() ? theme::ownScript : theme::messageGreen).name(),
                                 theme::textOnDark.name()));
    row->addWidget(tile);
    auto *name = new QLabel(m_template.name);
    name->setObjectName(QStringLiteral("templateName"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 8);
    row->addWidget(name, 1);
    if (m_template.isPublic)
        row->addWidget(buildSupportArea());
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closePreview"));
    close->setText(QStringLiteral("✕"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget *TemplatePreviewDialog::buildSupportArea()
{
    if (isOwnTemplate()) {
        auto *area = new QWidget;
        auto *row = new QHBoxLayout(area);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(QStringLiteral("ⓘ")));
        auto *notice = new QLabel(QStringLiteral("후원기능이 설정되지 않았습니다"));
        notice->setObjectName(QStringLiteral("supportNotice"));
        row->addWidget(notice);
        return area;
    }
    m_support = new QStackedWidget;
    m_support->setObjectName(QStringLiteral("supportArea"));
    auto *spinner = new CustomLoadingIndicator;
    spinner->setFixedSize(70, 30);
    auto *donate = new QPushButton(QStringLiteral("☕ buy me a coffee"));
    donate->setObjectName(QStringLiteral("buy me a coffee"));
    donate->setFixedSize(185, 35);
    donate->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-weight: bold;")
                              .arg(theme::accent.name(), theme::textOnDark.name()));
    connect(donate, &QPushButton::clicked, this, [this] {
        auto *dialog = new DonationDialog(m_providers, m_template.createdBy, {}, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        spawn(awaitDialog(dialog), QStringLiteral("Donation dialog failed: "));
    });
    m_support->addWidget(spinner);
    m_support->addWidget(donate);
    m_creator = m_providers.watch(userProfileProvider(m_template.createdBy), [this] { showSupport(); });
    showSupport();
    return m_support;
}

void TemplatePreviewDialog::showSupport()
{
    const AsyncValue<UserProfileModel> creator = m_providers.read(userProfileProvider(m_template.createdBy));
    const bool loaded = creator.hasValue() && !creator.isLoading() && !creator.hasError();
    m_support->setCurrentIndex(loaded ? 1 : 0);
    m_support->setFixedSize(loaded ? QSize(185, 35) : QSize(70, 30));
}

QWidget *TemplatePreviewDialog::_buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    if (m_template.description && !m_template.description->isEmpty()) {
        auto *heading = new QLabel(QStringLiteral("Description"));
        heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
        column->addWidget(heading);
        auto *description = new MarkdownView;
        description->setObjectName(QStringLiteral("templateDescription"));
        description->setFitsContent(true);
        description->setMarkdownText(*m_template.description);
        description->setStyleSheet(QStringLiteral("background: %1;").arg(theme::quietFill.name()));
        column->addWidget(description);
    }
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

QWidget *TemplatePreviewDialog::_buildActions()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const bool canLoad = canLoadTemplate();
    const QColor statusColour = canLoad ? theme::messageGreen : theme::messageOrange;
    auto *status = new QLabel(canLoad ? QStringLiteral("✔ You can load this template")
                                      : QStringLiteral("⚠ Template is private"));
    status->setObjectName(QStringLiteral("loadStatus"));
    status->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 6px 10px;")
                              .arg(tint(statusColour), statusColour.darker(120).name()));
    row->addWidget(status);
    row->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    auto *load =
        new QPushButton(canLoad ? QStringLiteral("⬇ Load Template") : QStringLiteral("⊘ Cannot Load"));
    load->setObjectName(canLoad ? QStringLiteral("Load Template") : QStringLiteral("Cannot Load"));
    load->setEnabled(canLoad);
    if (canLoad) {
        load->setStyleSheet(
            QStringLiteral("background: %1; color: %2;").arg(theme::accent.name(), theme::textOnDark.name()));
    }
    connect(load, &QPushButton::clicked, this, [this] {
        const std::function<void()> onLoad = m_onLoad;
        accept();
        if (onLoad)
            onLoad();
    });
    row->addWidget(load);
    return bar;
}

} // namespace hl
