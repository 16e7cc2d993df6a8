/*
 * Turns the arguments after "gtfs" into either a listing of a feed's routes or the import of one
 * stop pattern as files for the board. gtfsCommand picks the subcommand and turns a FeedError or
 * Refusal that escapes it into exit status 1. Both subcommands go through parse and then openFeed,
 * and both put their text into the one CommandOutput passed down. The listing goes out route by
 * route, while the import builds its route, announcement and run data in memory and writes its
 * files only after its checks. The route and announcement pair is written first, then the summary
 * is added, then the run file is written.
 */
#include "hy3/GtfsCommand.h"

#include "gtfs/Feed.h"
#include "gtfs/Importer.h"
#include "gtfs/RunPlan.h"
#include "hy3/ImportExtras.h"
#include "hy3/OptionProblem.h"
#include "hy3/TicketPaging.h"
#include "platform/Documents.h"
#include "platform/OwnFiles.h"
#include "platform/SafeWrite.h"
#include "route/RouteFile.h"
#include "route/RoutePair.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <tuple>

namespace hy3 {

namespace {

// Returns the exit status 2 so that a caller can refuse in one step with "return usage(...)".
// parse ignores the value, and its callers return 2 themselves.
int usage(CommandOutput &output, const QString &message)
{
    output.err += QStringLiteral("hy3 gtfs: %1\nhy3 --help で使い方を表示します\n").arg(message);
    return 2;
}

// Parses the options; false (with the usage error written) when they do not parse.
bool parse(QCommandLineParser &parser, const QList<QCommandLineOption> &options, const QString &command,
           const QStringList &args, CommandOutput &output)
{
    // With this mode "-json" means the same as "--json". A value glued to a short name is not
    // split off: "-oDIR" is read as an option called "oDIR", so the folder has to follow as "-o
    // DIR" or "-o=DIR".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options);
    parser.addPositionalArgument(QStringLiteral("FEED"), QStringLiteral("フォルダーか .zip ファイル"));
    // QCommandLineParser takes the first entry of the list for the program name and skips it.
    // Without this filler the first real argument would be lost.
    if (!parser.parse(QStringList{QStringLiteral("hy3 gtfs ") + command} + args)) {
        // The parser's own error text is not used. optionProblem walks the arguments again to find
        // which option was at fault, and it needs the unknown names that the failed parse has just
        // recorded.
        const OptionProblem problem = optionProblem(parser, options, args);
        switch (problem.kind) {
        case OptionProblem::Kind::MissingValue:
            usage(output, QStringLiteral("%1 の後に値を指定してください").arg(problem.option));
            break;
        case OptionProblem::Kind::UnexpectedValue:
            usage(output, QStringLiteral("%1 に値は付けられません").arg(problem.option));
            break;
        case OptionProblem::Kind::UnknownOption:
            usage(output, QStringLiteral("知らないオプションです: %1").arg(problem.option));
            break;
        }
        return false;
    }
    // Options may stand before or after the feed, but exactly one other argument must remain.
    // Callers rely on this when they take positionalArguments().first() without a check.
    if (parser.positionalArguments().size() != 1) {
        usage(output, QStringLiteral("gtfs %1 にはフィードを 1 つ指定してください").arg(command));
        return false;
    }
    return true;
}

// The feed, or null (with the reason written) when the path is not a folder or zip that can be read.
std::unique_ptr<gtfs::Feed> openFeed(const QString &path, CommandOutput &output)
{
    // Only a failure to open the feed is caught here, and the callers turn the null into status 2.
    // A FeedError thrown later, while the tables are used, passes through to gtfsCommand and gives
    // status 1.
    try {
        return std::make_unique<gtfs::Feed>(path);
    } catch (const gtfs::FeedError &e) {
        output.err += e.text() + QLatin1Char('\n');
        return nullptr;
    }
}

// The order of the pairs below does not matter, since QJsonObject sorts its keys. An empty
// directionId stays an empty string here, whereas writeRouteText shows it as "-".
QJsonObject patternJson(const gtfs::Pattern &p)
{
    return QJsonObject{
        {QStringLiteral("pattern"), p.number},       {QStringLiteral("direction_id"), p.directionId},
        {QStringLiteral("headsign"), p.headsign},    {QStringLiteral("stops"), p.stopCount},
        {QStringLiteral("trips"), p.tripCount},      {QStringLiteral("first_trip"), p.firstTripId},
        {QStringLiteral("first_stop"), p.firstStop}, {QStringLiteral("last_stop"), p.lastStop}};
}

// A JSON string as QJsonDocument writes it.
QByteArray jsonString(const QString &text)
{
    // QJsonDocument holds an array or an object, not a bare string, so the text is wrapped in an
    // array and the brackets are cut off again. For the text ab the compact array is ["ab"], 6
    // bytes, and the middle 4 bytes are "ab" with its quotes and any escapes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// An object as QJsonDocument writes it indented, each line moved right by levels of four spaces and
// without the last line break: the same bytes as inside a document holding it at that depth.
QByteArray nestedJson(const QJsonObject &object, int levels)
{
    // Four spaces is the step QJsonDocument itself indents by, so levels 4 gives 16 spaces.
    const QByteArray indent(4 * levels, ' ');
    // Line breaks inside string values are escaped in JSON, so each '\n' byte in this text ends a
    // line of the layout and can be used to split it.
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (text.endsWith('\n'))
        text.chop(1);
    QByteArray out;
    // Text with n line breaks has n + 1 lines, and each gets one indent. An object of 8 keys takes
    // 10 lines, so at level 4 this reserves 160 bytes more than the text itself.
    out.reserve(text.size() + text.count('\n') * indent.size() + indent.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype nl = text.indexOf('\n', from);
        out += indent;
        // The slice keeps its line break. On the last line nl is negative and the slice runs to
        // the end of the text, which leaves the result without a final break so that the caller
        // can add ",\n" or "\n".
        out += QByteArrayView(text).sliced(from, (nl < 0 ? text.size() : nl + 1) - from);
        if (nl < 0)
            break;
        from = nl + 1;
    }
    return out;
}

// One route of the JSON listing, two levels deep ({"routes": [ … ]}), written pattern by pattern. The
// keys come in the order QJsonObject keeps them (sorted), so the whole is what QJsonDocument writes
// for the document of every route.
void writeRouteJson(const gtfs::RouteSummary &r, CommandOutput &output)
{
    // The route's braces stand at level 2 (8 spaces) and its keys at level 3 (12 spaces). That
    // puts the pattern objects at level 4, the number passed to nestedJson below.
    const QByteArray in2(8, ' ');
    const QByteArray in3(12, ' ');
    output.write(in2 + "{\n" + in3 + "\"long_name\": " + jsonString(r.longName) + ",\n" + in3 +
                 "\"patterns\": [\n");
    // JSON allows no comma after the last element, so only the patterns before it get one. With no
    // patterns the loop writes nothing and the brackets stand on two lines, as in QJsonDocument's
    // indented form of an empty array.
    for (size_t i = 0; i < r.patterns.size(); ++i)
        output.write(nestedJson(patternJson(r.patterns[i]), 4) + (i + 1 < r.patterns.size() ? ",\n" : "\n"));
    // No line break follows the closing brace: routesCommand writes either ",\n" before the next
    // route or the end of the list.
    output.write(in3 + "],\n" + in3 + "\"route_id\": " + jsonString(r.routeId) + ",\n" + in3 +
                 "\"short_name\": " + jsonString(r.shortName) + "\n" + in2 + "}");
}

// Writes one line for the route and an indented line for each of its patterns. A route without
// patterns still gets its heading, with a note that no trip has stops.
void writeRouteText(const gtfs::RouteSummary &r, CommandOutput &output)
{
    QString text = QStringLiteral("%1  %2  %3\n").arg(r.routeId, r.shortName, r.longName);
    if (r.patterns.empty())
        text += QStringLiteral("  （停留所のある便がありません）\n");
    for (const gtfs::Pattern &p : r.patterns) {
        text += QStringLiteral("  パターン %1  方向 %2  %3  %4 停留所  %5 便  %6 → %7\n")
                    .arg(p.number)
                    .arg(p.directionId.isEmpty() ? QStringLiteral("-") : p.directionId, p.headsign)
                    .arg(p.stopCount)
                    .arg(p.tripCount)
                    .arg(p.firstStop, p.lastStop);
        // A route of many patterns goes out in parts.
        if (text.size() > 64 * 1024) {
            // The limit counts UTF-16 units, not bytes. It is tested after a whole pattern line
            // has been added, so a part never ends inside a line or a character, which write needs
            // when it decodes each part by itself.
            output.write(text.toUtf8());
            text.clear();
        }
    }
    // Writes what is left since the last part, or the whole route when it stayed under the limit.
    output.write(text.toUtf8());
}

// The listing goes out route by route as the routes are made, in text or in JSON.
int routesCommand(const QStringList &args, CommandOutput &output)
{
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON で出す"));
    if (!parse(parser, {json}, QStringLiteral("routes"), args, output))
        return 2;
    const std::unique_ptr<gtfs::Feed> feed = openFeed(parser.positionalArguments().first(), output);
    if (!feed)
        return 2;
    if (!parser.isSet(json)) {
        gtfs::forEachRoute(*feed, [&](const gtfs::RouteSummary &r) { writeRouteText(r, output); });
        return 0;
    }
    // The opening is held back until the first route, so that a faulty feed prints nothing.
    bool first = true;
    // Each call writes what must come before its route: the opening for the first one, a comma and
    // a line break for the others. Two routes therefore give opening, route, ",\n", route, and
    // then the ending below.
    gtfs::forEachRoute(*feed, [&](const gtfs::RouteSummary &r) {
        output.write(first ? QByteArray("{\n    \"routes\": [\n") : QByteArray(",\n"));
        first = false;
        writeRouteJson(r, output);
    });
    // If first is still true, no route came and the opening has not been written, so the whole
    // document with an empty list goes out at once. Otherwise only the list and the object are
    // closed.
    output.write(first ? QByteArray("{\n    \"routes\": [\n    ]\n}\n") : QByteArray("\n    ]\n}\n"));
    return 0;
}

// Builds the report that importCommand adds to standard error once the pair is written. Several
// counts come with a list that may hold fewer entries than were counted. The rest is then given as
// a number, so the totals stay right however short the list is.
QString summary(const gtfs::ImportResult &r, const QString &hy3Path, const QString &tapePath)
{
    QString s = QStringLiteral("系統 %1 %2 パターン %3（便 %4、%5）→ %6, %7\n")
                    .arg(r.routeId, r.routeName)
                    .arg(r.patternNumber)
                    .arg(r.tripId, r.headsign, hy3Path, tapePath);
    s += QStringLiteral("  停留所: %1\n").arg(r.stops.size());
    s += QStringLiteral("  整理券番号: 1～%1\n").arg(r.ticketCount);
    for (const QString &line : ticketPagingNote(r.ticketCount))
        s += QStringLiteral("    %1\n").arg(line);
    s += QStringLiteral("  運賃: %1\n")
             .arg(r.flatFare ? QStringLiteral("どの組も同じ（均一運賃）")
                             : QStringLiteral("乗った所と降りる所の組ごと"));
    s += QStringLiteral("  運賃を埋めた組: %1\n").arg(r.filledPairs);
    s += QStringLiteral("  規則のない組: %1（0 にしました）\n").arg(r.missingPairs);
    for (const QString &m : r.missingList)
        s += QStringLiteral("    %1\n").arg(m);
    // With 50 missing pairs and 20 of them listed, this line reports the other 30.
    if (r.missingPairs > r.missingList.size())
        s += QStringLiteral("    ほか %1 組\n").arg(r.missingPairs - r.missingList.size());
    s += QStringLiteral("  候補が複数あった組: %1\n").arg(r.ambiguousPairs);
    if (r.ambiguousPairs > 0)
        s += QStringLiteral("    選び方: %1\n").arg(gtfs::ambiguityRule());
    if (r.boardingCells > 0)
        s += QStringLiteral("  整理券を取った停留所そのものの欄: %1（規則がないので空欄）\n")
                 .arg(r.boardingCells);
    // namesSummary returns whole lines, each with its line break and the same indentation, so they
    // can be added as they are.
    s += namesSummary(r);
    s += QStringLiteral("  置き換えた文字 (〓): %1\n").arg(r.replacedCount);
    // toUcs4 joins a surrogate pair into one code point, and value(0) gives 0 for an empty string
    // instead of reading past its end. The code is padded to at least four hex digits: 0xE9 shows
    // as U+00e9, while 0x20BB7 keeps its five digits.
    for (const gtfs::Replacement &x : r.replacements)
        s += QStringLiteral("    %1 (U+%2) %3\n")
                 .arg(x.character)
                 .arg(static_cast<uint>(x.character.toUcs4().value(0)), 4, 16, QLatin1Char('0'))
                 .arg(x.where);
    if (r.replacedCount > static_cast<qint64>(r.replacements.size()))
        s += QStringLiteral("    ほか %1 文字\n")
                 .arg(r.replacedCount - static_cast<qint64>(r.replacements.size()));
    for (const QString &w : r.warnings)
        s += QStringLiteral("  注意: %1\n").arg(w);
    return s;
}

// Works in a fixed order: options, then output paths, then the feed, then the results in memory,
// then the writing. The cheap refusals come before the feed is opened, and a refusal at any point
// before writeRoutePair leaves existing output files untouched.
int importCommand(const QStringList &args, CommandOutput &output)
{
    QCommandLineParser parser;
    const QCommandLineOption routeOpt(QStringLiteral("route"), QStringLiteral("route_id"),
                                      QStringLiteral("ROUTE_ID"));
    const QCommandLineOption patternOpt(QStringLiteral("pattern"), QStringLiteral("パターン番号"),
                                        QStringLiteral("K"));
    const QCommandLineOption tripOpt(QStringLiteral("trip"), QStringLiteral("trip_id"),
                                     QStringLiteral("TRIP_ID"));
    const QCommandLineOption numberOpt(QStringLiteral("number"), QStringLiteral("系統番号"),
                                       QStringLiteral("N"));
    const QCommandLineOption outOpt(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("出力フォルダー"), QStringLiteral("DIR"));
    const QCommandLineOption perStopOpt(QStringLiteral("ticket-per-stop"),
                                        QStringLiteral("停留所ごとに整理券番号"));
    const QCommandLineOption forceOpt(QStringLiteral("force"), QStringLiteral("あるファイルを置き換える"));
    const QCommandLineOption keepPoleOpt(QStringLiteral("keep-pole-names"),
                                         QStringLiteral("停留所名の「１番のりば」などを残す"));
    const QCommandLineOption sentencesOpt(QStringLiteral("sentences"),
                                          QStringLiteral("放送の文の形のファイル"), QStringLiteral("FILE"));
    const QCommandLineOption runOpt(QStringLiteral("run"), QStringLiteral("便の走行のファイル"),
                                    QStringLiteral("FILE"));
    const QCommandLineOption speedOpt(QStringLiteral("speed"), QStringLiteral("走行の速さ（倍）"),
                                      QStringLiteral("K"));
    const QCommandLineOption userRoutesOpt(QStringLiteral("user-routes"),
                                           QStringLiteral("利用者の運賃データのフォルダーに書く"));
    if (!parse(parser,
               {routeOpt, patternOpt, tripOpt, numberOpt, outOpt, perStopOpt, forceOpt, keepPoleOpt,
                sentencesOpt, runOpt, speedOpt, userRoutesOpt},
               QStringLiteral("import"), args, output))
        return 2;
    // An empty value is refused along with a missing option.
    if (parser.value(routeOpt).isEmpty())
        return usage(output, QStringLiteral("--route で系統 (route_id) を指定してください"));
    // The two flags are equal when both options are given or neither is, and both cases are
    // refused.
    if (parser.isSet(patternOpt) == parser.isSet(tripOpt))
        return usage(output, QStringLiteral("--pattern か --trip のどちらか 1 つを指定してください"));
    if (!parser.isSet(numberOpt))
        return usage(output, QStringLiteral("--number で系統番号を指定してください"));
    bool ok = false;
    const QString numberText = parser.value(numberOpt);
    const int number = numberText.toInt(&ok);
    // The length is checked as well as the value, because leading zeros do not change the number:
    // "000012" is 12 but has six characters and is refused. toInt would also accept "+12", so the
    // plus sign is ruled out separately.
    if (!ok || number < 0 || number > 99999 || numberText.size() > 5 ||
        numberText.startsWith(QLatin1Char('+')))
        return usage(output, QStringLiteral("系統番号は 5 桁までの数です: %1").arg(numberText));
    gtfs::ImportOptions options;
    options.routeId = parser.value(routeOpt);
    if (parser.isSet(patternOpt)) {
        // Pattern numbers start at 1, as routesCommand lists them. Text that is not a number
        // leaves ok false and is refused in the same way.
        options.pattern = parser.value(patternOpt).toInt(&ok);
        if (!ok || options.pattern < 1)
            return usage(output,
                         QStringLiteral("パターン番号は 1 以上の数です: %1").arg(parser.value(patternOpt)));
    } else {
        options.tripId = parser.value(tripOpt);
    }
    options.ticketPerStop = parser.isSet(perStopOpt);
    options.keepPoleNames = parser.isSet(keepPoleOpt);
    double speed = 1;
    if (parser.isSet(speedOpt)) {
        // The speed only affects the run file, so without --run it would silently do nothing.
        if (!parser.isSet(runOpt))
            return usage(output, QStringLiteral("--speed は --run と使います"));
        speed = parser.value(speedOpt).toDouble(&ok);
        if (!ok || !(speed >= kMinRunSpeed && speed <= kMaxRunSpeed))
            return usage(output, QStringLiteral("--speed は %1～%2 の数です: %3")
                                     .arg(kMinRunSpeed)
                                     .arg(kMaxRunSpeed)
                                     .arg(parser.value(speedOpt)));
    }
    // The status is passed on as it is: 2 when the file cannot be read, 1 when a form in it is
    // wrong. Either way the import stops before the feed is opened.
    if (parser.isSet(sentencesOpt)) {
        const int status = readSentenceForms(parser.value(sentencesOpt), options.forms, output);
        if (status != 0)
            return status;
    }

    // --user-routes: the folder an installed board looks in after the options' folders.
    if (parser.isSet(userRoutesOpt) && parser.isSet(outOpt))
        return usage(output, QStringLiteral("-o と --user-routes は一緒に使えません"));
    // mkpath also succeeds when the folder is already there. Only this folder is created on
    // demand; one named with -o must exist.
    if (parser.isSet(userRoutesOpt) && !QDir().mkpath(platform::userRoutesFolder()))
        return usage(output, QStringLiteral("フォルダーを作れません: %1").arg(platform::userRoutesFolder()));
    const QString dirText = parser.isSet(userRoutesOpt) ? platform::userRoutesFolder()
                            : parser.isSet(outOpt)      ? parser.value(outOpt)
                                                        : QStringLiteral(".");
    if (!QFileInfo(dirText).isDir())
        return usage(output, QStringLiteral("出力フォルダーがありません: %1").arg(dirText));
    const QDir dir(dirText);
    // The names come from the parsed number, not from the typed text, so "007" gives 7.hy3 and
    // 7tp.csv.
    const QString hy3Path = dir.filePath(QString::number(number) + QStringLiteral(".hy3"));
    const QString tapePath = dir.filePath(QString::number(number) + QStringLiteral("tp.csv"));
    // Empty when --run is not given, and an empty path means no run file from here on.
    const QString runPath = parser.value(runOpt);
    QStringList outputs{hy3Path, tapePath};
    // The run file is written after the pair, so a run path naming one of the pair would replace
    // the file just made. Comparing the paths finds this even when none of the files exists yet.
    if (!runPath.isEmpty()) {
        // The same path, or a link to the route or announcement file that is already there.
        if (QFileInfo(runPath).absoluteFilePath() == QFileInfo(hy3Path).absoluteFilePath() ||
            QFileInfo(runPath).absoluteFilePath() == QFileInfo(tapePath).absoluteFilePath() ||
            platform::checkOutput(runPath, {hy3Path, tapePath}).error == platform::WriteError::SameAsInput)
            return usage(
                output,
                QStringLiteral("--run のファイルが運賃データか放送データと同じです: %1").arg(runPath));
        // Once in the list, the run file goes through the same checks as the pair, including the
        // one for existing files.
        outputs << runPath;
    }
    // An output that is a file of the feed (through links too) or is not a regular file (a FIFO, a
    // device) is refused before anything is read, even with --force.
    const QStringList inputs = gtfs::Feed::files(parser.positionalArguments().first());
    // The pair's journal is written too (usually absent, so --force does not ask for it).
    const QString journalPath = dir.filePath(route::pairJournalName(QString::number(number)));
    for (const QString &path : outputs + QStringList{journalPath}) {
        const platform::WriteStatus allowed = platform::checkOutput(path, inputs);
        // Only these two results refuse the import here. Any other problem with the path is left
        // to show up when the file is written, where it gives status 2.
        if (allowed.error == platform::WriteError::SameAsInput ||
            allowed.error == platform::WriteError::NotRegular) {
            output.err +=
                QStringLiteral("%1: 書きません（%2）\n").arg(path, platform::describeWriteError(allowed));
            return 1;
        }
    }
    // One existing output is enough to refuse the whole import, so a new route file never ends up
    // beside an old announcement file because only one of them was free.
    if (!parser.isSet(forceOpt)) {
        for (const QString &path : outputs)
            if (QFileInfo::exists(path)) {
                output.err +=
                    QStringLiteral("%1 はもうあります。置き換えるには --force を付けてください\n").arg(path);
                return 1;
            }
    }

    const std::unique_ptr<gtfs::Feed> feed = openFeed(parser.positionalArguments().first(), output);
    if (!feed)
        return 2;
    // Exceptions from the import are not caught here. gtfsCommand reports them with status 1, and
    // no output file has been written by then.
    const gtfs::ImportResult result = gtfs::importRoute(*feed, options);
    // Both files are complete in memory before either is written, so their exact sizes can be
    // checked first. A file of exactly the cap is accepted; one byte more refuses both.
    const QByteArray route = route::writeRouteBytes(result.stops);
    const QByteArray tape = tapefile::write(result.announcements);
    // Files larger than the board reads would be written but never shown or played.
    for (const auto &[path, bytes, cap] :
         {std::tuple(hy3Path, route.size(), platform::caps::kRouteFile),
          std::tuple(tapePath, tape.size(), platform::caps::kAnnouncementFile)})
        if (bytes > cap) {
            output.err += QStringLiteral("%1: 書きません（%2 バイトになります。表示器が読むのは %3 バイトまで"
                                         "です。停留所名が長すぎます）\n")
                              .arg(path)
                              .arg(bytes)
                              .arg(cap);
            return 1;
        }
    // The run is made before anything is written: a trip without times refuses the whole import.
    const std::optional<gtfs::RunPlan> run =
        runPath.isEmpty() ? std::nullopt : std::optional(gtfs::makeRun(result, number, speed));
    // inputs is handed on so that the writer can refuse the feed's own files as well, at the time
    // of writing.
    if (!writeRoutePair(dir.path(), QString::number(number), route, tape, inputs, output))
        return 2;
    output.err += summary(result, hy3Path, tapePath);
    // A failure here gives status 2 but leaves the new pair in place, and the summary above has
    // already been added to the messages.
    if (run && !writeRun(runPath, *run, speed, inputs, output))
        return 2;
    // The folder is the only thing an import puts on standard output; the summary goes to standard
    // error. A calling program can therefore read the path without picking it out of other text.
    if (parser.isSet(userRoutesOpt))
        output.out += QStringLiteral("%1\n").arg(QDir::toNativeSeparators(dir.absolutePath()));
    return 0;
}

} // namespace

// With a stream the bytes go out unchanged. Without one they are decoded call by call, so each
// call must hold whole UTF-8 characters. importCommand adds to out directly, so out can hold text
// even when a stream is set.
void CommandOutput::write(const QByteArray &utf8)
{
    if (outStream)
        std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), outStream);
    else
        out += QString::fromUtf8(utf8);
}

// The subcommands get the arguments without their own name. Both exception types end as a message
// on standard error and status 1; a missing or unknown subcommand is a usage error with status 2.
int gtfsCommand(const QStringList &args, CommandOutput &output)
{
    if (args.isEmpty())
        return usage(output, QStringLiteral("gtfs の後に routes か import を指定してください"));
    const QString command = args.first();
    try {
        if (command == QStringLiteral("routes"))
            return routesCommand(args.mid(1), output);
        if (command == QStringLiteral("import"))
            return importCommand(args.mid(1), output);
    } catch (const gtfs::FeedError &e) {
        output.err += e.text() + QLatin1Char('\n');
        return 1;
    } catch (const gtfs::Refusal &e) {
        output.err += e.message() + QLatin1Char('\n');
        return 1;
    }
    return usage(output, QStringLiteral("gtfs の知らないコマンドです: %1").arg(command));
}

// The text is cut in two so that gtfs::ambiguityRule() can stand in the middle. The import summary
// prints the same rule, so help and summary cannot drift apart.
QString gtfsHelp()
{
    return QStringLiteral(R"(gtfs routes FEED [--json]
  フィード（GTFS-JP の標準的なバス情報フォーマット。フォルダーか .zip、表は 1 つ下のフォルダーにあってもよい）
  の系統 (route_id、略称、名前) と、その下に停留所パターン（便の停留所の並びの違うもの）を示します:
  パターン番号、direction_id、行き先、停留所の数、便の数、最初と最後の停留所。--json で同じものを JSON で出します。
gtfs import FEED --route ROUTE_ID (--pattern K | --trip TRIP_ID) --number N [-o DIR] [--ticket-per-stop]
            [--keep-pole-names] [--sentences FILE] [--run FILE [--speed K]] [--force]
  パターン K（または便 TRIP_ID の並び）を系統 N の運賃データ DIR/N.hy3 と放送データ DIR/Ntp.csv (CP932) にします（N は 5 桁まで、先頭の 0 は付けずに書きます）。
  DIR を省くと今のフォルダーです。2 つとも一時ファイルに書いてから、組の記録 DIR/N.pair を書いて名前を変えるので、
  途中で止められても表示器は 2 つとも古いか 2 つとも新しいものを読みます。次の取り込みが残りを片付けます。
  同じ名前のファイルがあれば断ります（--force で置き換え）。
  停留所      stop_sequence の順。名前は親の駅 (location_type 1) があればその名前、なければ stop_name。
  整理券番号  最初の停留所が 1。zone_id が前の番号の停留所と違う停留所から新しい番号。
              乗れない停留所 (pickup_type 1) は番号を始めません。--ticket-per-stop で乗れる停留所ごとに番号。
              150 を超えると断ります。停留所は 301 までです。23 を超えるとまとめでそう示します（表示器は
              右クリックメニューの「整理券番号の切り替え表示」で 23 番ずつ切り替えて表示します）。
  運賃        停留所 i の列 k は、整理券 k を出した停留所のゾーンから停留所 i のゾーンまでの運賃。
              fare_rules（route_id がその系統か空）と fare_attributes の price から。contains_id のある規則は、
              乗った区間の通るゾーンの集まりがその運賃の contains_id の集まりと同じときに使います。
              系統の規則がみな同じ運賃か、規則に origin_id も destination_id もないときは、どの組も同じ運賃です。
              規則のない組は 0 にして示します（整理券を取った停留所そのものの欄は規則がなければ空欄）。
              停留所の整理券番号より大きい列は 0（表示されません）。
  候補が複数  )") +
           gtfs::ambiguityRule() + QStringLiteral(R"(。その組の数を示します。
  のりば      停留所名の終わりの「１番のりば」「2番乗り場」「のりば3」などは外して表示し、読みます
              （--keep-pole-names で外しません）。外した数をまとめで示します。
  放送        1 行目にあいさつ「ご乗車ありがとうございます。このバスは、〇〇系統、〇〇行きです。」
              （ステップ 0、サウンド 1）。系統は略称に「系統」を付けて、略称がなければ名前から往・復・
              [1041] などの符号・便の番号を除いて言います。行き先には「行き」を付けます（循環はそのまま）。
              続く停留所ごとに「次は、〇〇です。」（ステップ 1、サウンド 2）、最後は「次は、終点、〇〇です。」。
              読みは translations.txt の ja-Hrkt（trans_id,lang,translation の形と
              table_name,field_name,language,… の形）、なければ漢字のまま。コンマを含む文は "…" で囲みます。
              --sentences FILE で文の形を自分のものにします（キー greeting、next、terminal、after と
              差し込み {stop}、{route}、{headsign}。docs/sentences.md）。誤りは FILE:行: で示し、何も書きません。
  走行        --run FILE でその便の走行のファイル (docs/run.md) も書きます: 最初の発車の 15 秒前に系統設定
              (R 番号 S 1 Enter)、10 秒前にあいさつ (A)、各停留所の発車時刻 (stop_times.txt) に A（送り: 次の
              停留所を放送して表示を進める）、終点の到着の 5 秒後に end。--speed K で K 倍の速さ (0.1～1000)。
              同じ時刻の停留所は次の時刻までに等しく分けます。最初か最後の停留所に時刻がなければ断ります。
  CP932 にない文字は 〓 にして一覧にします（初めの 20 文字まで、残りは数だけ）。まとめを標準エラーに出します。
  表には上限があります（1 行 16 KiB・1000 欄まで、表の大きさと行の数は表ごと、zip は展開して元の 100 倍まで）。
  超えると「表:行: 理由」を出して止めます（終了コード 1）。出力がフィードのファイル（リンクの先も）なら断ります。
  表示器が読む大きさ（運賃データ 20 MiB、放送データ 1 MiB）を超えるファイルは書きません（終了コード 1）。
  終了コード: 0 成功、1 フィードや系統や文の形の誤り・あるファイル、2 使い方の誤りや読み書きの失敗
)");
}

} // namespace hy3
