// Filling in a plug-in's placeholders for one stop and drawing the ticket.

#include "companion/Plugin.h"
#include "platform/Fonts.h"
#include "platform/SharedLibrary.h"

#include "MiratosLibraries.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ticketplugin {

namespace {

// zint is opened when the first barcode is drawn.
#define MIRATOS_ZINT_FUNCTIONS(X) X(ZBarcode_Create) X(ZBarcode_Delete) X(ZBarcode_Encode_and_Buffer_Vector)
// The one list MIRATOS_ZINT_FUNCTIONS fills both this table and the resolving in zint(), so a
// further zint call starts with a new entry there.
struct ZintApi {
    MIRATOS_ZINT_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION)
};

const ZintApi *zint()
{
    return platform::loadLibraryOnce<ZintApi>(MIRATOS_SONAME_ZINT,
                                              [](platform::SharedLibrary &library, ZintApi &api) {
                                                  MIRATOS_ZINT_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
                                              });
}

// The sign goes on after the padding and is not counted in width: number(-5, 3) gives "-005". A
// longer number is not cut: number(1234, 3) gives "1234".
QString number(qint64 value, int width)
{
    QString digits = QString::number(value < 0 ? -value : value);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// A minus sign would count as a digit, so callers pass only range limits already tested to be
// above 0.
int digitCount(qint64 value)
{
    return static_cast<int>(QString::number(value).size());
}

// The values placeholders stand for, worked out once per ticket.
struct Values {
    // Borrowed, not owned: the inputs must outlive this record, as they do within resolveTicket().
    const TicketInputs *in = nullptr;
    QString company;
    // Counts from 1; stays 0 when the plug-in lists no companies.
    int companyNo = 0;
    std::optional<QString> routeCode; // empty when the route is outside the plug-in's range
    std::optional<QString> stopCode;  // empty when the stop is outside the recognition range
};

Values valuesFor(const Plugin &plugin, const TicketInputs &in)
{
    Values v;
    v.in = &in;
    // No choice (or one past the list) prints the first company.
    const qsizetype count = plugin.companies.size();
    if (count > 0) {
        const qsizetype i = in.companyIndex >= 0 && in.companyIndex < count ? in.companyIndex : 0;
        v.company = plugin.companies.at(i);
        v.companyNo = static_cast<int>(i) + 1;
    }
    const PlgInfo &info = plugin.info;
    if (info.MaxKeitou > 0) {
        const qint64 route = in.routeNumber;
        // The width comes from the highest route, not the current one, so codes keep one length:
        // with MaxKeitou 120, route 7 becomes "007".
        const int width = digitCount(info.MaxKeitou);
        if (info.BarcodeMode == kModeSequential) {
            if (route >= 1 && route <= info.MaxKeitou)
                v.routeCode = number(route, width);
        } else if (route >= 1 && route <= info.MaxKeitou) {
            // The last digit is the round-trip flag. With MaxKeitou 120, route 7 gives "0070" and
            // route 127, its return run, gives "0071"; route 241 is past both ranges and gets no
            // code.
            v.routeCode = number(route, width) + QLatin1Char('0');
        } else if (route > info.MaxKeitou && route <= 2 * qint64(info.MaxKeitou)) {
            // Return runs are numbered above the range: route max + r is the return run of route r.
            v.routeCode = number(route - info.MaxKeitou, width) + QLatin1Char('1');
        }
    }
    // A StopTo of 0 switches stop codes off, even for stop 0. With StopTo 99, stop 5 gives "05".
    if (info.StopTo > 0 && in.stopIndex >= info.StopFrom && in.stopIndex <= info.StopTo)
        v.stopCode = number(in.stopIndex, digitCount(info.StopTo));
    return v;
}

// Fills in a template; *missing is set when a code used is out of range (it expands to nothing).
QString expand(const Template &t, const Values &v, bool *missing)
{
    QString out;
    for (const Piece &p : t) {
        switch (p.field) {
        case Piece::Literal: out += p.literal; break;
        case Piece::StopName: out += v.in->stopName; break;
        case Piece::Date: out += v.in->dateText; break;
        case Piece::Time: out += v.in->timeText; break;
        case Piece::Route: out += number(v.in->routeNumber, p.width); break;
        case Piece::Ticket: out += number(v.in->ticketNumber, p.width); break;
        case Piece::Stop: out += number(v.in->stopIndex, p.width); break;
        case Piece::Company: out += v.company; break;
        case Piece::CompanyNo: out += number(v.companyNo, p.width); break;
        case Piece::RouteCode:
        case Piece::StopCode: {
            // Both operands are lvalues of one type, so this binds to the stored optional without
            // copying it.
            const auto &code = p.field == Piece::RouteCode ? v.routeCode : v.stopCode;
            if (code)
                out += *code;
            else if (missing)
                *missing = true;
            break;
        }
        }
        // Tested after each piece, so the text overshoots by one piece at most before it is cut.
        // Pieces behind the cut are not looked at, so a code among them does not set missing.
        if (out.size() > kMaxDrawnChars) {
            out.truncate(kMaxDrawnChars);
            break;
        }
    }
    return out;
}

int zintSymbology(Symbology s)
{
    switch (s) {
    case Symbology::Nw7: return BARCODE_CODABAR;
    case Symbology::Code39: return BARCODE_CODE39;
    case Symbology::Code128: return BARCODE_CODE128;
    case Symbology::Itf: return BARCODE_C25INTER;
    }
    return BARCODE_CODABAR;
}

// Encodes with zint and lays the bars out at a whole number of pixels per module, centred in the box.
void encodeInto(const Element &e, ResolvedElement &r)
{
    // Stays false until bars exist, so each early return below leaves the barcode undrawn.
    r.drawn = false;
    if (r.text.isEmpty() || r.text.size() > kMaxBarcodeData)
        return;
    // Only printable ASCII passes, which makes the toLatin1() below lossless.
    for (QChar c : r.text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return;
    // Without zint (its message written once) the bars are left out, as for data it refuses.
    const ZintApi *api = zint();
    if (!api)
        return;
    const QByteArray data = r.text.toLatin1();
    // decltype only names the deleter's type; the function called is the one from the loaded
    // library. The symbol owns its vector picture, so the bars are copied into r before it is
    // freed on return.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(api->ZBarcode_Create(),
                                                                    api->ZBarcode_Delete);
    if (!symbol)
        return;
    symbol->symbology = zintSymbology(e.symbology);
    symbol->show_hrt = 0;
    const int rc = api->ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
        static_cast<int>(data.size()), 0);
    // Results below ZINT_ERROR are warnings that still come with a usable symbol. The width test
    // also protects the divisions below, and a symbol of several rows could not be drawn as
    // full-height bars.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->rows != 1 || symbol->width <= 0)
        return;
    r.symbolText = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    const int modules = symbol->width;
    // Rounded down, because bars of uneven pixel width would distort the code. A box 200 wide with
    // 67 modules gets 2 pixels per module, 134 in all, and starts 33 pixels in; a box narrower
    // than 67 gets 0 and is not drawn.
    const int perModule = e.rect.width() / modules;
    if (perModule < 1)
        return;
    // Vector units per module, used to turn zint's coordinates back into whole modules. If 67
    // modules span 134 units, unit is 2, and a bar at 6 with width 4 starts at module 3 and is 2
    // modules wide.
    const double unit = double(symbol->vector->width) / modules;
    const int left = e.rect.x() + (e.rect.width() - modules * perModule) / 2;
    for (const zint_vector_rect *bar = symbol->vector->rectangles; bar; bar = bar->next) {
        const int start = static_cast<int>(std::lround(bar->x / unit));
        const int width = static_cast<int>(std::lround(bar->width / unit));
        if (width <= 0 || start < 0 || start + width > modules)
            continue;
        // Only the horizontal layout comes from zint; each bar takes the full height of the box.
        r.bars.emplace_back(left + start * perModule, e.rect.y(), width * perModule, e.rect.height());
    }
    r.drawn = !r.bars.empty();
}

int alignment(const Element &e)
{
    int flags = 0;
    switch (e.align) {
    case Align::Left: flags |= Qt::AlignLeft; break;
    case Align::Center: flags |= Qt::AlignHCenter; break;
    case Align::Right: flags |= Qt::AlignRight; break;
    }
    switch (e.valign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Middle: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    return flags;
}

void drawText(QPainter &painter, const Element &e, const QString &text)
{
    if (text.isEmpty())
        return;
    QFont font(platform::faceFamily(e.face));
    font.setPixelSize(e.pixelSize);
    font.setBold(e.bold);
    painter.save();
    // Text too large for its box is cut at the edge. Intersecting keeps the ticket's own clip in
    // force.
    painter.setClipRect(e.rect, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(e.color);
    const int flags = alignment(e);
    const QRect &box = e.rect;
    // Stays 0 without fit, so such text is never squeezed.
    int needed = 0;
    if (e.fit) {
        const QFontMetrics metrics(font);
        // Measured in a huge rectangle, so the box's own width does not influence the result.
        needed =
            metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, text).width();
    }
    if (needed > box.width()) {
        // Squeeze horizontally so the whole text fits its box.
        painter.translate(box.x(), 0);
        // Comes after the translate, so the box's x is not scaled too. A box 100 wide and text
        // needing 250 give 0.4, and the rectangle below, 250 wide from local x 0, lands exactly on
        // the box.
        painter.scale(double(box.width()) / needed, 1.0);
        painter.drawText(QRect(0, box.y(), needed, box.height()), flags, text);
    } else {
        painter.drawText(box, flags, text);
    }
    painter.restore();
}

void drawBox(QPainter &painter, const Element &e)
{
    const QRect &r = e.rect;
    if (e.fill)
        painter.fillRect(r, *e.fill);
    // Limited to half of each side, rounded up, so opposite edges may meet but never leave the
    // box: a 5 by 7 box with lineWidth 10 gets 3. An empty rectangle gives 0 or less and has no
    // outline.
    const int t = std::min({e.lineWidth, (r.width() + 1) / 2, (r.height() + 1) / 2});
    if (t <= 0)
        return;
    // The outline lies inside the box, so its outer edge is exactly the given rectangle.
    painter.fillRect(QRect(r.x(), r.y(), r.width(), t), e.color);
    // QRect::bottom() and right() are the last pixel inside, hence the + 1.
    painter.fillRect(QRect(r.x(), r.bottom() - t + 1, r.width(), t), e.color);
    painter.fillRect(QRect(r.x(), r.y(), t, r.height()), e.color);
    painter.fillRect(QRect(r.right() - t + 1, r.y(), t, r.height()), e.color);
}

void drawLine(QPainter &painter, const Element &e)
{
    // The pen is left set; drawTicket() restores the painter at the end, and drawText() sets its
    // own.
    painter.setPen(QPen(e.color, e.lineWidth, e.dashed ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(e.from, e.to);
}

} // namespace

// Gives one result per element in the plug-in's order, including those not drawn, whose drawn flag
// is false.
std::vector<ResolvedElement> resolveTicket(const Plugin &plugin, const TicketInputs &in)
{
    const Values values = valuesFor(plugin, in);
    std::vector<ResolvedElement> out;
    out.reserve(plugin.elements.size());
    for (size_t i = 0; i < plugin.elements.size(); ++i) {
        const Element &e = plugin.elements[i];
        ResolvedElement r;
        r.index = static_cast<int>(i);
        r.kind = e.kind;
        if (e.kind == Element::Kind::Text) {
            bool missing = false;
            r.text = expand(e.text, values, &missing);
            // A readable line of a barcode goes with the code: no half-filled "A01B".
            if (missing && e.needsCodes) {
                r.text.clear();
                r.drawn = false;
            }
        } else if (e.kind == Element::Kind::Barcode) {
            bool missing = false;
            const QString data = expand(e.data, values, &missing);
            // The NW-7 letters are part of the data, "0070" becoming "A0070A", so they count
            // towards kMaxBarcodeData.
            r.text = e.symbology == Symbology::Nw7 ? e.start + data + e.stop : data;
            if (missing)
                r.drawn = false;
            else
                encodeInto(e, r);
        }
        out.push_back(std::move(r));
    }
    return out;
}

void drawTicket(const Plugin &plugin, QPainter &painter, const TicketInputs &in)
{
    const std::vector<ResolvedElement> resolved = resolveTicket(plugin, in);
    painter.save();
    painter.setClipRect(QRect(0, 0, plugin.info.PrevWidth, plugin.info.PrevHeight), Qt::IntersectClip);
    // Keeps edges hard, without half-tone pixels beside the bars.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // Painted in document order, so a later element covers an earlier one.
    for (const ResolvedElement &r : resolved) {
        const Element &e = plugin.elements[static_cast<size_t>(r.index)];
        switch (e.kind) {
        case Element::Kind::Text:
            if (r.drawn)
                drawText(painter, e, r.text);
            break;
        case Element::Kind::Line: drawLine(painter, e); break;
        case Element::Kind::Box: drawBox(painter, e); break;
        case Element::Kind::Barcode:
            if (r.drawn)
                for (const QRect &bar : r.bars)
                    painter.fillRect(bar, e.color);
            break;
        }
    }
    painter.restore();
}

QImage renderTicket(const Plugin &plugin, const TicketInputs &in)
{
    QImage image(plugin.info.PrevWidth, plugin.info.PrevHeight, QImage::Format_RGB32);
    // A new QImage holds undefined pixels and drawTicket() leaves the background alone, so the
    // white must come first.
    image.fill(Qt::white);
    QPainter painter(&image);
    drawTicket(plugin, painter, in);
    // The painter must let go of the image before it is handed to the caller.
    painter.end();
    return image;
}

} // namespace ticketplugin
