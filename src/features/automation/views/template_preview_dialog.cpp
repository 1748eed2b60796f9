/*
 * Shows one template and offers to load it, without doing the load itself. The constructor stores
 * the template, the user and the callback, then builds header, content and actions from those
 * members. Ownership and the public flag decide, through canLoadTemplate(), both the status text
 * and whether the load button works. Pressing that button accepts the dialog first and then runs
 * the callback, so the caller's load never runs under an open preview.
 */
#include "features/automation/views/template_preview_dialog.h"

#include "features/accounts/views/donation_area.h"
#include "ui/markdown_view.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

// Drops the fraction, then applies the limits. A window of 800 x 600 gives 560 and 480, which are
// raised to 600 and 500; one 1080 high gives 864, cut to 800.
int clampedTo(double value, int low, int high)
{
    return std::min(std::max(int(value), low), high);
}

// The alpha of 40 out of 255 makes a faint fill. HexArgb is needed to keep it, since the default
// name() leaves alpha out; the result begins with #28, which is 40 in hexadecimal.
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
    // Read from the member, because `model` has been moved from by now.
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

// Without a signed-in user no template is the user's own, so only public ones can be loaded.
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
    // Leaves room for two lines: with a line spacing of 24 the limit is 24 * 2 + 8 = 56 pixels. A
    // long name can't squeeze the content below it.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 8);
    row->addWidget(name, 1);
    // The test here is for public templates only; the creator's and the user's ids are both handed
    // over.
    if (m_template.isPublic)
        row->addWidget(new DonationArea(m_providers, m_template.createdBy, m_userId));
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closePreview"));
    close->setText(QStringLiteral("✕"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget *TemplatePreviewDialog::_buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // A missing description and an empty one are treated alike: neither the heading nor the text
    // is added.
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
    // Takes up the spare height, so a short description stays at the top.
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    // Lets the content follow the width of the scroll area instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// canLoadTemplate() is asked once, so the status, the button's text and its enabled state can't
// disagree.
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
        // The callback is copied to the stack before accept(), because the dialog may be set to
        // delete itself on closing. After accept() no member is read. An empty std::function would
        // throw when called, hence the test.
        const std::function<void()> onLoad = m_onLoad;
        accept();
        if (onLoad)
            onLoad();
    });
    row->addWidget(load);
    return bar;
}

} // namespace hl

#include "moc_template_preview_dialog.cpp"
