/*
 * Turns the user's scaling wishes and the desktop's DPI or output scales into one whole-number UI
 * scale, and enlarges pictures to match it. Start-up parks its findings in the file's globals
 * through the keep functions; readUiScale later combines them with the primary screen's facts and
 * stores the result that uiScale hands out. The arithmetic in between takes its inputs as
 * parameters, apart from the lookup of an output's scale, which reads the kept lists. Another
 * group works out the factors that make Qt cancel a compositor's scaling.
 */
#include "uiscale.h"

#include "logging.h"

#include <QColorSpace>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace overlay {

namespace {

constexpr double kBaseDpi = 96.0;

int g_scale = 1;
ScaleRequest g_request;
// At most one of these two lists is filled: each keepOutputScales overload clears the other's, and
// devicePixelsPerLogical looks by name whenever the named list is not empty.
std::vector<OutputScale> g_outputScales;
std::vector<NamedOutputScale> g_namedOutputScales;

std::optional<double> positiveNumber(QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Written as !(v > 0) so that NaN is refused along with zero and negatives; infinity needs its
    // own test.
    if (!ok || !(v > 0) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Qt's factor for an output: enough digits that the output's scale times
// the factor is 1 to double precision.
QByteArray inverse(OutputScale s)
{
    return QByteArray::number(1.0 / s.value(), 'g', 17);
}

} // namespace

// Has to run before prepareEnvironment, which removes both factor variables and sets the enable
// switch to 0: a later read would give factor 1 with the desktop left out.
ScaleRequest scaleRequestFromProcess()
{
    ScaleRequest r;
    if (const auto f = positiveNumber(qEnvironmentVariable("QT_SCALE_FACTOR")))
        r.factor = *f;
    r.screenFactors = qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS");
    // Qt reads the variable as a number: 0 switches the DPI's share off.
    bool ok = false;
    const int enable = qEnvironmentVariableIntValue("QT_ENABLE_HIGHDPI_SCALING", &ok);
    // An unset or non-integer value leaves ok false, so the desktop is still followed.
    r.followDesktop = !(ok && enable == 0);
    return r;
}

void keepScaleRequest(const ScaleRequest &request)
{
    g_request = request;
}

ScaleRequest keptScaleRequest()
{
    return g_request;
}

int scaleFor(double dpi, double userFactor)
{
    if (!(dpi > 0) || !std::isfinite(dpi))
        dpi = kBaseDpi;
    if (!(userFactor > 0) || !std::isfinite(userFactor))
        userFactor = 1.0;
    // For example, 144 DPI with factor 1 gives floor(1.5 + 0.5) = 2, and 96 DPI with factor 0.25
    // gives floor(0.75) = 0, raised to 1 below.
    const double k = std::floor(dpi / kBaseDpi * userFactor + 0.5);
    if (k < 1)
        return 1;
    // The limit is tested while k is still a double, since converting one too large for an int is
    // undefined.
    return k > kMaxUiScale ? kMaxUiScale : static_cast<int>(k);
}

std::optional<double> screenFactorFor(const QString &screenFactors, const QString &screenName, int screenIndex)
{
    // Empty parts are dropped before counting, so in "2;;1" the 1 belongs to screen index 1. Named
    // entries do count as positions.
    const QStringList entries = screenFactors.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::optional<double> byIndex;
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            // A matching name settles it at once, even over an earlier entry by index; if its
            // number is unusable the answer is none.
            if (QStringView(entry).left(eq).trimmed() == screenName)
                return positiveNumber(QStringView(entry).mid(eq + 1));
        } else if (i == screenIndex) {
            byIndex = positiveNumber(entry);
        }
    }
    return byIndex;
}

QtFactors qtFactorsForOutputScales(const std::vector<OutputScale> &scales)
{
    const bool scaled = std::any_of(scales.begin(), scales.end(), [](OutputScale s) { return !s.isOne(); });
    // An empty list also leaves here, so front() below always has an element.
    if (!scaled)
        return {};
    if (std::all_of(scales.begin(), scales.end(), [&](OutputScale s) { return s == scales.front(); }))
        return {"QT_SCALE_FACTOR", inverse(scales.front())};
    QByteArrayList factors;
    factors.reserve(static_cast<qsizetype>(scales.size()));
    for (const OutputScale s : scales)
        factors << inverse(s);
    return {"QT_SCREEN_SCALE_FACTORS", factors.join(';')};
}

QtFactors qtFactorsForNamedScales(const std::vector<NamedOutputScale> &scales)
{
    std::vector<OutputScale> plain;
    plain.reserve(scales.size());
    for (const NamedOutputScale &s : scales)
        plain.push_back(s.scale);
    QtFactors factors = qtFactorsForOutputScales(plain);
    // qstrcmp accepts the null variable that comes back when every output is at 1, where strcmp
    // would not.
    if (qstrcmp(factors.variable, "QT_SCREEN_SCALE_FACTORS") != 0)
        return factors;
    QByteArrayList named;
    named.reserve(static_cast<qsizetype>(scales.size()));
    // Outputs A at 2 and B at 1 give "A=0.5;B=1".
    for (const NamedOutputScale &s : scales)
        named << s.name.toUtf8() + '=' + inverse(s.scale);
    factors.value = named.join(';');
    return factors;
}

void keepOutputScales(std::vector<OutputScale> scales)
{
    g_outputScales = std::move(scales);
    g_namedOutputScales.clear();
}

void keepOutputScales(std::vector<NamedOutputScale> scales)
{
    g_namedOutputScales = std::move(scales);
    g_outputScales.clear();
}

OutputScale devicePixelsPerLogical(int screenIndex, const QString &screenName)
{
    if (!g_namedOutputScales.empty()) {
        for (const NamedOutputScale &s : g_namedOutputScales)
            if (s.name == screenName)
                return s.scale;
        // No fallback to the index: once scales are kept by name, the index says nothing about
        // them.
        return {};
    }
    if (screenIndex < 0 || static_cast<size_t>(screenIndex) >= g_outputScales.size())
        return {};
    return g_outputScales[static_cast<size_t>(screenIndex)];
}

int scaleForScreen(const ScaleRequest &request, const ScreenScaleFacts &screen)
{
    double dpi = !request.followDesktop ? kBaseDpi : screen.x11 ? screen.logicalDpi : kBaseDpi * screen.outputScale;
    if (!request.screenFactors.isEmpty()) {
        // With a screen factor of 1.5, X11 at 192 DPI gives 96 x 1.5 = 144, hence scale 2; a
        // Wayland output at 2 gives 192 x 1.5 = 288, hence 3. An entry without a usable number
        // leaves dpi as it was.
        if (const auto f = screenFactorFor(request.screenFactors, screen.name, screen.index))
            dpi = (screen.x11 ? kBaseDpi : dpi) * *f;
    }
    return scaleFor(dpi, request.factor);
}

int readUiScale()
{
    int k = 1;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The list holds non-const pointers, hence the cast; the index is used only once the screen is
    // known not to be null.
    const int index = static_cast<int>(QGuiApplication::screens().indexOf(const_cast<QScreen *>(screen)));
    const QString platform = QGuiApplication::platformName();
    if (screen != nullptr && (platform == QLatin1String("xcb") || platform == QLatin1String("wayland"))) {
        const double outputScale = devicePixelsPerLogical(index, screen->name()).value();
        k = scaleForScreen(
            g_request,
            {platform == QLatin1String("xcb"), screen->logicalDotsPerInchY(), outputScale, screen->name(), index});
        qCDebug(lcStartup).nospace() << "scale " << k << " (logical DPI " << screen->logicalDotsPerInchY()
                                     << ", output scale " << outputScale << ", QT_SCALE_FACTOR " << g_request.factor
                                     << ", QT_SCREEN_SCALE_FACTORS \"" << g_request.screenFactors
                                     << "\", follows the desktop " << g_request.followDesktop << ")";
    }
    setUiScale(k);
    return k;
}

int uiScale()
{
    return g_scale;
}

void setUiScale(int k)
{
    g_scale = k < 1 ? 1 : (k > kMaxUiScale ? kMaxUiScale : k);
}

QImage blockScaled(const QImage &picture, int k)
{
    if (k <= 1 || picture.isNull())
        return picture;
    // The loops below copy whole pixels as quint32, so other depths are converted first, while a
    // 32-bit picture keeps its own format.
    const QImage source = picture.depth() == 32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    // The new image starts uninitialised; the loops write each of its pixels.
    QImage out(source.width() * k, source.height() * k, source.format());
    out.setColorSpace(source.colorSpace());
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const quint32 *>(source.constScanLine(y));
        auto *first = reinterpret_cast<quint32 *>(out.scanLine(y * k));
        for (int x = 0; x < source.width(); ++x)
            for (int i = 0; i < k; ++i)
                first[x * k + i] = in[x];
        // Only the first row of each block is built pixel by pixel, the other k - 1 are copies of
        // it: at k = 3, source row 1 fills row 3, which is then copied to rows 4 and 5.
        for (int i = 1; i < k; ++i)
            std::memcpy(out.scanLine(y * k + i), first, static_cast<size_t>(out.bytesPerLine()));
    }
    return out;
}

} // namespace overlay
