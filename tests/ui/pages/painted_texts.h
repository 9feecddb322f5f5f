/*
 * A paint device that keeps the text of every drawTextItem call and drops all other drawing, so a
 * test can read what a painter wrote. QPainter reaches the nested Engine through paintEngine(),
 * and the engine appends each text item to its list. metric() reports the given size, 32-bit depth
 * and 96 dpi. The engine is mutable because paintEngine() is const but painting changes it. Texts
 * build up across painters until the device is destroyed.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>

namespace quelmo::test {

// A paint device that keeps the texts drawn on it and nothing else: what the lists, cards and
// headers paint without a widget of their own.
class PaintedTexts final : public QPaintDevice
{
public:
    explicit PaintedTexts(QSize size)
        : m_size(size)
    {}

    QStringList texts() const { return m_engine.texts; }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    struct Engine final : QPaintEngine
    {
        Engine()
            : QPaintEngine(AllFeatures)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        // Texts are kept in draw order, one entry per text item.
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts.append(item.text()); }
        Type type() const override { return User; }
        QStringList texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

} // namespace quelmo::test
