/*
 * Builds a dark, frameless contact dialog whose window is transparent and whose rounded background
 * is drawn by paintEvent(). The constructor lays everything out in one column inside a see-through
 * scroll area, so the painted background shows behind it. The representative and the address come
 * from configuration, and the copy button reads the address again when clicked. showEvent() fits
 * the dialog to its parent's window and centres it there each time it is shown.
 */
#include "features/settings/views/customer_support_dialog.h"

#include "base/config/configured_text.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hl {

namespace {

// Smaller than the 24 px margins of the content column, so content that is not scrolled stays
// clear of the rounded corners.
constexpr qreal cornerRadius = 20;

// Makes a wrapping label with its own colour, set through the palette's WindowText role, which
// QLabel draws its text with. It has no parent yet; the layout it is added to provides one.
QLabel *textLabel(const QString &text, const QColor &colour, int pixels, bool bold = false)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

} // namespace

// May be empty when nothing is configured, a case the constructor handles by disabling the copy
// button.
QString CustomerSupportDialog::supportEmail()
{
    return configuredText(QStringLiteral("HL_SUPPORT_EMAIL"), QStringLiteral("support/email"));
}

QString CustomerSupportDialog::representative()
{
    return configuredText(QStringLiteral("HL_SUPPORT_REPRESENTATIVE"),
                          QStringLiteral("support/representative"));
}

CustomerSupportDialog::CustomerSupportDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("customerSupportDialog"));
    setWindowTitle(QStringLiteral("고객센터"));
    // Leaves the pixels outside the rounded rectangle transparent; without it the corners would
    // show as a filled square. The frame is removed as well, so there is no title bar, and the
    // dialog is closed with its own button or Escape.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlag(Qt::FramelessWindowHint);

    auto *logo = new QLabel;
    logo->setPixmap(QIcon(QStringLiteral(":/icons/hearthloom.svg")).pixmap(50, 50));
    auto *brand = new QVBoxLayout;
    brand->setSpacing(2);
    brand->addWidget(textLabel(QStringLiteral("Orvendal"), theme::blue, 22, true));
    brand->addWidget(textLabel(QStringLiteral("대표: ") + representative(), theme::hintOnDark, 13));
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(logo);
    header->addLayout(brand, 1);

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("supportEmailBox"));
    // Makes the frame paint its palette's Window colour, which lifts the box from the darker
    // dialog around it.
    box->setAutoFillBackground(true);
    QPalette boxPalette = box->palette();
    boxPalette.setColor(QPalette::Window, theme::darkDialogRaised);
    box->setPalette(boxPalette);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(16, 14, 16, 14);
    boxColumn->addWidget(textLabel(QStringLiteral("✉ 문의 이메일"), theme::accentOnDark, 14, true));
    auto *address = textLabel(supportEmail(), theme::textOnDark, 16);
    address->setObjectName(QStringLiteral("supportEmail"));
    // Lets the address be selected by hand, apart from the copy button.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxColumn->addWidget(address);
    boxColumn->addWidget(textLabel(QStringLiteral("평일 09:00 - 18:00 응답"), theme::hintOnDark, 12));

    // The buttons carry their own colours: the dialog is dark whatever the app's palette says.
    auto *copy = new QPushButton(QStringLiteral("이메일 복사"));
    copy->setObjectName(QStringLiteral("copySupportEmail"));
    // Decided once, when the dialog is built: with no address there is nothing to copy, and the
    // disabled style below greys the text.
    copy->setEnabled(!supportEmail().isEmpty());
    copy->setCursor(Qt::PointingHandCursor);
    copy->setStyleSheet(theme::styleSheet(
        QStringLiteral("QPushButton { background:%1; color:%2; border:1px solid %3; border-radius:8px;"
                       "padding:8px 18px; } QPushButton:disabled { color:%4; }"),
        {theme::darkDialogRaised, theme::textOnDark, theme::accentOnDark, theme::hintOnDark}));
    auto *close = new QPushButton(QStringLiteral("확인"));
    close->setObjectName(QStringLiteral("closeSupportDialog"));
    // Enter presses this button, unless the focus is on the copy button, which then takes the key
    // as QDialog's auto-default buttons do.
    close->setDefault(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(theme::styleSheet(
        QStringLiteral("QPushButton { background:%1; color:%2; border:none; border-radius:8px;"
                       "padding:8px 18px; font-weight:bold; } QPushButton:pressed { background:%3; }"),
        {theme::actionButton, theme::onAccent, theme::actionButtonPressed}));
    // Said in the dialog's own column, so that nothing lies over the buttons.
    auto *copied = textLabel(QStringLiteral("이메일 주소가 복사되었습니다."), theme::accentOnDark, 13);
    copied->setObjectName(QStringLiteral("supportEmailCopied"));
    copied->setAlignment(Qt::AlignCenter);
    // A hidden widget takes no room in the layout, so the column grows by this line at the first
    // copy. Nothing hides it again while the dialog exists.
    copied->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    buttons->addStretch();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addLayout(header);
    column->addWidget(textLabel(QStringLiteral("고객 지원 안내"), theme::textOnDark, 18, true));
    column->addWidget(
        textLabel(QStringLiteral("서비스 이용 중 불편사항이나 문의사항, 또는 개선사항이 있으시면 아래 "
                                 "이메일로 연락해 주세요."),
                  theme::textOnDark, 14));
    column->addWidget(box);
    column->addWidget(copied);
    column->addLayout(buttons);

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // The content follows the width of the viewport, which lets the labels wrap; otherwise it
    // would keep its own size and could need sideways scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Only the scroll area and its viewport are see-through; a sheet for every child would take the
    // buttons' faces away too.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns this property on for the widget it is given; an
    // earlier call would be undone and the content would cover the painted background.
    content->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    // Without margins the scroll area fills the whole dialog; the spacing to the edge comes from
    // the content column.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Captures just the label: supportEmail() is static and is read at the click. The confirmation
    // belongs to the dialog, as does the connection, so the pointer is valid whenever this runs.
    connect(copy, &QPushButton::clicked, this, [copied] {
        QGuiApplication::clipboard()->setText(supportEmail());
        copied->show();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Without a parent the dialog keeps the size and place Qt gives it.
void CustomerSupportDialog::showEvent(QShowEvent *event)
{
    // At most half the window wide and 60 % of it tall; the content scrolls beyond that.
    if (QWidget *window = parentWidget() ? parentWidget()->window() : nullptr) {
        const QSize limit(window->width() / 2, window->height() * 6 / 10);
        // Each side is limited on its own: in a 1000 x 700 window the limit is 500 x 420, so the
        // dialog becomes 480 x 420.
        resize(QSize(480, 440).boundedTo(limit));
        // Follows the resize, because rect() must already have the final size. For that 1000 x 700
        // window at (100, 100) the centres are (599, 449) and (239, 209), which puts the dialog at
        // (360, 240).
        move(window->geometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

// Draws the whole background, with no pen so that no outline appears. The radius is given in
// pixels, so the corners look the same at any dialog size.
void CustomerSupportDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::darkDialog);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

} // namespace hl

#include "moc_customer_support_dialog.cpp"
