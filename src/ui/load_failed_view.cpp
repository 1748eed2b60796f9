#include "ui/load_failed_view.h"

#include "ui/glyph.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int markSize = 48;
constexpr QSize smallestButton(96, 32);

} // namespace

const QString LoadFailedView::retryText = QStringLiteral("다시 시도");

LoadFailedView::LoadFailedView(QWidget *parent)
    : QWidget(parent), m_text(new QLabel(this)), m_retry(new QPushButton(retryText, this))
{
    setObjectName(QStringLiteral("loadFailedView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *mark = new QLabel(this);
    mark->setPixmap(glyphIcon(Glyph::Error, theme::alert).pixmap(markSize, markSize));
    mark->setAlignment(Qt::AlignCenter);

    m_text->setObjectName(QStringLiteral("loadFailedText"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1; font-size: 15px;"), {theme::text}));

    m_retry->setObjectName(QStringLiteral("loadFailedRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setMinimumSize(smallestButton);
    // Shown in a dialog it stays an ordinary button: Enter there is for what the dialog holds.
    m_retry->setAutoDefault(false);
    connect(m_retry, &QPushButton::clicked, this, &LoadFailedView::retryRequested);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    // The text takes the whole width, so that its lines wrap only where the page is too narrow.
    column->addWidget(m_text);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void LoadFailedView::setText(const QString &text)
{
    m_text->setText(text);
}

QString LoadFailedView::text() const
{
    return m_text->text();
}

} // namespace hl

#include "moc_load_failed_view.cpp"
