#include "layoutstyle.h"

#include "uiscale.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include <optional>

namespace overlay {

namespace {

// The DPI the layout's sizes are meant at.
constexpr int kLayoutDpi = 96;

// Nesting depth of UnscaledLayoutStyle guards; painting is single-threaded.
int g_unscaled = 0;

// A paint device whose logical DPI is exactly `dpi`.
QImage deviceAt(int dpi)
{
    QImage device(1, 1, QImage::Format_RGB32);
    // Dots per metre that give exactly `dpi` once rounded.
    const int dotsPerMetre = qRound(dpi / 0.0254);
    device.setDotsPerMeterX(dotsPerMetre);
    device.setDotsPerMeterY(dotsPerMetre);
    return device;
}

// Qt's styles scale their sizes by the DPI of the font metrics that come
// with each style option (the widget's screen). This style hands them font
// metrics of the same font at the layout's DPI instead.
class LayoutStyle final : public QProxyStyle
{
public:
    explicit LayoutStyle(int scale)
        : m_device(deviceAt(kLayoutDpi))
        , m_scaledDevice(scale > 1 ? deviceAt(kLayoutDpi * scale) : QImage())
    { }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (option == nullptr) {
            QStyleOption plain;
            plain.fontMetrics = metricsFor(widget);
            return QProxyStyle::pixelMetric(metric, &plain, widget);
        }
        if (const auto slider = atLayoutDpi(option, widget))
            return QProxyStyle::pixelMetric(metric, &*slider, widget);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        if (const auto slider = atLayoutDpi(option, widget))
            return QProxyStyle::subControlRect(control, &*slider, sub, widget);
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &pos,
                                     const QWidget *widget) const override
    {
        if (const auto slider = atLayoutDpi(option, widget))
            return QProxyStyle::hitTestComplexControl(control, &*slider, pos, widget);
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (const auto slider = atLayoutDpi(option, widget))
            QProxyStyle::drawComplexControl(control, &*slider, painter, widget);
        else
            QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (const auto slider = atLayoutDpi(option, widget))
            return QProxyStyle::sizeFromContents(type, &*slider, size, widget);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

private:
    QFontMetrics metricsFor(const QWidget *widget) const
    {
        const QImage *device = m_scaledDevice.isNull() || g_unscaled > 0 ? &m_device : &m_scaledDevice;
        return QFontMetrics(widget != nullptr ? widget->font() : QApplication::font(), device);
    }

    // A copy of a scroll bar's or slider's option with font metrics at the
    // layout's DPI; none for other options, which pass as they are.
    std::optional<QStyleOptionSlider> atLayoutDpi(const QStyleOption *option, const QWidget *widget) const
    {
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (slider == nullptr)
            return std::nullopt;
        QStyleOptionSlider copy = *slider;
        copy.fontMetrics = metricsFor(widget);
        return copy;
    }

    QImage m_device;       // a paint device at the layout's DPI, for the font metrics
    QImage m_scaledDevice; // one at k times that, when the UI scale k is above 1
};

} // namespace

QStyle *layoutStyle()
{
    static auto *style = [] {
        auto *s = new LayoutStyle(uiScale());
        // Ends with the application, as the application's own style does.
        s->setParent(qApp);
        return s;
    }();
    return style;
}

UnscaledLayoutStyle::UnscaledLayoutStyle()
{
    ++g_unscaled;
}

UnscaledLayoutStyle::~UnscaledLayoutStyle()
{
    --g_unscaled;
}

} // namespace overlay
