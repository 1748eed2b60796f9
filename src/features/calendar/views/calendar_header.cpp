/*
 * Builds the calendar's top bar and turns its clicks into signals. It holds no period of its own:
 * the arrows and the today button only send requests, and the owner answers through setTitle() and
 * setView(). The view buttons share a button group whose ids are the CalendarViewKind values,
 * which links a click to a kind and a kind to its button.
 */
#include "features/calendar/views/calendar_header.h"

#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace hl {

namespace {

QToolButton *arrowButton(Glyph glyph, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(glyphIcon(glyph, theme::text));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    return button;
}

} // namespace

CalendarHeader::CalendarHeader(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_views(new QButtonGroup(this))
{
    setFixedHeight(height);
    // A plain widget does not paint its palette's window colour unless this is set, so the grey
    // below would not show.
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, theme::lightGrey);
    setPalette(shade);

    auto *previous = arrowButton(Glyph::ArrowBack, QStringLiteral("calendarPrevious"), this);
    auto *next = arrowButton(Glyph::ArrowForward, QStringLiteral("calendarNext"), this);
    auto *today = new QToolButton(this);
    today->setObjectName(QStringLiteral("calendarToday"));
    today->setText(QStringLiteral("Today"));
    today->setAutoRaise(true);
    connect(previous, &QToolButton::clicked, this, &CalendarHeader::previousRequested);
    connect(next, &QToolButton::clicked, this, &CalendarHeader::nextRequested);
    connect(today, &QToolButton::clicked, this, &CalendarHeader::todayRequested);

    m_title->setObjectName(QStringLiteral("calendarTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);

    auto *switcher = new QHBoxLayout;
    switcher->setSpacing(2);
    for (CalendarViewKind kind : calendarViewKinds()) {
        auto *button = new QToolButton(this);
        button->setText(calendarViewLabel(kind));
        button->setCheckable(true);
        button->setAutoRaise(true);
        // The kind doubles as the button's id; the group is exclusive by default, so checking one
        // view unchecks the one before.
        m_views->addButton(button, int(kind));
        switcher->addWidget(button);
    }
    // idClicked follows a user's click but not setChecked(), so setView() can mark a view without
    // sending viewChosen back to its caller.
    connect(m_views, &QButtonGroup::idClicked, this,
            [this](int id) { Q_EMIT viewChosen(CalendarViewKind(id)); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    auto *navigation = new QHBoxLayout;
    navigation->addWidget(previous);
    navigation->addWidget(next);
    navigation->addWidget(today);
    navigation->addStretch();
    // Both sides get the same stretch of 1, and the title between them gets none, which keeps it
    // near the middle although the two button groups differ in width.
    layout->addLayout(navigation, 1);
    layout->addWidget(m_title);
    auto *right = new QHBoxLayout;
    right->addStretch();
    right->addLayout(switcher);
    layout->addLayout(right, 1);
}

void CalendarHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString CalendarHeader::title() const
{
    return m_title->text();
}

void CalendarHeader::setView(CalendarViewKind kind)
{
    // A kind that has no button leaves the current mark as it is.
    if (QAbstractButton *button = m_views->button(int(kind)))
        button->setChecked(true);
}

} // namespace hl

#include "moc_calendar_header.cpp"
