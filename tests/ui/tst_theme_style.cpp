/*
 * Checks that colours put into a style sheet by the theme helper come out unchanged. One test
 * shows it on screen: a box styled with a role lies over a white page, and its pixel must equal
 * the same role blended over white by QPainter. The other compares the sheet's text after a later
 * QString::arg call.
 */
#include "support/test_registry.h"
#include "ui/theme_style.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

class ThemeStyleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A sheet built from a role paints exactly the role, also when the role lets the page show through.
    void sheetsPaintTheirRoles_data()
    {
        QTest::addColumn<QColor>("role");
        QTest::newRow("opaque") << QColor(hl::theme::dangerText);
        QTest::newRow("translucent") << QColor(hl::theme::rowChosenOnDark);
        QTest::newRow("nearly clear") << QColor(hl::theme::rowHover);
    }

    void sheetsPaintTheirRoles()
    {
        QFETCH(QColor, role);
        QWidget page;
        page.setFixedSize(40, 40);
        // The id selector keeps the white from cascading to the box, which is a QWidget as well.
        page.setStyleSheet(QStringLiteral("QWidget#page { background: white; }"));
        page.setObjectName(QStringLiteral("page"));
        page.setAttribute(Qt::WA_StyledBackground);
        auto *box = new QWidget(&page);
        box->setObjectName(QStringLiteral("box"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setGeometry(0, 0, 40, 40);
        box->setStyleSheet(hl::theme::styleSheet(QStringLiteral("#box { background: %1; }"), {role}));

        // QPainter composes source-over by default, so a translucent role gets its expected value
        // without the blend being worked out here.
        QImage expected(1, 1, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter(&expected).fillRect(0, 0, 1, 1, role);
        QCOMPARE(page.grab().toImage().pixelColor(20, 20).rgb(), expected.pixelColor(0, 0).rgb());
    }

    // Colours take their numbers in order and may repeat; later numbers are left for QString::arg.
    void coloursFillTheirNumbersFirst()
    {
        // The two colours use up %1 and %2. The single arg call then fills %3, the lowest number
        // left, in both places where it stands.
        const QString sheet =
            hl::theme::styleSheet(
                QStringLiteral("#%3 { color: %1; border: 1px solid %2; } #%3:hover { color: %1; }"),
                {hl::theme::secondaryText, hl::theme::rowHover})
                .arg(QStringLiteral("card"));
        QCOMPARE(sheet, QStringLiteral("#card { color: #757575; border: 1px solid #0a000000; } "
                                       "#card:hover { color: #757575; }"));
    }
};

HL_REGISTER_TEST(ThemeStyleTest);
#include "tst_theme_style.moc"
