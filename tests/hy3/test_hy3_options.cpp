// The messages of hy3 and hy3 gtfs for options that do not parse: chosen from what went wrong
// (an unknown option, a value missing, a value where none is taken), naming the option as typed.
#include "hy3/Command.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

struct ToolRun {
    int status;
    QString err;
};

QString contents(FILE *file)
{
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, static_cast<qsizetype>(n));
    return QString::fromUtf8(bytes);
}

ToolRun run(const QStringList &args)
{
    const std::unique_ptr<FILE, int (*)(FILE *)> out(std::tmpfile(), &std::fclose);
    const std::unique_ptr<FILE, int (*)(FILE *)> err(std::tmpfile(), &std::fclose);
    const int status = hy3::run(args, out.get(), err.get());
    return {status, contents(err.get())};
}

TEST(Hy3Options, EachProblemHasItsMessage)
{
    struct Case {
        const char *label;
        QStringList args;
        const char *err; // the whole first line of standard error
    } cases[] = {
        {"Unknown", {"export", "1.hy3", "--yaml"}, "hy3: 知らないオプションです: --yaml"},
        {"UnknownSingleDash", {"-q", "export", "1.hy3"}, "hy3: 知らないオプションです: -q"},
        {"UnknownWithValue", {"export", "--colour=red", "1.hy3"}, "hy3: 知らないオプションです: --colour"},
        {"MissingOutput", {"import", "r.csv", "-o"}, "hy3: -o の後に出力ファイルを指定してください"},
        {"MissingOutputLong",
         {"import", "r.csv", "--output"},
         "hy3: -o の後に出力ファイルを指定してください"},
        {"ValueOnFlag", {"export", "1.hy3", "--bom=1"}, "hy3: --bom に値は付けられません"},
        {"GtfsUnknown", {"gtfs", "routes", "feed", "--yaml"}, "hy3 gtfs: 知らないオプションです: --yaml"},
        {"GtfsMissing",
         {"gtfs", "import", "feed", "--route"},
         "hy3 gtfs: --route の後に値を指定してください"},
        {"GtfsValueOnFlag",
         {"gtfs", "routes", "feed", "--json=yes"},
         "hy3 gtfs: --json に値は付けられません"},
        // What follows an option that takes a value is its value, even when it starts with "-".
        {"DashValue",
         {"gtfs", "import", "feed", "--route", "-x", "--bogus"},
         "hy3 gtfs: 知らないオプションです: --bogus"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.err)) << r.err.toStdString();
    }
}

} // namespace
