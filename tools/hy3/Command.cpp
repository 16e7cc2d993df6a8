/*
 * Turns an argument list into one hy3 action and its exit code. Control enters at run(), which
 * stores the caller's two streams in g_out and g_err, and goes on to dispatch(), which picks the
 * command. Import, export and check read their whole input into memory through readAll(), convert
 * or inspect it with the route and hy3 helpers, and print through print() and printLine(). Those
 * printing helpers ignore write errors, so run() must test the output stream after the command has
 * returned. The two stream pointers are shared by the whole process, so two runs at the same time
 * would mix their output.
 */
#include "hy3/Command.h"

#include "hy3/GtfsCommand.h"
#include "hy3/OptionProblem.h"
#include "hy3/RouteCheck.h"
#include "hy3/RouteCsv.h"
#include "platform/Documents.h"
#include "platform/SafeWrite.h"
#include "route/RouteFile.h"

#include "MiratosVersion.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hy3 {

namespace {

// Limit on the CSV errors import prints one by one; the rest are given as a count. With 130
// errors, 100 are listed and the last line speaks of 30 more.
constexpr int kProblemsShown = 100;

// dispatch() decodes this with QString::fromUtf8, so its bytes must be UTF-8. It states limits,
// defaults and exit codes that the code below carries out, so a change there needs one here too.
const char kHelp[] = R"(使い方:
  hy3 import ROUTE.csv [-o N.hy3]   CSV から運賃データ (.hy3) を作る
  hy3 export N.hy3 [--bom]          運賃データを CSV (UTF-8) にして標準出力に出す
  hy3 check N.hy3                   運賃データを調べる
  hy3 gtfs routes FEED [--json]     公開のバス情報 (GTFS-JP) の系統と停留所パターンを示す
  hy3 gtfs import FEED --route ROUTE_ID (--pattern K | --trip TRIP_ID) --number N
                  [-o DIR | --user-routes] [--ticket-per-stop] [--keep-pole-names]
                  [--sentences FILE] [--run FILE [--speed K]] [--force]
                                    系統のパターンを運賃データ N.hy3 と放送データ Ntp.csv にする
  hy3 --help                        この説明
  hy3 --version                     版を示す

ファイルの代わりに - と書くと、標準入力から読みます（import の -o - は標準出力に書きます）。

import
  -o を省くと、CSV と同じ名前で拡張子を .hy3 にしたファイルに書きます。
  盤が読むのは「系統番号.hy3」（12.hy3 など）だけなので、ほかの名前には警告を出します。
  誤りがあれば、そのすべてを「ファイル: 行目 列目: 内容」の形で示し、何も書きません。
  出力は同じフォルダの一時ファイルに書いてから置き換えるので、途中で失敗しても元のファイルは
  そのままです。出力が入力の CSV と同じファイルのときや、通常のファイルでないもの（FIFO、
  デバイスなど）のときは、何にも触れずに終了コード 1 で終わります。
export
  出力をもう一度 import すると、元と同じバイトの運賃データになります。
  --bom を付けると先頭に BOM を付けます（表計算ソフトで UTF-8 と分かるように）。
check
  停留所の数、ファイルが途中で終わっていないか・余分なバイトがないか、最高運賃（列 1～23）、
  系統設定で断られる区間を示します。整理券番号が 23 を超えていれば、そのことと表示器での見せ方を
  示します。問題がなければ終了コード 0、あれば 1 です。
gtfs import
  -o を省くと今のフォルダーに書きます。--user-routes を付けると、インストールした盤が
  オプションのフォルダーの次に探す利用者のフォルダー (~/.local/share/miratos/routes) に書き
  （なければ作ります）、書いたフォルダーを標準出力に示します。

CSV の形式
  文字コードは UTF-8（BOM があってもなくてもよい）か CP932 (Shift_JIS) で、自動で見分けます。
  1 行目は見出しで、停留所名,整理券番号,1,2,3,… と列番号を 1 から順に並べます（150 まで）。
  2 行目からは 1 行に 1 停留所を、走る順に書きます（1～301 停留所）:
    停留所名, 整理券番号, 列 1 の値, 列 2 の値, …
  列 1～23 は整理券番号 1～23 の運賃です（その停留所で、番号 k の整理券を持つ人の運賃）。
  ほかの列は、ステップ音のフラグ (1, 2, 3) や情報表示の値に使えます。
  値は -32768～32767 の整数です。空の欄と、行の終わりで省いた列は 0 です。-1 は深夜料金でも
  2 倍にならない運賃です。全角数字も読めます。
  停留所名は CP932 で書ける文字だけにします。コンマ・引用符・改行を含む名前は "…" で囲み、
  引用符は "" と重ねます。すべての欄が空の行は読み飛ばします。

例
  停留所名,整理券番号,1,2,3
  中央駅前,1,0,0,0
  市役所前,2,180,0,0
  市民病院,3,210,180,0

CSV は 16 MiB まで、運賃データは 20 MiB まで読みます。

終了コード: 0 成功、1 データの誤りや問題・置き換えられない出力先、
            2 使い方の誤りや読み書きの失敗（標準出力に書けないときも）
)";

// Where the command's texts go; main() passes stdout and stderr.
FILE *g_out = stdout;
// Both pointers are borrowed: run() replaces them, nothing here closes them, and they keep the
// last caller's streams after it returns.
FILE *g_err = stderr;

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // A short write is not reported here. It leaves the stream's error flag set, which run() looks
    // at for the output stream.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

void printLine(FILE *stream, const QString &text)
{
    print(stream, text + QLatin1Char('\n'));
}

// "-" stands for standard input or output where a file is expected.
bool isStandardStream(const QString &path)
{
    // The match is exact, so a file really named "-" can still be reached as "./-".
    return path == QStringLiteral("-");
}

// Standard input to its end, at most maxBytes.
bool readStandardInput(qint64 maxBytes, QByteArray &bytes)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        printLine(g_err, QStringLiteral("-: 標準入力を読めません"));
        return false;
    }
    // One byte more than the limit is asked for, to tell an input that just fits from one that is
    // too long. With a limit of 10, 10 bytes pass, while 11 are refused without reading the rest.
    bytes = in.read(maxBytes + 1);
    // On this failure bytes already holds the oversized data, so a caller must not use it after
    // false.
    if (bytes.size() > maxBytes) {
        printLine(g_err, QStringLiteral("-: 読めません（%1（上限 %2 MiB））")
                             .arg(platform::describeDocumentError(platform::DocumentError::TooLarge))
                             .arg(maxBytes / (1024 * 1024)));
        return false;
    }
    return true;
}

// Reads a whole input of at most maxBytes; anything that is not a regular file is refused unread.
bool readAll(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    // Standard input has its own reader, so a pipe is accepted here although a FIFO given by path
    // is refused.
    if (isStandardStream(path))
        return readStandardInput(maxBytes, bytes);
    platform::DocumentBytes document = platform::readDocument(path, maxBytes);
    if (!document.ok()) {
        // The reason gets at most one addition: the limit for an input that is too large,
        // otherwise the system's error text when there is an error number.
        QString why = platform::describeDocumentError(document.status.error);
        if (document.status.error == platform::DocumentError::TooLarge)
            why += QStringLiteral("（上限 %1 MiB）").arg(maxBytes / (1024 * 1024));
        else if (document.status.systemError != 0)
            why += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(document.status.systemError));
        printLine(g_err, QStringLiteral("%1: 読めません（%2）").arg(path, why));
        return false;
    }
    bytes = std::move(document.bytes);
    return true;
}

// Returns the exit code for wrong usage, so that a caller can report and leave in one statement.
int usage(const QString &message)
{
    printLine(g_err, QStringLiteral("hy3: %1").arg(message));
    printLine(g_err, QStringLiteral("hy3 --help で使い方を表示します"));
    return 2;
}

// The names the board loads: the route number's value without leading zeros, up to 5 digits.
bool isRouteFileName(const QString &path)
{
    // Only the last part of the path is matched, and case counts: 0.hy3, 12.hy3 and 99999.hy3
    // pass, while 012.hy3, 123456.hy3 and 12.HY3 do not.
    static const QRegularExpression name(QStringLiteral("^(0|[1-9][0-9]{0,4})\\.hy3$"));
    return name.match(QFileInfo(path).fileName()).hasMatch();
}

// Works in a fixed order: settle the output path, refuse a bad output, read, convert, write. The
// output is not touched until the whole route has been built in memory. An empty outPath means
// that -o was omitted.
int importCommand(const QString &csvPath, QString outPath)
{
    // Standard input has no file name from which an output name could be made.
    if (outPath.isEmpty() && isStandardStream(csvPath))
        return usage(QStringLiteral("標準入力から読むときは -o で出力ファイルを指定してください"));
    const bool toStandardOutput = isStandardStream(outPath);
    if (outPath.isEmpty()) {
        const QFileInfo info(csvPath);
        // completeBaseName() drops only the last suffix, so line.12.csv becomes line.12.hy3, in
        // the CSV's own folder.
        outPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".hy3"));
        // An input that already ends in .hy3 gives its own name back, and writing there would
        // replace the input.
        if (QFileInfo(outPath) == info)
            return usage(QStringLiteral("-o で出力ファイルを指定してください"));
    }
    // An output that is the input itself, a FIFO or a device is refused before anything is read.
    const platform::WriteStatus allowed =
        toStandardOutput ? platform::WriteStatus{} : platform::checkOutput(outPath, {csvPath});
    // Only these two refusals end the command here, with 1. Another error from the check is passed
    // over, and a write that then fails is reported below with 2.
    if (allowed.error == platform::WriteError::SameAsInput ||
        allowed.error == platform::WriteError::NotRegular) {
        printLine(g_err,
                  QStringLiteral("%1: 書きません（%2）").arg(outPath, platform::describeWriteError(allowed)));
        return 1;
    }
    QByteArray bytes;
    if (!readAll(csvPath, platform::caps::kCsvTable, bytes))
        return 2;
    const hy3::CsvImport csv = hy3::importRouteCsv(bytes);
    if (!csv.ok()) {
        const QString name = QFileInfo(csvPath).fileName();
        int shown = 0;
        for (const hy3::CsvProblem &p : csv.problems) {
            // The count is raised before the comparison, so the loop leaves at the 101st problem
            // with 100 printed.
            if (++shown > kProblemsShown)
                break;
            printLine(g_err, hy3::formatProblem(name, p));
        }
        if (csv.problems.size() > static_cast<size_t>(kProblemsShown))
            printLine(
                g_err,
                QStringLiteral("ほかに %1 件の誤りがあります").arg(csv.problems.size() - kProblemsShown));
        printLine(g_err, QStringLiteral("%1 は書きませんでした").arg(outPath));
        return 1;
    }
    const QByteArray route = route::writeRouteBytes(csv.stops);
    const char *encoding = csv.encoding == hy3::CsvEncoding::Cp932 ? "CP932" : "UTF-8";
    if (toStandardOutput) {
        // The route's bytes go to the output stream, so the message below must go to the error
        // stream or it would end up inside the data. A failed write still returns 0 here and is
        // turned into 2 by run().
        std::fwrite(route.constData(), 1, static_cast<size_t>(route.size()), g_out);
        printLine(g_err, QStringLiteral("-: 停留所 %1 件を書きました（CSV は %2）")
                             .arg(csv.stops.size())
                             .arg(QLatin1String(encoding)));
        return 0;
    }
    // The input is named again and the same two refusals are handled again, because what a path
    // refers to can change between the earlier check and this write.
    const platform::WriteStatus written = platform::writeDocument(outPath, route, {csvPath});
    if (written.error == platform::WriteError::SameAsInput ||
        written.error == platform::WriteError::NotRegular) {
        printLine(g_err,
                  QStringLiteral("%1: 書きません（%2）").arg(outPath, platform::describeWriteError(written)));
        return 1;
    }
    if (!written.ok()) {
        printLine(g_err,
                  QStringLiteral("%1: 書けません（%2）").arg(outPath, platform::describeWriteError(written)));
        return 2;
    }
    printLine(g_out, QStringLiteral("%1: 停留所 %2 件を書きました（CSV は %3）")
                         .arg(outPath)
                         .arg(csv.stops.size())
                         .arg(QLatin1String(encoding)));
    // This is a warning only: the file has been written and the exit code stays 0.
    if (!isRouteFileName(outPath))
        printLine(g_err, QStringLiteral("%1: 警告: 盤はこの名前を読みません。盤が読むのは「系統番号.hy3」"
                                        "（12.hy3 など）だけです")
                             .arg(outPath));
    return 0;
}

// Exports what can be read even from damaged data. Each defect is a warning on the error stream,
// which keeps the CSV on the output stream clear of messages, and the result is still 0.
int exportCommand(const QString &path, bool withBom)
{
    QByteArray bytes;
    if (!readAll(path, platform::caps::kRouteFile, bytes))
        return 2;
    const route::FileImage image = route::inspectRouteBytes(bytes);
    if (image.count <= 0)
        printLine(g_err, QStringLiteral("%1: 停留所がありません（数 %2）").arg(path).arg(image.count));
    // The test for a positive count keeps this warning from following the one about having no
    // stops.
    if (image.count > 0 && image.truncated())
        printLine(g_err,
                  QStringLiteral("%1: ファイルが途中で終わっています。ある分だけを出します（足りない値は 0）")
                      .arg(path));
    if (image.trailingBytes > 0)
        printLine(
            g_err,
            QStringLiteral("%1: 末尾の余分な %2 バイトは出しません").arg(path).arg(image.trailingBytes));
    for (int n : hy3::inexactNames(image.stops))
        printLine(g_err,
                  QStringLiteral("%1: 停留所 %2 の名前は CP932 として正しくないため、元のバイトに戻りません")
                      .arg(path)
                      .arg(n));
    const QByteArray csv = hy3::exportRouteCsv(image.stops, withBom);
    std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), g_out);
    return 0;
}

// Why bytes cannot be a route file the board wrote (a negative stop count, more stops than a route
// holds with the data ending before them, a first stop that cannot be read); empty when they can.
QString notARouteFile(const route::FileImage &image)
{
    if (image.count < 0)
        return QStringLiteral("先頭の停留所の数が負（%1）です").arg(image.count);
    // A count above the maximum is not enough for refusal: if the data for it is all there, the
    // file goes on to checkRoute().
    if (image.count > route::kMaxStops && image.truncated())
        return QStringLiteral("先頭の停留所の数 %1 に見合うデータがありません").arg(image.count);
    // A file of two bytes or fewer with a positive count is not refused here but left to
    // checkRoute().
    if (image.count > 0 && image.completeStops == 0 && image.size > 2)
        return QStringLiteral("最初の停留所が読めません");
    return QString();
}

// The findings, a refusal included, are this command's result and go to the output stream. Only a
// failed read gives 2.
int checkCommand(const QString &path)
{
    QByteArray bytes;
    if (!readAll(path, platform::caps::kRouteFile, bytes))
        return 2;
    const route::FileImage image = route::inspectRouteBytes(bytes);
    if (const QString why = notARouteFile(image); !why.isEmpty()) {
        printLine(g_out, path);
        printLine(g_out, QStringLiteral("  運賃データ (.hy3) ではありません: %1").arg(why));
        return 1;
    }
    const hy3::CheckReport report = hy3::checkRoute(image);
    printLine(g_out, path);
    for (const QString &line : report.lines)
        printLine(g_out, QStringLiteral("  ") + line);
    return report.sound ? 0 : 1;
}

// The order of the tests matters: gtfs is handed over before the parser below, which does not know
// its options, and help and version are answered before anything is parsed.
int dispatch(QStringList args)
{
    if (args.isEmpty())
        return usage(QStringLiteral("コマンドを指定してください（import, export, check, gtfs）"));
    // With a help option anywhere among its arguments, gtfs falls through to the common help,
    // which ends with the gtfs part.
    if (args.first() == QStringLiteral("gtfs") && !args.contains(QStringLiteral("--help")) &&
        !args.contains(QStringLiteral("-h"))) {
        hy3::CommandOutput output;
        output.outStream = g_out; // the routes' listing is written as it is made
        const int status = hy3::gtfsCommand(args.mid(1), output);
        // Text collected in output.out is printed after the command returns, so it follows
        // whatever was written directly to outStream.
        print(g_out, output.out);
        print(g_err, output.err);
        return status;
    }
    // Version counts only as the first argument, and it comes before the help test: "--version
    // --help" prints the version.
    if (args.first() == QStringLiteral("--version") || args.first() == QStringLiteral("-v")) {
        printLine(g_out, QStringLiteral("hy3 %1").arg(QStringLiteral(MIRATOS_VERSION)));
        return 0;
    }
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")) ||
        args.first() == QStringLiteral("help")) {
        print(g_out, QString::fromUtf8(kHelp) + QLatin1Char('\n') + hy3::gtfsHelp());
        return 0;
    }

    QCommandLineParser parser;
    // Letters after a single dash are read as one long name: -output works like --output, but
    // -ofile is an unknown option and not -o with a value.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                    QStringLiteral("FILE"));
    const QCommandLineOption bom(QStringLiteral("bom"), QString());
    parser.addOption(output);
    parser.addOption(bom);
    // The parser skips the first entry as the program's name, so one is put in front. parse()
    // returns false on an error, where process() would end the program.
    if (!parser.parse(QStringList{QStringLiteral("hy3")} + args)) {
        const OptionProblem problem = optionProblem(parser, {output, bom}, args);
        switch (problem.kind) {
        // -o is the only option here that takes a value, so the message can name it outright.
        case OptionProblem::Kind::MissingValue:
            return usage(QStringLiteral("-o の後に出力ファイルを指定してください"));
        case OptionProblem::Kind::UnexpectedValue:
            return usage(QStringLiteral("%1 に値は付けられません").arg(problem.option));
        case OptionProblem::Kind::UnknownOption: break;
        }
        return usage(QStringLiteral("知らないオプションです: %1").arg(problem.option));
    }
    QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return usage(QStringLiteral("コマンドを指定してください（import, export, check, gtfs）"));
    // The command is the first argument that is not an option, so "--bom export 12.hy3" works too.
    // Taking it out leaves only the files to be counted below.
    const QString command = files.takeFirst();
    // -o belongs to import and --bom to export only.
    if (parser.isSet(output) && command != QStringLiteral("import"))
        return usage(QStringLiteral("知らないオプションです: -o"));
    if (parser.isSet(bom) && command != QStringLiteral("export"))
        return usage(QStringLiteral("知らないオプションです: --bom"));
    // Empty when -o was not given, which importCommand() takes as the sign to derive the name.
    const QString outPath = parser.value(output);
    const bool withBom = parser.isSet(bom);
    // After this test the command is one of three, which is why the last return can go to check
    // without a comparison.
    if (command != QStringLiteral("import") && command != QStringLiteral("export") &&
        command != QStringLiteral("check"))
        return usage(QStringLiteral("知らないコマンドです: %1").arg(command));
    if (files.size() != 1)
        return usage(QStringLiteral("%1 にはファイルを 1 つ指定してください").arg(command));

    if (command == QStringLiteral("import"))
        return importCommand(files.first(), outPath);
    if (command == QStringLiteral("export"))
        return exportCommand(files.first(), withBom);
    return checkCommand(files.first());
}

} // namespace

// The caller keeps ownership of both streams; they are flushed here but not closed.
int run(const QStringList &args, FILE *out, FILE *err)
{
    g_out = out;
    g_err = err;
    int status = dispatch(args);
    // A report that never reached its reader is a failure, whatever the command found.
    errno = 0;
    // Short output may still sit in the buffer, so a full disk can show up only at this flush.
    // ferror() catches an earlier failed write even when the flush itself succeeds.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        // Saved at once, since printing the message may change errno. It is still 0 when only the
        // error flag was set, and then EIO stands in for the lost reason.
        const int e = errno;
        printLine(err, QStringLiteral("hy3: 標準出力に書けません（%1）")
                           .arg(QString::fromLocal8Bit(std::strerror(e != 0 ? e : EIO))));
        // Replaces the command's own 0 or 1, so a check that found nothing wrong still fails if
        // its report was lost.
        status = 2;
    }
    std::fflush(err);
    return status;
}

} // namespace hy3
