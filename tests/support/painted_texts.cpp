/*
 * Finds out what a widget writes on screen by rendering it into a paint device that has no pixels.
 * The device reports a plausible size and resolution, and its engine keeps the string of each text
 * item while dropping shapes and pictures. The texts come back in the order they were drawn.
 */
#include "support/painted_texts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QWidget>

namespace zanthor::test {
namespace {

// Keeps the text of every text item drawn and ignores the rest.
class TextRecordingEngine : public QPaintEngine {
public:
    // Claiming all features lets QPainter hand its calls over without emulating what an engine
    // lacks.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // The shapes that every other drawing call ends in.
    using QPaintEngine::drawPolygon;
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
};

// A device of the widget's size that paints through the recording engine.
class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : m_size(size) {}

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QStringList& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // At 96 dots per inch, 960 pixels are 10 inches, so this gives 254 mm and agrees with
            // the resolution reported below.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const but has to hand out an engine that can be changed.
    mutable TextRecordingEngine m_engine;
};

} // namespace

QStringList paintedTexts(QWidget* widget) {
    TextRecordingDevice device(widget->size());
    // Passing DrawChildren alone replaces the default flags, so the window background is not
    // drawn.
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.texts();
}

} // namespace zanthor::test
