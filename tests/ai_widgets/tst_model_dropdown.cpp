/*
 * Checks which look the model dropdown takes from its two flags, how it colours the current entry
 * and the others, and that a choice reaches the callback by name. Colours are mostly read from the
 * widget's own getters; one test also grabs the painted widget and its open menu and looks at the
 * pixels. The tests address entries by row, so they depend on the order of the eight models as
 * well as on their names.
 */
#include "features/ai/views/model_dropdown.h"
#include "support/test_registry.h"

#include <QAbstractItemView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using hl::ModelDropdown;
using hl::ModelDropdownLook;

namespace {

const QColor white(Qt::white);
const QColor grey(0x9E, 0x9E, 0x9E);

// How many pixels of `area` in `image` are within a few steps of `colour`.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    // bottom() and right() of a QRect are the last pixels inside it, hence the <=. An area
    // starting at 0 with height 30 runs from row 0 to row 29.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel has to be less than 12 away, which lets slightly blended edge pixels
            // count. For the grey, 0x9E or 158, that means 147 to 169, far from both black and
            // white.
            if (std::abs(pixel.red() - colour.red()) < 12 && std::abs(pixel.green() - colour.green()) < 12 &&
                std::abs(pixel.blue() - colour.blue()) < 12)
                ++count;
        }
    return count;
}

} // namespace

class ModelDropdownTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void looksFollowTheFlags_data()
    {
        QTest::addColumn<bool>("isCommandScreen");
        QTest::addColumn<bool>("isDarkTheme");
        // The enum travels as an int, so it needs no metatype declaration and a failed comparison
        // prints its number.
        QTest::addColumn<int>("look");
        QTest::addColumn<QColor>("menu");
        QTest::addColumn<QColor>("entry"); // of an entry that is not the current one
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("note side panel") << false << false << int(ModelDropdownLook::NoteSidePanel)
                                         << QColor(0xE0, 0xE0, 0xE0) << QColor(Qt::black) << 12;
        QTest::newRow("dark drawer") << false << true << int(ModelDropdownLook::DarkDrawer)
                                     << QColor(0x61, 0x61, 0x61) << white << 12;
        QTest::newRow("command screen") << true << false << int(ModelDropdownLook::CommandScreen)
                                        << QColor(0x42, 0x42, 0x42) << grey << 14;
        QTest::newRow("command screen wins over dark")
            << true << true << int(ModelDropdownLook::CommandScreen) << QColor(0x42, 0x42, 0x42) << grey
            << 14;
    }

    void looksFollowTheFlags()
    {
        QFETCH(bool, isCommandScreen);
        QFETCH(bool, isDarkTheme);
        QFETCH(int, look);
        QFETCH(QColor, menu);
        QFETCH(QColor, entry);
        QFETCH(int, pixelSize);
        // Made without a parent, so the test has to own it.
        std::unique_ptr<ModelDropdown> dropdown(
            hl::createModelDropdown({}, QStringLiteral("OpenAI-4.1"), isCommandScreen, isDarkTheme));
        QCOMPARE(int(dropdown->look()), look);
        QCOMPARE(dropdown->menuBackground(), menu);
        // Row 0 is the current entry here, so the last row stands for one that is not chosen.
        QCOMPARE(dropdown->entryColor(7), entry);
        QCOMPARE(dropdown->view()->font().pixelSize(), pixelSize);
        QCOMPARE(dropdown->count(), 8);
        QCOMPARE(dropdown->itemText(0), QStringLiteral("OpenAI-4.1"));
        QCOMPARE(dropdown->itemText(7), QStringLiteral("Grok-3-mini"));
    }

    void commandScreenHighlightsTheCurrentEntry()
    {
        QWidget window;
        // Black is far from both the white and the grey counted below, so the background adds
        // nothing to either count.
        window.setStyleSheet(QStringLiteral("background: black;"));
        auto *layout = new QVBoxLayout(&window);
        ModelDropdown *dropdown =
            hl::createModelDropdown({}, QStringLiteral("Claude-3.5-haiku"), true, false);
        // The layout hands the dropdown to the window as its child, and the window deletes it; a
        // smart pointer here would delete it twice.
        layout->addWidget(dropdown);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        for (int row = 0; row < dropdown->count(); ++row)
            QCOMPARE(dropdown->entryColor(row), row == 3 ? white : grey);

        // The value is painted white, the arrow grey, with no frame or underline around them.
        const QImage shown = dropdown->grab().toImage();
        // The last 24 columns hold the arrow and the rest holds the value. With a width of 200 the
        // text covers 0 to 175 and the arrow 176 to 199, so no pixel is counted in both.
        const QRect arrow(shown.width() - 24, 0, 24, shown.height());
        const QRect text(0, 0, shown.width() - 24, shown.height());
        QVERIFY(pixelsNear(shown, text, white) > 10);
        QVERIFY(pixelsNear(shown, arrow, grey) > 10);
        QCOMPARE(pixelsNear(shown, arrow, white), 0);

        dropdown->showPopup();
        QTRY_VERIFY(dropdown->view()->isVisible());
        const QImage menu = dropdown->view()->grab().toImage();
        QCOMPARE(menu.pixelColor(menu.width() - 3, menu.height() / 2), QColor(0x42, 0x42, 0x42));
        dropdown->hidePopup();
    }

    void choosingAnEntryReportsItsName()
    {
        QStringList chosen;
        std::unique_ptr<ModelDropdown> dropdown(hl::createModelDropdown(
            [&](const QString &name) { chosen.append(name); }, QStringLiteral("OpenAI-oss-120B"), true));
        // Emitting the signal does not move the combo box's current index by itself. The current
        // model can only become "Grok-3" because the dropdown handles the signal, which is what
        // the checks below rest on.
        Q_EMIT dropdown->activated(6);
        QCOMPARE(chosen, QStringList{"Grok-3"});
        QCOMPARE(dropdown->currentModel(), QStringLiteral("Grok-3"));
        QCOMPARE(dropdown->entryColor(6), white);
        QCOMPARE(dropdown->entryColor(1), grey);
    }
};

HL_REGISTER_TEST(ModelDropdownTest);
#include "tst_model_dropdown.moc"
