/*
 * Paints one script or template card through its delegate and checks that the footer texts fit the
 * card, are not cut by their clip and do not run into each other. The delegate paints onto a
 * device whose engine records text runs instead of producing pixels, so the layout can be measured
 * as numbers. A data table varies the card kind, the width and the counter values. The footer is
 * found from the recording: the runs near the baseline of the like counter are collected, sorted
 * from left to right and compared with their neighbours.
 */
#include "features/automation/models/automation_template_model.h"
#include "features/automation/models/custom_script_model.h"
#include "features/automation/views/script_card_delegate.h"
#include "features/automation/views/script_cards_model.h"
#include "features/automation/views/template_card_delegate.h"
#include "features/automation/views/template_cards_model.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

#include <algorithm>

namespace {

// One run of text as painted: where it starts and ends across, its baseline, and the clip it was
// painted under (empty when none).
struct PaintedText
{
    QString text;
    qreal left = 0;
    qreal right = 0;
    qreal baseline = 0;
    QRectF clip;
};

// A paint engine that draws nothing and keeps every run of text handed to it.
class TextRecorder : public QPaintEngine
{
public:
    // QPainter only becomes active when the engine's begin() returns true; with false, no text
    // would reach the recorder.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Nothing has to be tracked here, because drawTextItem() asks the painter for the current clip
    // at the moment a run arrives.
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        const QRectF clip = painter()->hasClipping() ? painter()->clipBoundingRect() : QRectF();
        // The point handed over is the left end of the baseline, so the right edge is that x plus
        // the run's advance: x 10 with width 35 is kept as 10 to 45.
        texts.append({item.text(), at.x(), at.x() + item.width(), at.y(), clip});
    }
    Type type() const override { return User; }

    QList<PaintedText> texts;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    // paintEngine() is const but must return a pointer that can be written through, hence the
    // mutable engine member.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<PaintedText> texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects the pixel ratio multiplied by this scale, so returning the scale itself
            // means a ratio of exactly 1, in line with PdmDevicePixelRatio above.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    mutable TextRecorder m_engine;
};

const QString footerOwnerId = QStringLiteral("owner-1");

} // namespace

// The bottom row of an own card: the creation time, then the like and use counters at the right.
class CardFooterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void footerTextsAreNeitherCutNorOverlapping_data()
    {
        QTest::addColumn<bool>("scriptCard");
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("likes");
        QTest::addColumn<qint64>("uses");
        QTest::newRow("script card of a narrow grid") << true << 230 << qint64(0) << qint64(0);
        QTest::newRow("script card, large counts") << true << 230 << qint64(123456) << qint64(98765);
        QTest::newRow("script card, roomy") << true << 320 << qint64(12) << qint64(3);
        QTest::newRow("template card") << false << 300 << qint64(5) << qint64(7);
        QTest::newRow("template card, large counts") << false << 300 << qint64(123456) << qint64(98765);
    }

    void footerTextsAreNeitherCutNorOverlapping()
    {
        QFETCH(bool, scriptCard);
        QFETCH(int, width);
        QFETCH(qint64, likes);
        QFETCH(qint64, uses);
        // Only the "Created: " prefix is matched later, so the check does not depend on how this
        // date is formatted.
        const QDateTime created(QDate(2026, 12, 16), QTime(8, 34), Qt::UTC);
        std::unique_ptr<QAbstractItemModel> cards;
        std::unique_ptr<hl::BrowserCardDelegate> delegate;
        if (scriptCard) {
            hl::CustomScriptModel script;
            script.id = QStringLiteral("s1");
            script.name = QStringLiteral("Daily Report");
            script.userId = footerOwnerId;
            script.createdAt = created;
            script.likesCount = likes;
            script.usageCount = uses;
            auto model = std::make_unique<hl::ScriptCardsModel>(hl::test::providers());
            // The same id is the script's user and the second argument here, which makes this the
            // viewer's own card. The rows are set before the move below, since the base class
            // pointer has no setRows().
            model->setRows({hl::ScriptCardRow::of(script, footerOwnerId)});
            cards = std::move(model);
            delegate = std::make_unique<hl::ScriptCardDelegate>();
        } else {
            hl::AutomationTemplateModel model;
            model.id = QStringLiteral("t1");
            model.name = QStringLiteral("Daily Report");
            model.createdBy = footerOwnerId;
            model.createdAt = created;
            model.likesCount = likes;
            model.usageCount = uses;
            auto rows = std::make_unique<hl::TemplateCardsModel>(hl::test::providers());
            rows->setRows({hl::TemplateCardRow::of(model, footerOwnerId)});
            cards = std::move(rows);
            delegate = std::make_unique<hl::TemplateCardDelegate>();
        }
        // Keeps the delegate's own proportions at the tested width. It has to be read before
        // setCardSize() replaces the size, and multiplying before dividing keeps the integer
        // division from losing the ratio.
        const QSize size(width, delegate->cardSize().height() * width / delegate->cardSize().width());
        delegate->setCardSize(size);
        RecordingDevice device(size);
        {
            // The painter lives in its own block so that painting has ended before the recorded
            // texts are read.
            QPainter painter(&device);
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), size);
            option.font = QFont();
            delegate->paint(&painter, option, cards->index(0, 0));
        }

        // The footer is the row the like counter is painted on.
        const QList<PaintedText> texts = device.texts();
        const auto like = std::find_if(texts.begin(), texts.end(), [](const PaintedText &text) {
            return text.text.contains(QStringLiteral("♡")) || text.text.contains(QStringLiteral("♥"));
        });
        QVERIFY(like != texts.end());
        QList<PaintedText> footer;
        for (const PaintedText &text : texts) {
            // Glyphs of one row may sit on slightly different baselines, so less than 6 units
            // apart counts as the same row: with the counter at 200, a run at 205 belongs and one
            // at 206 does not.
            if (qAbs(text.baseline - like->baseline) < 6)
                footer.append(text);
        }
        // Without this the loop below could pass on the counters alone, with no creation time
        // there to be cut or overlapped.
        QVERIFY(std::any_of(footer.begin(), footer.end(), [](const PaintedText &text) {
            return text.text.startsWith(QStringLiteral("Created: "));
        }));
        std::sort(footer.begin(), footer.end(),
                  [](const PaintedText &a, const PaintedText &b) { return a.left < b.left; });
        for (qsizetype i = 0; i < footer.size(); ++i) {
            const PaintedText &text = footer.at(i);
            QVERIFY2(text.right <= width, qPrintable(text.text));
            // A run wider than the clip it is painted under shows cut.
            if (!text.clip.isEmpty())
                QVERIFY2(text.left >= text.clip.left() - 0.5 && text.right <= text.clip.right() + 0.5,
                         qPrintable(text.text + QStringLiteral(" is cut")));
            // Sorting by left edge makes the previous run the nearest neighbour to the left. Half
            // a unit is allowed for rounding: a run ending at 100.4 may be followed by one
            // starting at 100.
            if (i > 0)
                QVERIFY2(footer.at(i - 1).right <= text.left + 0.5,
                         qPrintable(footer.at(i - 1).text + QStringLiteral(" runs into ") + text.text));
        }
    }
};

HL_REGISTER_TEST(CardFooterTest);

#include "tst_card_footer.moc"
