#include "hy3/GtfsCommand.h"

#include "gtfs/Feed.h"
#include "gtfs/Importer.h"
#include "platform/OwnFiles.h"
#include "platform/SafeWrite.h"
#include "route/RouteFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace hy3 {

namespace {

int usage(CommandOutput &output, const QString &message)
{
    output.err += QStringLiteral("hy3 gtfs: %1\nhy3 --help で使い方を表示します\n").arg(message);
    return 2;
}

// Parses the options; false (with the usage error written) when they do not parse.
bool parse(QCommandLineParser &parser, const QString &command, const QStringList &args, CommandOutput &output)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addPositionalArgument(QStringLiteral("FEED"), QStringLiteral("フォルダーか .zip ファイル"));
    if (!parser.parse(QStringList{QStringLiteral("hy3 gtfs ") + command} + args)) {
        usage(output, parser.errorText());
        return false;
    }
    if (parser.positionalArguments().size() != 1) {
        usage(output, QStringLiteral("gtfs %1 にはフィードを 1 つ指定してください").arg(command));
        return false;
    }
    return true;
}

// The feed, or null (with the reason written) when the path is not a folder or zip that can be read.
std::unique_ptr<gtfs::Feed> openFeed(const QString &path, CommandOutput &output)
{
    try {
        return std::make_unique<gtfs::Feed>(path);
    } catch (const gtfs::FeedError &e) {
        output.err += e.text() + QLatin1Char('\n');
        return nullptr;
    }
}

QJsonObject patternJson(const gtfs::Pattern &p)
{
    return QJsonObject{
        {QStringLiteral("pattern"), p.number},       {QStringLiteral("direction_id"), p.directionId},
        {QStringLiteral("headsign"), p.headsign},    {QStringLiteral("stops"), p.stopCount},
        {QStringLiteral("trips"), p.tripCount},      {QStringLiteral("first_trip"), p.firstTripId},
        {QStringLiteral("first_stop"), p.firstStop}, {QStringLiteral("last_stop"), p.lastStop}};
}

int routesCommand(const QStringList &args, CommandOutput &output)
{
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("JSON で出す"));
    parser.addOption(json);
    if (!parse(parser, QStringLiteral("routes"), args, output))
        return 2;
    const std::unique_ptr<gtfs::Feed> feed = openFeed(parser.positionalArguments().first(), output);
    if (!feed)
        return 2;
    const std::vector<gtfs::RouteSummary> routes = gtfs::listRoutes(*feed);
    if (parser.isSet(json)) {
        QJsonArray list;
        for (const gtfs::RouteSummary &r : routes) {
            QJsonArray patterns;
            for (const gtfs::Pattern &p : r.patterns)
                patterns.append(patternJson(p));
            list.append(QJsonObject{{QStringLiteral("route_id"), r.routeId},
                                    {QStringLiteral("short_name"), r.shortName},
                                    {QStringLiteral("long_name"), r.longName},
                                    {QStringLiteral("patterns"), patterns}});
        }
        output.out += QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("routes"), list}}).toJson(QJsonDocument::Indented));
        return 0;
    }
    for (const gtfs::RouteSummary &r : routes) {
        output.out += QStringLiteral("%1  %2  %3\n").arg(r.routeId, r.shortName, r.longName);
        if (r.patterns.empty())
            output.out += QStringLiteral("  （停留所のある便がありません）\n");
        for (const gtfs::Pattern &p : r.patterns)
            output.out += QStringLiteral("  パターン %1  方向 %2  %3  %4 停留所  %5 便  %6 → %7\n")
                              .arg(p.number)
                              .arg(p.directionId.isEmpty() ? QStringLiteral("-") : p.directionId, p.headsign)
                              .arg(p.stopCount)
                              .arg(p.tripCount)
                              .arg(p.firstStop, p.lastStop);
    }
    return 0;
}

// Writes both files through temporary files in their folder and renames them over the names only
// when both are complete, so a failure while writing leaves neither; the feed is never an output.
bool writeBoth(const QString &hy3Path, const QByteArray &route, const QString &tapePath,
               const QByteArray &tape, const QString &feed, CommandOutput &output)
{
    platform::SafeWriter first(hy3Path, {feed});
    platform::SafeWriter second(tapePath, {feed});
    auto fail = [&](const QString &path, const platform::SafeWriter &w) {
        output.err +=
            QStringLiteral("%1: 書けません（%2）\n").arg(path, platform::describeWriteError(w.status()));
        return false;
    };
    if (!first.open() || !first.write(route))
        return fail(hy3Path, first);
    if (!second.open() || !second.write(tape))
        return fail(tapePath, second);
    if (!first.commit())
        return fail(hy3Path, first);
    if (!second.commit())
        return fail(tapePath, second);
    return true;
}

QString summary(const gtfs::ImportResult &r, const QString &hy3Path, const QString &tapePath)
{
    QString s = QStringLiteral("系統 %1 %2 パターン %3（便 %4、%5）→ %6, %7\n")
                    .arg(r.routeId, r.routeName)
                    .arg(r.patternNumber)
                    .arg(r.tripId, r.headsign, hy3Path, tapePath);
    s += QStringLiteral("  停留所: %1\n").arg(r.stops.size());
    s += QStringLiteral("  整理券番号: 1～%1\n").arg(r.ticketCount);
    s += QStringLiteral("  運賃: %1\n")
             .arg(r.flatFare ? QStringLiteral("どの組も同じ（均一運賃）")
                             : QStringLiteral("乗った所と降りる所の組ごと"));
    s += QStringLiteral("  運賃を埋めた組: %1\n").arg(r.filledPairs);
    s += QStringLiteral("  規則のない組: %1（0 にしました）\n").arg(r.missingPairs);
    for (const QString &m : r.missingList)
        s += QStringLiteral("    %1\n").arg(m);
    if (r.missingPairs > r.missingList.size())
        s += QStringLiteral("    ほか %1 組\n").arg(r.missingPairs - r.missingList.size());
    s += QStringLiteral("  候補が複数あった組: %1\n").arg(r.ambiguousPairs);
    if (r.ambiguousPairs > 0)
        s += QStringLiteral("    選び方: %1\n").arg(gtfs::ambiguityRule());
    if (r.boardingCells > 0)
        s += QStringLiteral("  整理券を取った停留所そのものの欄: %1（規則がないので空欄）\n")
                 .arg(r.boardingCells);
    s += QStringLiteral("  置き換えた文字 (〓): %1\n").arg(r.replacements.size());
    for (const gtfs::Replacement &x : r.replacements)
        s += QStringLiteral("    %1 (U+%2) %3\n")
                 .arg(x.character)
                 .arg(static_cast<uint>(x.character.toUcs4().value(0)), 4, 16, QLatin1Char('0'))
                 .arg(x.where);
    for (const QString &w : r.warnings)
        s += QStringLiteral("  注意: %1\n").arg(w);
    return s;
}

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
    const QCommandLineOption userRoutesOpt(QStringLiteral("user-routes"),
                                           QStringLiteral("利用者の運賃データのフォルダーに書く"));
    parser.addOptions(
        {routeOpt, patternOpt, tripOpt, numberOpt, outOpt, perStopOpt, forceOpt, userRoutesOpt});
    if (!parse(parser, QStringLiteral("import"), args, output))
        return 2;
    if (!parser.isSet(routeOpt))
        return usage(output, QStringLiteral("--route で系統 (route_id) を指定してください"));
    if (parser.isSet(patternOpt) == parser.isSet(tripOpt))
        return usage(output, QStringLiteral("--pattern か --trip のどちらか 1 つを指定してください"));
    if (!parser.isSet(numberOpt))
        return usage(output, QStringLiteral("--number で系統番号を指定してください"));
    bool ok = false;
    const QString numberText = parser.value(numberOpt);
    const int number = numberText.toInt(&ok);
    if (!ok || number < 0 || number > 99999 || numberText.size() > 5 ||
        numberText.startsWith(QLatin1Char('+')))
        return usage(output, QStringLiteral("系統番号は 5 桁までの数です: %1").arg(numberText));
    gtfs::ImportOptions options;
    options.routeId = parser.value(routeOpt);
    if (parser.isSet(patternOpt)) {
        options.pattern = parser.value(patternOpt).toInt(&ok);
        if (!ok || options.pattern < 1)
            return usage(output,
                         QStringLiteral("パターン番号は 1 以上の数です: %1").arg(parser.value(patternOpt)));
    } else {
        options.tripId = parser.value(tripOpt);
    }
    options.ticketPerStop = parser.isSet(perStopOpt);

    // --user-routes: the folder an installed board looks in after the options' folders.
    if (parser.isSet(userRoutesOpt) && parser.isSet(outOpt))
        return usage(output, QStringLiteral("-o と --user-routes は一緒に使えません"));
    if (parser.isSet(userRoutesOpt) && !QDir().mkpath(platform::userRoutesFolder()))
        return usage(output, QStringLiteral("フォルダーを作れません: %1").arg(platform::userRoutesFolder()));
    const QString dirText = parser.isSet(userRoutesOpt) ? platform::userRoutesFolder()
                            : parser.isSet(outOpt)      ? parser.value(outOpt)
                                                        : QStringLiteral(".");
    if (!QFileInfo(dirText).isDir())
        return usage(output, QStringLiteral("出力フォルダーがありません: %1").arg(dirText));
    const QDir dir(dirText);
    const QString hy3Path = dir.filePath(QString::number(number) + QStringLiteral(".hy3"));
    const QString tapePath = dir.filePath(QString::number(number) + QStringLiteral("tp.csv"));
    if (!parser.isSet(forceOpt)) {
        for (const QString &path : {hy3Path, tapePath})
            if (QFileInfo::exists(path)) {
                output.err +=
                    QStringLiteral("%1 はもうあります。置き換えるには --force を付けてください\n").arg(path);
                return 1;
            }
    }

    // An output that is the feed itself or is not a regular file (a FIFO, a device) is refused before
    // anything is read, even with --force.
    for (const QString &path : {hy3Path, tapePath}) {
        const platform::WriteStatus allowed =
            platform::checkOutput(path, {parser.positionalArguments().first()});
        if (allowed.error == platform::WriteError::SameAsInput ||
            allowed.error == platform::WriteError::NotRegular) {
            output.err +=
                QStringLiteral("%1: 書きません（%2）\n").arg(path, platform::describeWriteError(allowed));
            return 1;
        }
    }

    const std::unique_ptr<gtfs::Feed> feed = openFeed(parser.positionalArguments().first(), output);
    if (!feed)
        return 2;
    const gtfs::ImportResult result = gtfs::importRoute(*feed, options);
    const QByteArray route = route::writeRouteBytes(result.stops);
    const QByteArray tape = gtfs::announcementBytes(result.announcements);
    if (!writeBoth(hy3Path, route, tapePath, tape, parser.positionalArguments().first(), output))
        return 2;
    output.err += summary(result, hy3Path, tapePath);
    if (parser.isSet(userRoutesOpt))
        output.out += QStringLiteral("%1\n").arg(QDir::toNativeSeparators(dir.absolutePath()));
    return 0;
}

} // namespace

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

QString gtfsHelp()
{
    return QStringLiteral(R"(gtfs routes FEED [--json]
  フィード（GTFS-JP の標準的なバス情報フォーマット。フォルダーか .zip、表は 1 つ下のフォルダーにあってもよい）
  の系統 (route_id、略称、名前) と、その下に停留所パターン（便の停留所の並びの違うもの）を示します:
  パターン番号、direction_id、行き先、停留所の数、便の数、最初と最後の停留所。--json で同じものを JSON で出します。
gtfs import FEED --route ROUTE_ID (--pattern K | --trip TRIP_ID) --number N [-o DIR] [--ticket-per-stop] [--force]
  パターン K（または便 TRIP_ID の並び）を系統 N の運賃データ DIR/N.hy3 と放送データ DIR/Ntp.csv (CP932) にします（N は 5 桁まで、先頭の 0 は付けずに書きます）。
  DIR を省くと今のフォルダーです。一時ファイルに書いてから名前を変えるので、書きかけのファイルは残りません。
  同じ名前のファイルがあれば断ります（--force で置き換え）。
  停留所      stop_sequence の順。名前は親の駅 (location_type 1) があればその名前、なければ stop_name。
  整理券番号  最初の停留所が 1。zone_id が前の番号の停留所と違う停留所から新しい番号。
              乗れない停留所 (pickup_type 1) は番号を始めません。--ticket-per-stop で乗れる停留所ごとに番号。
              150 を超えると断ります。停留所は 301 までです。
  運賃        停留所 i の列 k は、整理券 k を出した停留所のゾーンから停留所 i のゾーンまでの運賃。
              fare_rules（route_id がその系統か空）と fare_attributes の price から。contains_id のある規則は、
              乗った区間の通るゾーンの集まりがその運賃の contains_id の集まりと同じときに使います。
              系統の規則がみな同じ運賃か、規則に origin_id も destination_id もないときは、どの組も同じ運賃です。
              規則のない組は 0 にして示します（整理券を取った停留所そのものの欄は規則がなければ空欄）。
              停留所の整理券番号より大きい列は 0（表示されません）。
  候補が複数  )") +
           gtfs::ambiguityRule() + QStringLiteral(R"(。その組の数を示します。
  放送        1 行目に系統名と行き先のあいさつ（ステップ 0、サウンド 1）、続く停留所ごとに「次は、〇〇です。」
              （ステップ 1、サウンド 2）、最後は「次は、終点、〇〇です。」。読みは translations.txt の ja-Hrkt
              （trans_id,lang,translation の形と table_name,field_name,language,… の形）、なければ漢字のまま。
              コンマを含む文は "…" で囲みます。
  CP932 にない文字は 〓 にして一覧にします。まとめを標準エラーに出します。
  終了コード: 0 成功、1 フィードや系統の誤り・あるファイル、2 使い方の誤りや読み書きの失敗
)");
}

} // namespace hy3
