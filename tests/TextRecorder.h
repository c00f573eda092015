#pragma once
// A paint device that records the text runs that reach it (text, font,
// start, width), so a test sees what was drawn where a PDF, a printer or a
// widget would only show pixels. 1200 dpi by default, like a printer.

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>

#include <climits>
#include <vector>

namespace qelvan::test {

class TextRecorder : public QPaintDevice {
public:
    struct Run {
        QString text;
        QFont font;
        QPointF at;
        double width;
    };
    std::vector<Run> runs;

    explicit TextRecorder(int dpi = 1200) : m_dpi(dpi) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return int(m_dpi * 210 / 25.4);
        case PdmHeight: return int(m_dpi * 297 / 25.4);
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    int m_dpi;

    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            m_device.runs.push_back({item.text(), item.font(), p, item.width()});
        }
        Type type() const override { return User; }

    private:
        TextRecorder& m_device;
    };
    mutable Engine m_engine{*this};
};

} // namespace qelvan::test
