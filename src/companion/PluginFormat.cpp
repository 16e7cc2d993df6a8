// Reading a plug-in document: every value is checked for type and range before it is used, and the
// first rule broken makes the whole document "not a valid plug-in".

#include "companion/Plugin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace ticketplugin {

namespace {

// Compared exactly, including case, with the document's "format".
const QString kFormatName = QStringLiteral("miratos-ticket");
constexpr int kFormatVersion = 1;

// Characters a literal may contain in nw7 data. The letters A to D are not among them, since they
// are given apart as "start" and "stop".
const QString kNw7Alphabet = QStringLiteral("0123456789-$:/.+");
// Capital letters only: a literal "a" in code39 data is refused, not converted.
const QString kCode39Alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");

// One placeholder name with the piece it produces and the two rules templ() checks for it.
struct FieldName {
    const char *name;
    Piece::Field field;
    bool number;  // takes a zero-padding width
    bool barcode; // allowed in barcode data
};
// A new placeholder needs a row here to be recognised. By these flags "{route:3}" is accepted and
// "{date:3}" is not, while "{stopname}" is fine in a text but refused in barcode data.
constexpr FieldName kFields[] = {
    {"stopname", Piece::StopName, false, false},  {"date", Piece::Date, false, true},
    {"time", Piece::Time, false, true},           {"route", Piece::Route, true, true},
    {"ticket", Piece::Ticket, true, true},        {"stop", Piece::Stop, true, true},
    {"company", Piece::Company, false, false},    {"companyno", Piece::CompanyNo, true, true},
    {"routecode", Piece::RouteCode, false, true}, {"stopcode", Piece::StopCode, false, true},
};

// The document walker: remembers the first failure with the place it happened.
class Reader {
public:
    // Empty as long as nothing has failed, which is how fail() knows the first failure.
    QString error;

    // Returns false in every case, so a check can end with "return fail(...)" and the false
    // travels up through the && chains. Later calls do not overwrite the first message. With a
    // place the text reads "width: missing", without one just "missing".
    bool fail(const QString &where, const QString &what)
    {
        if (error.isEmpty())
            error = where.isEmpty() ? what : where + QStringLiteral(": ") + what;
        return false;
    }

    // Builds the dotted place used in messages: "elements[2]" and "width" give
    // "elements[2].width", and a key of the root stands alone.
    static QString at(const QString &where, const QString &key)
    {
        return where.isEmpty() ? key : where + QLatin1Char('.') + key;
    }

    // Keys starting with "_" are comments; any other key not listed is a mistake.
    bool onlyKeys(const QJsonObject &obj, const QString &where, std::initializer_list<const char *> keys)
    {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const QString key = it.key();
            // Lets an author write "_note" in an object without it being taken for a misspelt key.
            if (key.startsWith(QLatin1Char('_')))
                continue;
            bool known = false;
            for (const char *k : keys)
                known = known || key == QLatin1String(k);
            if (!known)
                return fail(at(where, key), QStringLiteral("unknown key"));
        }
        return true;
    }

    // Reads a whole number within min..max. Passing no fallback makes the key required. out is
    // written on success only, and the fallback is not checked against the range, so callers must
    // pass one that fits.
    bool integer(const QJsonObject &obj, const QString &where, const char *key, int min, int max,
                 std::optional<int> fallback, int &out)
    {
        const QString name = QLatin1String(key);
        const QJsonValue v = obj.value(name);
        // Undefined means the key is absent. An explicit null is a value, so it does not get the
        // fallback but fails the type check below.
        if (v.isUndefined()) {
            if (!fallback)
                return fail(at(where, name), QStringLiteral("missing"));
            out = *fallback;
            return true;
        }
        if (!v.isDouble())
            return fail(at(where, name), QStringLiteral("not a number"));
        const double d = v.toDouble();
        // JSON numbers arrive as double: 3 and 3.0 both pass, 3.5 does not.
        if (!std::isfinite(d) || std::floor(d) != d)
            return fail(at(where, name), QStringLiteral("not a whole number"));
        // Compared as double before the cast, because converting a double that does not fit into
        // int is undefined behaviour.
        if (d < min || d > max)
            return fail(at(where, name), QStringLiteral("out of range %1..%2").arg(min).arg(max));
        out = static_cast<int>(d);
        return true;
    }

    // Same pattern as integer(): absent takes the fallback or fails. Nothing is converted, so 1 or
    // "true" is refused.
    bool boolean(const QJsonObject &obj, const QString &where, const char *key, std::optional<bool> fallback,
                 bool &out)
    {
        const QString name = QLatin1String(key);
        const QJsonValue v = obj.value(name);
        if (v.isUndefined()) {
            if (!fallback)
                return fail(at(where, name), QStringLiteral("missing"));
            out = *fallback;
            return true;
        }
        if (!v.isBool())
            return fail(at(where, name), QStringLiteral("not true or false"));
        out = v.toBool();
        return true;
    }

    // Same pattern again, but out is already overwritten when the length check fails, so callers
    // must stop at false. An empty text passes here; callers that need content test for it
    // themselves.
    bool string(const QJsonObject &obj, const QString &where, const char *key, int maxChars,
                std::optional<QString> fallback, QString &out)
    {
        const QString name = QLatin1String(key);
        const QJsonValue v = obj.value(name);
        if (v.isUndefined()) {
            if (!fallback)
                return fail(at(where, name), QStringLiteral("missing"));
            out = *fallback;
            return true;
        }
        if (!v.isString())
            return fail(at(where, name), QStringLiteral("not a text"));
        out = v.toString();
        // size() counts UTF-16 units, so a character outside the basic plane counts as two.
        if (out.size() > maxChars)
            return fail(at(where, name), QStringLiteral("longer than %1 characters").arg(maxChars));
        return true;
    }

    // One of a few words; the result is the word's position in the list.
    bool choice(const QJsonObject &obj, const QString &where, const char *key,
                std::initializer_list<const char *> words, std::optional<int> fallback, int &out)
    {
        const QString name = QLatin1String(key);
        const QJsonValue v = obj.value(name);
        if (v.isUndefined()) {
            if (!fallback)
                return fail(at(where, name), QStringLiteral("missing"));
            // The fallback is a position too, not a word: 1 for {"top", "middle", "bottom"} means
            // "middle".
            out = *fallback;
            return true;
        }
        if (!v.isString())
            return fail(at(where, name), QStringLiteral("not a text"));
        const QString text = v.toString();
        int i = 0;
        // Words are compared exactly, including case. In {"left", "center", "right"} the text
        // "center" gives 1. Callers cast that number to an enum, so the order of the words is part
        // of the contract.
        for (const char *w : words) {
            if (text == QLatin1String(w)) {
                out = i;
                return true;
            }
            ++i;
        }
        // Quotes at most 32 characters of the value, which keeps the message short whatever the
        // document holds.
        return fail(at(where, name), QStringLiteral("unknown value \"%1\"").arg(text.left(32)));
    }

    // "#RRGGBB"; absent leaves out empty.
    bool colour(const QJsonObject &obj, const QString &where, const char *key, std::optional<QColor> &out)
    {
        // Cleared first, so an absent key cannot leave an earlier colour in out.
        out.reset();
        if (!obj.contains(QLatin1String(key)))
            return true;
        QString text;
        // The limit of 7 refuses longer texts here; shorter ones are caught by the size test
        // below.
        if (!string(obj, where, key, 7, std::nullopt, text))
            return false;
        bool ok = text.size() == 7 && text.front() == QLatin1Char('#');
        // Starts behind the "#" and checks digit by digit. After that toUInt gets exactly six
        // hexadecimal digits, so its own success flag is not needed.
        for (qsizetype i = 1; ok && i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        }
        if (!ok)
            return fail(at(where, QLatin1String(key)), QStringLiteral("not a colour #RRGGBB"));
        // "#FF8000" becomes 0xFF8000, that is red 255, green 128, blue 0. fromRgb ignores the
        // alpha bits, so the colour is opaque.
        out = QColor::fromRgb(QRgb(text.mid(1).toUInt(nullptr, 16)));
        return true;
    }

    // Splits a text into literals and placeholders "{name}" or "{name:width}"; "{{" and "}}" are braces.
    bool templ(const QString &text, const QString &where, std::optional<Symbology> barcode, Template &out)
    {
        // Walks the text once, gathering plain characters in literal and closing that run at each
        // placeholder. "No. {ticket:4}" gives two pieces: the literal "No. " and the ticket field
        // with width 4. An empty text gives an empty template.
        out.clear();
        QString literal;
        // Turns the gathered run into one piece. An empty run adds nothing, so two placeholders
        // side by side have no blank piece between them.
        auto flush = [&] {
            if (!literal.isEmpty()) {
                Piece p;
                p.literal = literal;
                out.push_back(std::move(p));
                literal.clear();
            }
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A closing brace met here is outside a placeholder, since the placeholder branch
            // below skips its own. So it must be doubled.
            if (c == QLatin1Char('}')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('}')) {
                    literal += c;
                    // Steps over the second brace, or it would be taken as the start of another
                    // pair.
                    ++i;
                    continue;
                }
                return fail(where, QStringLiteral("a single \"}\" (write \"}}\")"));
            }
            if (c != QLatin1Char('{')) {
                literal += c;
                continue;
            }
            // Tested before the placeholder: "{{date}}" is the plain text "{date}", not a date in
            // braces.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('{')) {
                literal += c;
                ++i;
                continue;
            }
            // Takes the nearest closing brace, so a placeholder cannot contain one.
            const qsizetype end = text.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0)
                return fail(where, QStringLiteral("a \"{\" without \"}\""));
            const QString inner = text.mid(i + 1, end - i - 1);
            // Moves to the closing brace; the loop's own step then goes on behind it.
            i = end;
            const qsizetype colon = inner.indexOf(QLatin1Char(':'));
            // "{route:3}" splits into the name "route" and the digits "3". Without a colon the
            // whole inside is the name.
            const QString name = colon < 0 ? inner : inner.left(colon);
            const FieldName *found = nullptr;
            for (const FieldName &f : kFields)
                if (name == QLatin1String(f.name))
                    found = &f;
            // "{}" ends here as well, because no row has an empty name.
            if (!found)
                return fail(where, QStringLiteral("unknown placeholder {%1}").arg(inner));
            Piece p;
            p.field = found->field;
            if (colon >= 0) {
                const QString digits = inner.mid(colon + 1);
                // Exactly one digit is taken, which together with the test for less than 1 leaves
                // widths 1 to 9. "{route:}", "{route:0}" and "{route:10}" are all refused.
                bool ok = digits.size() == 1 && digits.front().isDigit();
                p.width = ok ? digits.toInt() : 0;
                if (!found->number || !ok || p.width < 1)
                    return fail(where, QStringLiteral("bad width in {%1}").arg(inner));
            }
            if (barcode && !found->barcode)
                return fail(where, QStringLiteral("{%1} cannot be put in a barcode").arg(name));
            // The literal before the placeholder must go out first, or the pieces would change
            // places.
            flush();
            out.push_back(std::move(p));
        }
        // Text behind the last placeholder is still waiting in literal.
        flush();
        if (barcode) {
            // Runs on the finished pieces, where doubled braces are already single ones. It covers
            // the literals alone; the values that replace the placeholders are not known yet.
            for (const Piece &p : out) {
                for (QChar c : p.literal) {
                    bool ok = false;
                    // ok starts as false, so a symbology without a case here would have its
                    // literals refused.
                    switch (*barcode) {
                    case Symbology::Nw7: ok = kNw7Alphabet.contains(c); break;
                    case Symbology::Code39: ok = kCode39Alphabet.contains(c); break;
                    case Symbology::Code128: ok = c.unicode() >= 0x20 && c.unicode() <= 0x7E; break;
                    // One wrong character is enough: "12-3" fails at the hyphen.
                    case Symbology::Itf: ok = c.unicode() >= '0' && c.unicode() <= '9'; break;
                    }
                    if (!ok)
                        return fail(where, QStringLiteral("\"%1\" cannot be encoded").arg(c));
                }
            }
        }
        return true;
    }

    // All four keys are required. Width and height start at 1, so a rectangle is never empty, and
    // rect is set only after every value has passed.
    bool position(const QJsonObject &obj, const QString &where, QRect &rect)
    {
        int x = 0, y = 0, w = 0, h = 0;
        if (!integer(obj, where, "x", 0, kMaxPictureSide, std::nullopt, x) ||
            !integer(obj, where, "y", 0, kMaxPictureSide, std::nullopt, y) ||
            !integer(obj, where, "width", 1, kMaxPictureSide, std::nullopt, w) ||
            !integer(obj, where, "height", 1, kMaxPictureSide, std::nullopt, h))
            return false;
        rect = QRect(x, y, w, h);
        return true;
    }

    // Fills e from a "text" object. Only the position and "text" are required; the rest have
    // defaults, among them 16 pixels, left, middle and black.
    bool textElement(const QJsonObject &obj, const QString &where, Element &e)
    {
        // Checked before the values are read, so a misspelt optional key such as "colour" is
        // reported instead of its default being used silently.
        if (!onlyKeys(obj, where,
                      {"type", "x", "y", "width", "height", "text", "font", "size", "bold", "align", "valign",
                       "fit", "needsCodes", "color"}))
            return false;
        QString text;
        int align = 0, valign = 0;
        std::optional<QColor> color;
        // The chain stops at the first failure. Its order matters here: string() has to fill text
        // before templ() splits it.
        if (!position(obj, where, e.rect) || !string(obj, where, "text", kMaxTextChars, std::nullopt, text) ||
            !templ(text, at(where, QStringLiteral("text")), std::nullopt, e.text) ||
            !string(obj, where, "font", kMaxFaceChars, QStringLiteral("ＭＳ ゴシック"), e.face) ||
            !integer(obj, where, "size", 1, kMaxFontPixels, 16, e.pixelSize) ||
            !boolean(obj, where, "bold", false, e.bold) ||
            !choice(obj, where, "align", {"left", "center", "right"}, 0, align) ||
            !choice(obj, where, "valign", {"top", "middle", "bottom"}, 1, valign) ||
            !boolean(obj, where, "fit", false, e.fit) ||
            !boolean(obj, where, "needsCodes", false, e.needsCodes) || !colour(obj, where, "color", color))
            return false;
        // string() accepts an empty name or one made of spaces, so this is tested separately.
        if (e.face.trimmed().isEmpty())
            return fail(at(where, QStringLiteral("font")), QStringLiteral("empty"));
        // The position in the word list becomes the enum value. The lists passed to choice() and
        // the enums must therefore keep the same order.
        e.align = static_cast<Align>(align);
        e.valign = static_cast<VAlign>(valign);
        e.color = color.value_or(QColor(Qt::black));
        return true;
    }

    // Fills e from a "line" object. The four coordinates are required and may be equal; "width" is
    // the thickness of the line and defaults to 1.
    bool lineElement(const QJsonObject &obj, const QString &where, Element &e)
    {
        if (!onlyKeys(obj, where, {"type", "x1", "y1", "x2", "y2", "width", "dashed", "color"}))
            return false;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::optional<QColor> color;
        if (!integer(obj, where, "x1", 0, kMaxPictureSide, std::nullopt, x1) ||
            !integer(obj, where, "y1", 0, kMaxPictureSide, std::nullopt, y1) ||
            !integer(obj, where, "x2", 0, kMaxPictureSide, std::nullopt, x2) ||
            !integer(obj, where, "y2", 0, kMaxPictureSide, std::nullopt, y2) ||
            !integer(obj, where, "width", 1, kMaxLineWidth, 1, e.lineWidth) ||
            !boolean(obj, where, "dashed", false, e.dashed) || !colour(obj, where, "color", color))
            return false;
        e.from = QPoint(x1, y1);
        e.to = QPoint(x2, y2);
        e.color = color.value_or(QColor(Qt::black));
        return true;
    }

    // Unlike a line, a box may have "lineWidth" 0. An absent "fill" leaves e.fill empty, while an
    // absent "color" becomes black.
    bool boxElement(const QJsonObject &obj, const QString &where, Element &e)
    {
        if (!onlyKeys(obj, where, {"type", "x", "y", "width", "height", "lineWidth", "fill", "color"}))
            return false;
        std::optional<QColor> color;
        if (!position(obj, where, e.rect) ||
            !integer(obj, where, "lineWidth", 0, kMaxLineWidth, 1, e.lineWidth) ||
            !colour(obj, where, "fill", e.fill) || !colour(obj, where, "color", color))
            return false;
        e.color = color.value_or(QColor(Qt::black));
        return true;
    }

    // Fills e from a "barcode" object. Without "data" the template is "{routecode}{stopcode}", and
    // without "symbology" the position 0 stands for nw7.
    bool barcodeElement(const QJsonObject &obj, const QString &where, Element &e)
    {
        if (!onlyKeys(obj, where,
                      {"type", "x", "y", "width", "height", "symbology", "data", "start", "stop", "color"}))
            return false;
        int symbology = 0;
        QString data, start, stop;
        std::optional<QColor> color;
        if (!position(obj, where, e.rect) ||
            !choice(obj, where, "symbology", {"nw7", "code39", "code128", "itf"}, 0, symbology) ||
            !string(obj, where, "data", kMaxDataChars, QStringLiteral("{routecode}{stopcode}"), data) ||
            !string(obj, where, "start", 1, QStringLiteral("A"), start) ||
            !string(obj, where, "stop", 1, QStringLiteral("A"), stop) || !colour(obj, where, "color", color))
            return false;
        e.symbology = static_cast<Symbology>(symbology);
        // start and stop hold "A" even when the keys are absent, so the object itself must be
        // asked whether they were written.
        if (e.symbology != Symbology::Nw7 &&
            (obj.contains(QLatin1String("start")) || obj.contains(QLatin1String("stop"))))
            return fail(where, QStringLiteral("start and stop letters are for nw7 only"));
        const QString letters = QStringLiteral("ABCD");
        // The size has to be tested too, because contains() is true for an empty text. Small
        // letters are refused.
        if (start.size() != 1 || !letters.contains(start))
            return fail(at(where, QStringLiteral("start")), QStringLiteral("not one of A, B, C, D"));
        if (stop.size() != 1 || !letters.contains(stop))
            return fail(at(where, QStringLiteral("stop")), QStringLiteral("not one of A, B, C, D"));
        e.start = start.front();
        e.stop = stop.front();
        // Done only now because the check of the literals needs the symbology.
        if (!templ(data, at(where, QStringLiteral("data")), e.symbology, e.data))
            return false;
        // "data": "" passes both string() and templ() but gives no pieces, so there would be
        // nothing to encode.
        if (e.data.empty())
            return fail(at(where, QStringLiteral("data")), QStringLiteral("empty"));
        e.color = color.value_or(QColor(Qt::black));
        return true;
    }

    // Reads "type" first and hands the object to the method for that kind, which also checks its
    // keys. "type" has no default.
    bool element(const QJsonValue &v, const QString &where, Element &e)
    {
        if (!v.isObject())
            return fail(where, QStringLiteral("not an object"));
        const QJsonObject obj = v.toObject();
        int kind = 0;
        if (!choice(obj, where, "type", {"text", "line", "box", "barcode"}, std::nullopt, kind))
            return false;
        // Relies on Element::Kind listing text, line, box and barcode in the order of the words
        // above.
        e.kind = static_cast<Element::Kind>(kind);
        switch (e.kind) {
        case Element::Kind::Text: return textElement(obj, where, e);
        case Element::Kind::Line: return lineElement(obj, where, e);
        case Element::Kind::Box: return boxElement(obj, where, e);
        case Element::Kind::Barcode: return barcodeElement(obj, where, e);
        }
        return false;
    }

    // Fetches an object directly under the root, which is why key also serves as the place in
    // messages. present tells the caller whether an optional object was there; out is untouched if
    // it was not.
    bool object(const QJsonObject &root, const QString &key, QJsonObject &out, bool required, bool &present)
    {
        const QJsonValue v = root.value(key);
        present = !v.isUndefined();
        // An absent object is a failure only if required.
        if (!present)
            return required ? fail(key, QStringLiteral("missing")) : true;
        if (!v.isObject())
            return fail(key, QStringLiteral("not an object"));
        out = v.toObject();
        return true;
    }

    // The document's phases in their order; the first rule broken is the one reported.
    bool document(const QJsonObject &root, Plugin &plugin)
    {
        bool barcode = false;  // prints.barcode
        bool hasCodes = false; // a "barcode" object is present
        // Each step may use what earlier ones stored: prints() sets barcode for the two that take
        // it, and barcodeNumbering() sets hasCodes and the count that elementList() compares.
        // Changing the order would have them read unset values. On failure plugin may be half
        // filled, so the caller must not use it.
        return onlyKeys(root, QString(),
                        {"format", "version", "width", "height", "prints", "barcode", "notes", "companies",
                         "elements"}) &&
               header(root, plugin.info) && prints(root, plugin.info, barcode) &&
               barcodeNumbering(root, barcode, plugin.info, hasCodes) &&
               string(root, QString(), "notes", kMaxNotesChars, QString(), plugin.notes) &&
               companyNames(root, plugin) && elementList(root, barcode, hasCodes, plugin);
    }

    // "format", "version" and the picture's size.
    bool header(const QJsonObject &root, PlgInfo &info)
    {
        QString format;
        int version = 0;
        if (!string(root, QString(), "format", 64, std::nullopt, format))
            return false;
        // Compared before the version, so a document of another format is refused for its name and
        // not for its number.
        if (format != kFormatName)
            return fail(QStringLiteral("format"), QStringLiteral("not \"%1\"").arg(kFormatName));
        // With equal bounds the range check accepts just kFormatVersion; a document with version 2
        // fails with "out of range 1..1".
        return integer(root, QString(), "version", kFormatVersion, kFormatVersion, std::nullopt, version) &&
               integer(root, QString(), "width", 1, kMaxPictureSide, std::nullopt, info.PrevWidth) &&
               integer(root, QString(), "height", 1, kMaxPictureSide, std::nullopt, info.PrevHeight);
    }

    // "prints": what the ticket can show; barcode tells whether it prints barcodes.
    bool prints(const QJsonObject &root, PlgInfo &info, bool &barcode)
    {
        // The object and all five of its flags are required, so a document has to state each one,
        // even if it is false.
        QJsonObject prints;
        bool present = false;
        if (!object(root, QStringLiteral("prints"), prints, true, present))
            return false;
        const QString p = QStringLiteral("prints");
        bool date = false, time = false, route = false, stopName = false;
        if (!onlyKeys(prints, p, {"date", "time", "route", "stopName", "barcode"}) ||
            !boolean(prints, p, "date", std::nullopt, date) ||
            !boolean(prints, p, "time", std::nullopt, time) ||
            !boolean(prints, p, "route", std::nullopt, route) ||
            !boolean(prints, p, "stopName", std::nullopt, stopName) ||
            !boolean(prints, p, "barcode", std::nullopt, barcode))
            return false;
        // PlgInfo carries these flags as the numbers 1 and 0. They are set together, after all
        // five were read.
        info.CanDate = date ? 1 : 0;
        info.CanTime = time ? 1 : 0;
        info.CanKeitou = route ? 1 : 0;
        info.CanStopName = stopName ? 1 : 0;
        info.CanBarcode = barcode ? 1 : 0;
        return true;
    }

    // "barcode": how many barcodes and how they are numbered; required when barcodes are printed.
    bool barcodeNumbering(const QJsonObject &root, bool barcode, PlgInfo &info, bool &hasCodes)
    {
        QJsonObject codes;
        if (!object(root, QStringLiteral("barcode"), codes, barcode, hasCodes))
            return false;
        // Reached without the object only if prints.barcode is false, because object() has already
        // failed otherwise. The numbering fields of info then keep their initial values.
        if (!hasCodes)
            return true;
        const QString b = QStringLiteral("barcode");
        int mode = 0;
        // The lower bound of count depends on prints.barcode. stopFrom must be read before stopTo,
        // for which it is the lower bound: with stopFrom 5, stopTo 5 passes and 4 is refused.
        if (!onlyKeys(codes, b, {"count", "mode", "maxRoute", "stopFrom", "stopTo"}) ||
            !integer(codes, b, "count", barcode ? 1 : 0, kMaxBarcodes, std::nullopt, info.BarcodeCount) ||
            !choice(codes, b, "mode", {"sequential", "route-flag"}, std::nullopt, mode) ||
            !integer(codes, b, "maxRoute", 1, kMaxRoute, std::nullopt, info.MaxKeitou) ||
            !integer(codes, b, "stopFrom", 1, kMaxStop, std::nullopt, info.StopFrom) ||
            !integer(codes, b, "stopTo", info.StopFrom, kMaxStop, std::nullopt, info.StopTo))
            return false;
        // Translates the word's position into the constants PlgInfo uses, so here the order of the
        // words is tied to this line.
        info.BarcodeMode = mode == 0 ? kModeSequential : kModeRouteFlag;
        return true;
    }

    // "companies": the names offered in the preview's list (optional).
    bool companyNames(const QJsonObject &root, Plugin &plugin)
    {
        const QJsonValue companies = root.value(QLatin1String("companies"));
        // Without the key the list stays empty and CorpCount becomes 0.
        if (!companies.isUndefined()) {
            if (!companies.isArray())
                return fail(QStringLiteral("companies"), QStringLiteral("not a list"));
            const QJsonArray list = companies.toArray();
            if (list.size() > kMaxCompanies)
                return fail(QStringLiteral("companies"),
                            QStringLiteral("more than %1 names").arg(kMaxCompanies));
            for (qsizetype i = 0; i < list.size(); ++i) {
                const QString where = QStringLiteral("companies[%1]").arg(i);
                if (!list.at(i).isString())
                    return fail(where, QStringLiteral("not a text"));
                const QString name = list.at(i).toString();
                // Trimmed for the test only: the name is stored as written, with its spaces. Equal
                // names are not merged, so positions in the list match the document.
                if (name.trimmed().isEmpty())
                    return fail(where, QStringLiteral("empty"));
                if (name.size() > kMaxCompanyChars)
                    return fail(where, QStringLiteral("longer than %1 characters").arg(kMaxCompanyChars));
                plugin.companies.append(name);
            }
        }
        // Counted from the names themselves, so the number and the list cannot disagree.
        plugin.info.CorpCount = static_cast<qint32>(plugin.companies.size());
        return true;
    }

    // "elements": what is drawn; their barcodes must agree with "prints" and "barcode".
    bool elementList(const QJsonObject &root, bool barcode, bool hasCodes, Plugin &plugin)
    {
        const QJsonValue elements = root.value(QLatin1String("elements"));
        // The key is required, but an empty list passes this and the next check.
        if (elements.isUndefined())
            return fail(QStringLiteral("elements"), QStringLiteral("missing"));
        if (!elements.isArray())
            return fail(QStringLiteral("elements"), QStringLiteral("not a list"));
        const QJsonArray list = elements.toArray();
        // Refused before memory is reserved and before a single element is parsed.
        if (list.size() > kMaxElements)
            return fail(QStringLiteral("elements"),
                        QStringLiteral("more than %1 elements").arg(kMaxElements));
        plugin.elements.reserve(static_cast<size_t>(list.size()));
        int barcodes = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString where = QStringLiteral("elements[%1]").arg(i);
            Element e;
            if (!element(list.at(i), where, e))
                return false;
            if (e.kind == Element::Kind::Barcode)
                ++barcodes;
            // Applies to texts as well as barcodes. With a "barcode" object present, a text may
            // show {routecode} even if prints.barcode is false.
            if (!hasCodes && usesCodes(e))
                return fail(where, QStringLiteral("{routecode} and {stopcode} need \"barcode\""));
            // Elements keep the order of the document.
            plugin.elements.push_back(std::move(e));
        }
        // Together with the next check this means that a "barcode" object beside a false
        // prints.barcode must have count 0.
        if (barcodes > 0 && !barcode)
            return fail(QStringLiteral("elements"), QStringLiteral("barcodes while prints.barcode is false"));
        // A count of 2 with a single barcode element fails with "2 but 1 barcode elements".
        if (barcodes != plugin.info.BarcodeCount)
            return fail(
                QStringLiteral("barcode.count"),
                QStringLiteral("%1 but %2 barcode elements").arg(plugin.info.BarcodeCount).arg(barcodes));
        return true;
    }

    // Tells whether e shows a code, which needs the numbering from the "barcode" object.
    static bool usesCodes(const Element &e)
    {
        // Both templates are looked at whatever the kind; the one a kind does not fill has no
        // pieces to find.
        for (const Template *t : {&e.text, &e.data})
            for (const Piece &piece : *t)
                if (piece.field == Piece::RouteCode || piece.field == Piece::StopCode)
                    return true;
        return false;
    }
};

} // namespace

// Parses the bytes as JSON and has a Reader check them into a Plugin. It returns either a complete
// plug-in or nothing, with the reason in error if the caller passed one.
std::optional<Plugin> parsePlugin(const QByteArray &json, QString *error)
{
    auto refuse = [&](const QString &why) -> std::optional<Plugin> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Checked here too, so the limit also holds for callers that did not get the bytes from a
    // size-checked file.
    if (json.size() > kMaxFileBytes)
        return refuse(QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(
            QStringLiteral("not JSON: %1 at byte %2").arg(parseError.errorString()).arg(parseError.offset));
    // A JSON document may also be a list, which has no keys to check.
    if (!doc.isObject())
        return refuse(QStringLiteral("not a JSON object"));
    // Made anew for each document, because it keeps the first error it meets.
    Reader reader;
    Plugin plugin;
    if (!reader.document(doc.object(), plugin))
        return refuse(reader.error);
    // Removes an old message, so after a success the text is empty.
    if (error)
        error->clear();
    return plugin;
}

} // namespace ticketplugin
