/*
 * Converts route stops to and from CSV, and tells which names would not survive the trip. On
 * import the encoding is settled first, then libcsv splits the bytes into rows tagged with their
 * starting line, the header fixes how many value columns are allowed, and each later row becomes
 * one stop. Faults go into one shared problem list with line and column; a syntax or header fault
 * ends the import, while faults in stop rows are gathered so that many can be shown at once.
 * Export writes the same header labels that import demands, so the two must change together.
 */
#include "hy3/RouteCsv.h"

#include "platform/Cp932.h"

#include <QStringDecoder>

#include <csv.h>

#include <limits>

namespace hy3 {

namespace {

const QString kNameHeader = QStringLiteral("停留所名");
const QString kTicketHeader = QStringLiteral("整理券番号");

// One CSV row with the line it starts on.
struct Row {
    int line = 0;
    std::vector<QByteArray> fields;

    // A row of bare commas is blank too, since all its fields are empty; import skips such rows
    // and does not count them as stops.
    bool blank() const
    {
        for (const QByteArray &f : fields)
            if (!f.isEmpty())
                return false;
        return true;
    }
};

// Collects libcsv's fields and rows. The input is fed one line at a time, so the line being fed is
// known when a field or a row ends.
struct Collector {
    std::vector<Row> rows;
    Row current;
    int feedingLine = 0;
    // 0 means that no row is open, which works because line numbers start at 1.
    int rowStart = 0;

    static void onField(void *data, size_t size, void *self)
    {
        auto *c = static_cast<Collector *>(self);
        if (c->rowStart == 0)
            c->rowStart = c->feedingLine;
        // The bytes are copied because libcsv reuses its buffer for the next field.
        c->current.fields.emplace_back(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
    static void onRow(int, void *self)
    {
        auto *c = static_cast<Collector *>(self);
        c->current.line = c->rowStart != 0 ? c->rowStart : c->feedingLine;
        c->rows.push_back(std::move(c->current));
        // The moved-from row is replaced by a fresh one, so the next row begins with no fields.
        c->current = {};
        c->rowStart = 0;
    }
};

// Tells lines that open no row. libcsv passes over them silently, so counting one as a row start
// would give the next row too low a line number.
bool onlySpace(const QByteArray &line)
{
    for (char ch : line)
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n')
            return false;
    return true;
}

bool validUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of something to
    // be continued by a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens when the result is converted to QString, so this has to come before
    // hasError is asked.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// Decodes one field; false when its bytes are not valid in the file's encoding.
bool decodeField(const QByteArray &bytes, CsvEncoding encoding, QString &text)
{
    if (encoding == CsvEncoding::Cp932) {
        text = platform::fromCp932(bytes);
        // U+FFFD has no code in CP932, so its presence in the text can only come from bytes that
        // did not decode.
        return !text.contains(QChar::ReplacementCharacter);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder(bytes);
    return !decoder.hasError();
}

// Kept apart so that the user learns whether a cell is no number at all, like "12.5", or one too
// large to store, like "40000".
enum class Number { Ok, NotInteger, OutOfRange };

// An integer cell: empty is 0; full-width digits and minus signs are accepted.
Number parseInteger16(const QString &cell, qint16 &value)
{
    // NFKC turns full-width digits and the full-width hyphen-minus into ASCII, but leaves the
    // mathematical minus U+2212 alone, hence the separate replacement.
    QString text = cell.normalized(QString::NormalizationForm_KC).trimmed();
    text.replace(QChar(0x2212), QLatin1Char('-'));
    if (text.isEmpty()) {
        value = 0;
        return Number::Ok;
    }
    const qsizetype firstDigit = (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0;
    if (firstDigit == text.size())
        return Number::NotInteger;
    // Checking the digits by hand first means that toLongLong can fail only by overflow, so a
    // number of thirty digits is reported as out of range and not as a non-integer.
    for (qsizetype i = firstDigit; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return Number::NotInteger;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
        return Number::OutOfRange;
    value = static_cast<qint16>(n);
    return Number::Ok;
}

// Writes the character at the given index as U+ and at least four hex digits: あ gives U+3042. A
// surrogate pair is joined first, so 𠮷 gives U+20BB7 and not its first half.
QString codePoint(const QString &text, qsizetype at)
{
    const char32_t u = text.at(at).isHighSurrogate() && at + 1 < text.size()
                           ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                           : text.at(at).unicode();
    return QStringLiteral("U+%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0')).toUpper();
}

// Holds the import's steps and writes straight into the caller's result, which must outlive it.
// The order is parse, then header, then stop for each row, because stop needs the column count
// that header returns.
class Importer {
public:
    explicit Importer(CsvImport &result)
        : m_result(result)
    {
    }

    void problem(int line, int column, const QString &message)
    {
        m_result.problems.push_back({line, column, message});
    }

    // Splits the bytes into rows with libcsv; false after a fault in the CSV syntax.
    bool parse(const QByteArray &bytes, Collector &collector)
    {
        csv_parser parser;
        // Strict mode makes csv_parse stop at a misplaced quote, and CSV_STRICT_FINI makes
        // csv_fini fail when a quote is still open at the end of the input.
        if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
            problem(1, 1, QStringLiteral("CSV を読む準備ができません"));
            return false;
        }
        qsizetype pos = 0;
        bool sound = true;
        while (pos < bytes.size() && sound) {
            qsizetype end = bytes.indexOf('\n', pos);
            // The line keeps its "\n"; a last line without one runs to the end of the bytes.
            end = end < 0 ? bytes.size() : end + 1;
            const QByteArray line = bytes.mid(pos, end - pos);
            ++collector.feedingLine;
            // Set before feeding, since onField runs only when a field ends, which for a quoted
            // name may be several lines further on. While a row is open the earlier start is kept.
            if (collector.rowStart == 0 && !onlySpace(line))
                collector.rowStart = collector.feedingLine;
            const size_t used = csv_parse(&parser, line.constData(), static_cast<size_t>(line.size()),
                                          Collector::onField, Collector::onRow, &collector);
            // csv_parse returns how many bytes it took, and fewer than given means it stopped at a
            // fault. The fields finished so far plus one give the column where it stopped.
            if (used != static_cast<size_t>(line.size())) {
                problem(collector.feedingLine, static_cast<int>(collector.current.fields.size()) + 1,
                        QStringLiteral("引用符 \" の使い方が正しくありません"));
                sound = false;
            }
            pos = end;
        }
        // csv_fini also delivers a last row that has no line end, so it needs the same callbacks.
        // It is skipped after a fault, which has already been reported.
        if (sound && csv_fini(&parser, Collector::onField, Collector::onRow, &collector) != 0) {
            problem(collector.rowStart != 0 ? collector.rowStart : collector.feedingLine,
                    static_cast<int>(collector.current.fields.size()) + 1,
                    QStringLiteral("引用符 \" が閉じていません"));
            sound = false;
        }
        csv_free(&parser);
        return sound;
    }

    // Checks the header row; returns the number of value columns it names, or -1.
    int header(const Row &row)
    {
        // Comparing the problem count before and after lets all the wrong labels be listed before
        // the header is refused.
        const int before = static_cast<int>(m_result.problems.size());
        std::vector<QString> labels;
        for (size_t i = 0; i < row.fields.size(); ++i) {
            QString text;
            if (!decodeField(row.fields[i], m_result.encoding, text))
                problem(row.line, static_cast<int>(i) + 1, QStringLiteral("文字コードが正しくありません"));
            // A label that fails to decode is still added, so the labels after it keep their
            // column numbers.
            labels.push_back(text.trimmed());
        }
        // Drops the empty cells left by trailing commas, but keeps the first two places, which are
        // checked by name.
        while (labels.size() > 2 && labels.back().isEmpty())
            labels.pop_back();
        auto expect = [&](size_t i, const QString &want) {
            // A missing label is read as an empty one, so a header that is too short is reported
            // like a wrong label.
            const QString got = i < labels.size() ? labels[i] : QString();
            if (got != want)
                problem(row.line, static_cast<int>(i) + 1,
                        QStringLiteral("見出しのこの列は「%1」のはずです（「%2」になっています）")
                            .arg(want, got));
        };
        expect(0, kNameHeader);
        expect(1, kTicketHeader);
        const size_t last = qMin(labels.size(), static_cast<size_t>(route::kFileColumns + 2));
        // Field index 2 must be labelled "1", index 3 "2" and so on, without gaps.
        for (size_t i = 2; i < last; ++i)
            expect(i, QString::number(i - 1));
        if (labels.size() > last)
            problem(row.line, static_cast<int>(last) + 1,
                    QStringLiteral("列は %1 までです").arg(route::kFileColumns));
        if (static_cast<int>(m_result.problems.size()) != before)
            return -1;
        // Both fixed labels are present at this point, so the result is 0 or more: four labels
        // give 2 value columns.
        return static_cast<int>(labels.size()) - 2;
    }

    // Builds one stop from a row. A faulty cell is reported and the remaining cells are still
    // read, so one pass lists all the faults of the row; a row shorter than the header is
    // accepted.
    void stop(const Row &row, int columns)
    {
        route::FileStop stop;
        QString name;
        const QByteArray nameField = row.fields.empty() ? QByteArray() : row.fields[0];
        if (!decodeField(nameField, m_result.encoding, name)) {
            // bad counts UTF-16 units from 0, and a character outside the basic plane takes two of
            // them, hence the width of 2 when the text is quoted in the message.
            problem(row.line, 1, QStringLiteral("停留所名の文字コードが正しくありません"));
        } else if (const qsizetype bad = platform::firstNonCp932(name); bad >= 0) {
            problem(row.line, 1,
                    QStringLiteral("停留所名の %1 文字目「%2」(%3) は CP932 で表せません")
                        .arg(bad + 1)
                        .arg(name.mid(bad, name.at(bad).isHighSurrogate() ? 2 : 1), codePoint(name, bad)));
        } else {
            stop.nameBytes = platform::toCp932(name);
            if (stop.nameBytes.size() > std::numeric_limits<quint16>::max())
                problem(row.line, 1,
                        QStringLiteral("停留所名が長すぎます（CP932 で %1 バイト、65535 バイトまで）")
                            .arg(stop.nameBytes.size()));
        }

        for (size_t i = 1; i < row.fields.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            const int k = static_cast<int>(i) - 1; // route column of this field; 0 is the ticket number
            QString text;
            if (!decodeField(row.fields[i], m_result.encoding, text)) {
                problem(row.line, column, QStringLiteral("文字コードが正しくありません"));
                continue;
            }
            const QString what = k == 0 ? QStringLiteral("整理券番号") : QStringLiteral("列 %1 の値").arg(k);
            // An empty cell beyond the header is accepted, as trailing commas produce them.
            // Skipping the rest here also keeps k within the header's columns, and so within the
            // stop's array.
            if (k > columns) {
                if (!text.trimmed().isEmpty())
                    problem(row.line, column,
                            QStringLiteral("見出しにない列に値「%1」があります（見出しは列 %2 まで）")
                                .arg(text)
                                .arg(columns));
                continue;
            }
            // Stays 0 when the cell is refused; the recorded problem then marks the whole import
            // as not ok.
            qint16 value = 0;
            switch (parseInteger16(text, value)) {
            case Number::Ok: break;
            case Number::NotInteger:
                problem(row.line, column, QStringLiteral("%1「%2」が整数ではありません").arg(what, text));
                break;
            case Number::OutOfRange:
                problem(
                    row.line, column,
                    QStringLiteral("%1 %2 が範囲 -32768～32767 を外れています").arg(what, text.trimmed()));
                break;
            }
            if (k == 0)
                stop.ticketNumber = value;
            else
                stop.columns[static_cast<size_t>(k)] = value;
        }
        m_result.stops.push_back(std::move(stop));
    }

private:
    CsvImport &m_result;
};

// Spaces and tabs at either end need quotes because libcsv strips them from unquoted fields, which
// would alter the name on import. The empty case must return first, as front and back need at
// least one byte.
bool needsQuotes(const QByteArray &field)
{
    if (field.isEmpty())
        return false;
    const char first = field.front();
    const char last = field.back();
    return field.contains(',') || field.contains('"') || field.contains('\r') || field.contains('\n') ||
           first == ' ' || first == '\t' || last == ' ' || last == '\t';
}

QByteArray csvField(const QByteArray &field)
{
    if (!needsQuotes(field))
        return field;
    // Worst case: each byte is a quote and is doubled, plus the two outer quotes. For a"b that
    // reserves 8 bytes, csv_write uses 6, and the rest is cut off.
    QByteArray out(static_cast<qsizetype>(field.size() * 2 + 2), '\0');
    const size_t n = csv_write(out.data(), static_cast<size_t>(out.size()), field.constData(),
                               static_cast<size_t>(field.size()));
    out.truncate(static_cast<qsizetype>(n));
    return out;
}

} // namespace

CsvImport importRouteCsv(const QByteArray &input)
{
    CsvImport result;
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        result.encoding = CsvEncoding::Utf8Bom;
        // With the BOM left in place the first header label would not match.
        bytes.remove(0, 3);
    } else {
        // Bytes valid in both encodings, such as plain ASCII, are taken as UTF-8; CP932 is the
        // fallback.
        result.encoding = validUtf8(bytes) ? CsvEncoding::Utf8 : CsvEncoding::Cp932;
    }

    Importer importer(result);
    Collector collector;
    if (!importer.parse(bytes, collector))
        return result;

    auto row = collector.rows.cbegin();
    const auto end = collector.rows.cend();
    while (row != end && row->blank())
        ++row;
    if (row == end) {
        importer.problem(1, 1, QStringLiteral("見出し行（停留所名,整理券番号,1,2,…）がありません"));
        return result;
    }
    const int columns = importer.header(*row);
    // Without a sound header the column count is unknown, so the stop rows are not looked at.
    if (columns < 0)
        return result;
    const int headerLine = row->line;

    int count = 0;
    for (++row; row != end; ++row) {
        if (row->blank())
            continue;
        // The count goes on past the limit, but only the first row too many is reported; the rows
        // after it are passed over in silence.
        if (++count > route::kMaxStops) {
            if (count == route::kMaxStops + 1)
                importer.problem(row->line, 1,
                                 QStringLiteral("停留所は %1 までです（この行が %2 番目）")
                                     .arg(route::kMaxStops)
                                     .arg(count));
            continue;
        }
        importer.stop(*row, columns);
    }
    if (count == 0)
        importer.problem(qMax(headerLine + 1, collector.feedingLine), 1,
                         QStringLiteral("停留所の行がありません"));
    return result;
}

QByteArray exportRouteCsv(const std::vector<route::FileStop> &stops, bool withBom)
{
    int width = 23;
    // The search for each stop starts beyond the widest column found so far. If stop 1 has a value
    // in column 40, stop 2 is searched from 41, and later stops can only widen the table.
    for (const route::FileStop &stop : stops)
        for (int k = width + 1; k <= route::kFileColumns; ++k)
            if (stop.columns[static_cast<size_t>(k)] != 0)
                width = k;

    QByteArray out;
    if (withBom)
        out.append("\xEF\xBB\xBF");
    out.append(kNameHeader.toUtf8()).append(',').append(kTicketHeader.toUtf8());
    for (int k = 1; k <= width; ++k)
        out.append(',').append(QByteArray::number(k));
    out.append('\n');
    for (const route::FileStop &stop : stops) {
        out.append(csvField(platform::fromCp932(stop.nameBytes).toUtf8()));
        // Zeros are written out, so a stop with an empty name and no values still has filled cells
        // and is not skipped as blank on import.
        out.append(',').append(QByteArray::number(stop.ticketNumber));
        for (int k = 1; k <= width; ++k)
            out.append(',').append(QByteArray::number(stop.columns[static_cast<size_t>(k)]));
        out.append('\n');
    }
    return out;
}

std::vector<int> inexactNames(const std::vector<route::FileStop> &stops)
{
    std::vector<int> numbers;
    // Compares bytes and not text, because two different CP932 codes can decode to the same
    // character and only the bytes show the change.
    for (size_t i = 0; i < stops.size(); ++i)
        if (platform::toCp932(platform::fromCp932(stops[i].nameBytes)) != stops[i].nameBytes)
            numbers.push_back(static_cast<int>(i) + 1);
    return numbers;
}

QString formatProblem(const QString &fileName, const CsvProblem &problem)
{
    return QStringLiteral("%1: %2行目 %3列目: %4")
        .arg(fileName)
        .arg(problem.line)
        .arg(problem.column)
        .arg(problem.message);
}

} // namespace hy3
