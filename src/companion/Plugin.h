#pragma once

// Ticket plug-ins: declarative "*.4SP" documents (UTF-8 JSON) that describe a boarding ticket.
// The companion library reads them, reports their capabilities and draws the ticket; nothing in a
// plug-in file is ever run. The format is described in docs/ticket-plugin.md.

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QComboBox;
class QImage;
class QPainter;
class QWidget;

// The capability record of a plug-in: 14 signed 32-bit fields, 56 bytes, in this order.
struct PlgInfo {
    qint32 Head = 0;         // not read by the system; left at 0
    qint32 PrevWidth = 0;    // ticket picture width, pixels
    qint32 PrevHeight = 0;   // ticket picture height, pixels
    qint32 CanDate = 0;      // 1 = prints a date
    qint32 CanTime = 0;      // 1 = prints a time
    qint32 CanKeitou = 0;    // 1 = prints the route number
    qint32 CanStopName = 0;  // 1 = prints the stop name
    qint32 CanBarcode = 0;   // 1 = prints barcodes
    qint32 BarcodeCount = 0; // number of barcodes
    qint32 MaxKeitou = 0;    // routes 1 .. MaxKeitou can be coded
    qint32 BarcodeMode = 0;  // 1 = sequential, 2 = route number plus round-trip flag
    qint32 StopFrom = 0;     // lowest stop index a barcode can carry
    qint32 StopTo = 0;       // highest stop index a barcode can carry
    qint32 CorpCount = 0;    // number of company names to choose from
};
static_assert(sizeof(PlgInfo) == 56, "PlgInfo mirrors the 56-byte capability record");
static_assert(std::is_standard_layout_v<PlgInfo> && std::is_trivially_copyable_v<PlgInfo>);
static_assert(offsetof(PlgInfo, CorpCount) == 52);

// 0 = the file is not a valid plug-in (missing, not a normal file, too large, malformed or out of
// range); otherwise 1 and the record is filled.
qint32 KV4_GetPlgInfo(const QString &path, PlgInfo &info);
// Writes the plug-in's notes into a QPlainTextEdit, QTextEdit or QLineEdit. Nothing happens for an
// invalid plug-in or another kind of widget.
void KV4_SetPlgComment(const QString &path, QWidget *textBox);
// Appends the plug-in's company names to the list (the list is not cleared first).
void KV4_SetCorpAddList(const QString &path, QComboBox *list);
// Draws the ticket with its top-left corner at the painter's origin, clipped to the plug-in's size.
// An invalid plug-in or an empty path draws nothing.
void KV4_DrawSeiriken(const QString &path, QPainter &painter, const QString &stopName,
                      const QString &dateText, const QString &timeText, qint32 routeNumber,
                      qint16 ticketNumber, qint16 stopIndex, qint16 companyIndex);

namespace ticketplugin {

// Limits that keep a hostile file harmless.
inline constexpr qint64 kMaxFileBytes = 256 * 1024;
inline constexpr int kMaxPictureSide = 1000;
inline constexpr int kMaxElements = 200;
inline constexpr int kMaxTextChars = 256; // a text element's template
inline constexpr int kMaxDataChars = 64;  // a barcode's data template
inline constexpr int kMaxNotesChars = 4000;
inline constexpr int kMaxCompanies = 32;
inline constexpr int kMaxCompanyChars = 64;
inline constexpr int kMaxFaceChars = 64;
inline constexpr int kMaxFontPixels = 400;
inline constexpr int kMaxLineWidth = 50;
inline constexpr int kMaxBarcodes = 8;
inline constexpr int kMaxRoute = 99999; // routes have up to 5 digits
inline constexpr int kMaxStop = 999;
inline constexpr int kMaxDrawnChars = 512; // an expanded text is cut here
inline constexpr int kMaxBarcodeData = 80; // longer expanded barcode data is not drawn

inline constexpr int kModeSequential = 1;
inline constexpr int kModeRouteFlag = 2;

// One run of a template: literal text or a placeholder.
struct Piece {
    enum Field {
        Literal,
        StopName,
        Date,
        Time,
        Route,
        Ticket,
        Stop,
        Company,
        CompanyNo,
        RouteCode,
        StopCode
    };
    Field field = Literal;
    QString literal;
    int width = 0; // zero-padding of a number placeholder, 0 = none
};
using Template = std::vector<Piece>;

enum class Align { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class Symbology { Nw7, Code39, Code128, Itf };

struct Element {
    enum class Kind { Text, Line, Box, Barcode };
    Kind kind = Kind::Text;
    QColor color = Qt::black;
    QRect rect;      // text, box, barcode
    QPoint from, to; // line
    // text
    Template text;
    QString face;
    int pixelSize = 16;
    bool bold = false;
    Align align = Align::Left;
    VAlign valign = VAlign::Middle;
    bool fit = false;
    bool needsCodes = false; // left out when a {routecode} or {stopcode} in it is out of range
    // line and box
    int lineWidth = 1;
    bool dashed = false;
    std::optional<QColor> fill;
    // barcode
    Symbology symbology = Symbology::Nw7;
    Template data;
    QChar start = QLatin1Char('A');
    QChar stop = QLatin1Char('A');
};

struct Plugin {
    PlgInfo info;
    QString notes;
    QStringList companies;
    std::vector<Element> elements;
};

// Reads a plug-in document. Returns nothing when it is not a valid plug-in; *error then names the
// first rule broken ("elements[3].size: out of range").
std::optional<Plugin> parsePlugin(const QByteArray &json, QString *error = nullptr);

// Reads a plug-in file within the limits, without blocking on special files. Parsed files are kept
// by path, modification time and size, so asking again for an unchanged file costs one stat().
// Returns null when the file is not a valid plug-in.
std::shared_ptr<const Plugin> loadPlugin(const QString &path, QString *error = nullptr);

// What a ticket is drawn for.
struct TicketInputs {
    QString stopName;
    QString dateText;
    QString timeText;
    qint32 routeNumber = 0;
    qint16 ticketNumber = 0;
    qint16 stopIndex = 0;
    qint16 companyIndex = -1;
};

// An element with its placeholders filled in, as it is drawn.
struct ResolvedElement {
    int index = 0; // into Plugin::elements
    Element::Kind kind = Element::Kind::Text;
    // Text: the text drawn. Barcode: the data handed to the encoder (with NW-7 start/stop letters).
    QString text;
    // Barcode: false when a code is out of the plug-in's ranges, the encoder refused the data or the
    // symbol does not fit its width at one pixel per module. Text with needsCodes: false (and the
    // text empty) when a code it uses is out of range. Other elements are always drawn.
    bool drawn = true;
    QString symbolText;      // Barcode: the encoder's text of the symbol
    std::vector<QRect> bars; // Barcode: the bars, in ticket pixels
};

std::vector<ResolvedElement> resolveTicket(const Plugin &plugin, const TicketInputs &in);
// Draws at the painter's origin, clipped to the plug-in's size; the background is left as it is.
void drawTicket(const Plugin &plugin, QPainter &painter, const TicketInputs &in);
// The ticket on a white picture of the plug-in's size.
QImage renderTicket(const Plugin &plugin, const TicketInputs &in);

} // namespace ticketplugin
