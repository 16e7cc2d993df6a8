// The board's view (zoom and "always on top") in the extras file beside the settings file: the
// settings file keeps its bytes, the extras file is written only when there is something to keep,
// and a load reads the view back or, from anything unusable, the default.

#include "TestSupport.h"

#include "settingsfile/BoardView.h"
#include "settingsfile/Records.h"
#include "settingsfile/mdlIniIoEx.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

using mdlIniIoEx::BoardView;
using mdlIniIoEx::SettingsRecords;

namespace {

// A missing or unreadable file gives the same empty result as an empty one, so a test must make
// sure the bytes it compares against are not empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Feeds JSON straight to boardViewOfExtras, with no file involved. Fields are judged one by one:
// zoom 5 with a valid flag gives {1, true}, so a bad zoom does not cost the flag. A wrong format
// or version discards the whole view.
TEST(BoardViewExtras, ReadsBackWhatWasKeptAndDefaultsForAnythingElse)
{
    struct Row {
        const char *what;
        QByteArray json;
        BoardView expected;
    };
    // Deliberately left open after a comma: each row that uses it adds its "board" member and the
    // closing brace.
    const QByteArray head = R"({"format": "miratos-settings-extra", "version": 1, "texts": {}, )";
    // An expected {} means the default view: zoom 1, not on top, no paging, 3 seconds a page. Zoom
    // 4 and 60 seconds are accepted, while 5 and 61, like 0, fall back to the default. Numbers
    // must be whole, and types are not converted, so "3" is no zoom and 1 is no true.
    const std::vector<Row> rows = {
        {.what = "zoom and flag",
         .json = head + R"("board": {"zoom": 3, "alwaysOnTop": true}})",
         .expected = {3, true}},
        {.what = "zoom only", .json = head + R"("board": {"zoom": 4}})", .expected = {4, false}},
        {.what = "flag only", .json = head + R"("board": {"alwaysOnTop": true}})", .expected = {1, true}},
        {.what = "zoom 5",
         .json = head + R"("board": {"zoom": 5, "alwaysOnTop": true}})",
         .expected = {1, true}},
        {.what = "zoom 0", .json = head + R"("board": {"zoom": 0}})", .expected = {1, false}},
        {.what = "zoom 2.5", .json = head + R"("board": {"zoom": 2.5}})", .expected = {1, false}},
        {.what = "zoom as text", .json = head + R"("board": {"zoom": "3"}})", .expected = {1, false}},
        {.what = "flag as number",
         .json = head + R"("board": {"zoom": 2, "alwaysOnTop": 1}})",
         .expected = {2, false}},
        {.what = "paging and its time",
         .json = head + R"("board": {"zoom": 2, "ticketPaging": true, "ticketPageSeconds": 5}})",
         .expected = {2, false, true, 5}},
        {.what = "paging, time left out",
         .json = head + R"("board": {"ticketPaging": true}})",
         .expected = {1, false, true, 3}},
        {.what = "paging as number", .json = head + R"("board": {"ticketPaging": 1}})", .expected = {}},
        {.what = "page time 0", .json = head + R"("board": {"ticketPageSeconds": 0}})", .expected = {}},
        {.what = "page time 61", .json = head + R"("board": {"ticketPageSeconds": 61}})", .expected = {}},
        {.what = "page time 2.5", .json = head + R"("board": {"ticketPageSeconds": 2.5}})", .expected = {}},
        {.what = "page time 60",
         .json = head + R"("board": {"ticketPageSeconds": 60}})",
         .expected = {1, false, false, 60}},
        {.what = "board not an object", .json = head + R"("board": 3})", .expected = {}},
        {.what = "no board",
         .json = R"({"format": "miratos-settings-extra", "version": 1, "texts": {}})",
         .expected = {}},
        {.what = "other format",
         .json = R"({"format": "x", "version": 1, "board": {"zoom": 3}})",
         .expected = {}},
        {.what = "other version",
         .json = R"({"format": "miratos-settings-extra", "version": 2, "board": {"zoom": 3}})",
         .expected = {}},
        {.what = "not JSON", .json = "zoom=3", .expected = {}},
        {.what = "empty", .json = "", .expected = {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(mdlIniIoEx::boardViewOfExtras(row.json), row.expected) << row.what;
}

// Saves to one path again and again, so each step starts from the files the step before left; the
// order of the steps matters.
TEST(BoardViewExtras, WrittenBesideTheSettingsFileWhichKeepsItsBytes)
{
    const QString path = testsupport::tempFolder() + QStringLiteral("/miratos.in4");
    const QString extras = mdlIniIoEx::extrasPath(path);
    SettingsRecords records;

    // The view is left out here and the records are untouched, which is the case where no extras
    // file may appear.
    mdlIniIoEx::saveRecordsFile(path, records);
    const QByteArray plain = fileBytes(path);
    // Without this, two failed reads would compare as equal in the byte checks further down.
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(extras)) << "nothing to keep";

    mdlIniIoEx::saveRecordsFile(path, records, {3, true});
    // The same records with another view must give the same bytes, which shows that the view goes
    // nowhere but the extras file.
    EXPECT_EQ(fileBytes(path), plain) << "the settings file's layout and bytes stay";
    const QJsonObject doc = QJsonDocument::fromJson(fileBytes(extras)).object();
    EXPECT_EQ(doc.value(QStringLiteral("format")).toString(), QStringLiteral("miratos-settings-extra"));
    EXPECT_EQ(doc.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_TRUE(doc.value(QStringLiteral("texts")).isObject());
    // The whole object is compared, so the paging members must be absent while they have their
    // default values.
    EXPECT_EQ(doc.value(QStringLiteral("board")).toObject(),
              (QJsonObject{{QStringLiteral("zoom"), 3}, {QStringLiteral("alwaysOnTop"), true}}));

    SettingsRecords loaded;
    BoardView view;
    mdlIniIoEx::loadRecordsFile(path, loaded, &view);
    EXPECT_EQ(view, (BoardView{3, true}));

    // A text code page 932 cannot hold and the view share the one file.
    const auto &folder = mdlIniIoEx::textFields().front().field;
    // The entry's field yields a reference into the records it is given, so the same accessor
    // writes the text here and reads it from the loaded records later. The letter ü is what code
    // page 932 lacks.
    folder(records) = QStringLiteral("/home/ü/路線");
    mdlIniIoEx::saveRecordsFile(path, records, {2, false});
    // Cleared first, so that the text found afterwards can only have come from the load.
    loaded = {};
    mdlIniIoEx::loadRecordsFile(path, loaded, &view);
    EXPECT_EQ(view, (BoardView{2, false}));
    EXPECT_EQ(folder(loaded), QStringLiteral("/home/ü/路線"));

    // Back to the default view without such texts: the extras file goes, and a load says x1.
    records = {};
    // The extras file from the step before still exists, so this save has to delete it; merely not
    // writing would leave the old zoom and text to be loaded again.
    mdlIniIoEx::saveRecordsFile(path, records, {});
    EXPECT_FALSE(QFileInfo::exists(extras));
    // The view still holds zoom 2 from the previous load. A load that finds no extras file must
    // therefore set the default, not leave its argument alone.
    mdlIniIoEx::loadRecordsFile(path, loaded, &view);
    EXPECT_EQ(view, BoardView{});

    // Paging and its time are kept beside the zoom; the settings file still keeps its bytes.
    mdlIniIoEx::saveRecordsFile(path, records, {1, false, true, 7});
    // The records are back to their defaults, so the bytes can be compared with the first save
    // again.
    EXPECT_EQ(fileBytes(path), plain);
    // Once paging is in use all four members are written, even a zoom of 1 and a false flag that
    // equal their defaults.
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes(extras)).object().value(QStringLiteral("board")).toObject(),
              (QJsonObject{{QStringLiteral("zoom"), 1},
                           {QStringLiteral("alwaysOnTop"), false},
                           {QStringLiteral("ticketPaging"), true},
                           {QStringLiteral("ticketPageSeconds"), 7}}));
    mdlIniIoEx::loadRecordsFile(path, loaded, &view);
    EXPECT_EQ(view, (BoardView{1, false, true, 7}));
    // A page time chosen while paging is off is kept too.
    mdlIniIoEx::saveRecordsFile(path, records, {1, false, false, 5});
    mdlIniIoEx::loadRecordsFile(path, loaded, &view);
    // 5 differs from the default of 3 seconds, and that alone is enough for the view to be kept.
    EXPECT_EQ(view, (BoardView{1, false, false, 5}));
}

} // namespace
