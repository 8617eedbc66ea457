#include "layoutstyle.h"
#include "pixelblocks.h"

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

QRect times(const QRect &r, int k)
{
    return {r.x() * k, r.y() * k, r.width() * k, r.height() * k};
}

// Qt's styles scale their sizes by the DPI of the font metrics that come
// with each style option (the widget's screen). This style hands them font
// metrics of the same font at the layout's DPI instead.
//
// At the UI scale k a bar's parts are its 1x parts, worked out for the bar
// at a k-th of its size, k times larger: exactly what its 1x picture drawn
// k times larger shows. (A DPI of 96 x k would not do: Qt 6.4's Fusion style
// leaves the scroll-bar extent, the slider thickness and the shortest thumb
// at their 96-DPI sizes whatever the DPI of the option's font metrics.)
class LayoutStyle final : public QProxyStyle
{
public:
    explicit LayoutStyle(int scale)
        : m_device(deviceAt(kLayoutDpi))
        , m_scale(scale)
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
        if (const auto small = atOneX(option, widget)) {
            const UnscaledLayoutStyle unscaled;
            return times(QProxyStyle::subControlRect(control, &*small, sub, widget), m_scale);
        }
        if (const auto slider = atLayoutDpi(option, widget))
            return QProxyStyle::subControlRect(control, &*slider, sub, widget);
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &pos,
                                     const QWidget *widget) const override
    {
        if (const auto small = atOneX(option, widget)) {
            const UnscaledLayoutStyle unscaled;
            // The 1x pixel a device pixel of the k-times picture belongs to, also
            // left of or above the picture.
            const QPoint at(blocks::floorDiv(pos.x(), m_scale), blocks::floorDiv(pos.y(), m_scale));
            return QProxyStyle::hitTestComplexControl(control, &*small, at, widget);
        }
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
        return QFontMetrics(widget != nullptr ? widget->font() : QApplication::font(), &m_device);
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

    // At a UI scale above 1 and outside an UnscaledLayoutStyle guard: the
    // option of a scroll bar or slider at a k-th of its size, at the
    // layout's DPI; none otherwise.
    std::optional<QStyleOptionSlider> atOneX(const QStyleOption *option, const QWidget *widget) const
    {
        if (m_scale <= 1 || g_unscaled > 0)
            return std::nullopt;
        auto small = atLayoutDpi(option, widget);
        if (small) {
            const QRect r = small->rect;
            small->rect = QRect(r.x() / m_scale, r.y() / m_scale, r.width() / m_scale, r.height() / m_scale);
        }
        return small;
    }

    QImage m_device; // a paint device at the layout's DPI, for the font metrics
    int m_scale;     // the UI scale the style was made at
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
