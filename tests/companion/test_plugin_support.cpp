/*
 * Builds ticket plug-in documents in memory, changes single values in them and turns them into
 * bytes and files. A test takes one of the two base documents, passes it through edited() once per
 * change, then through bytesOf() and writePlugin(). QJsonObject is a value type, so a call to
 * edited() leaves the caller's document as it was. darkPixels() stands apart from this path and
 * measures an image.
 */
#include "test_plugin_support.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace plugintest {

namespace {

QJsonObject parse(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    // After a parse error the test is marked failed but goes on, with an empty object, since a
    // null document has no content.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// Rebuilds the tree from the changed leaf upwards: toArray() and toObject() give copies, so a
// level edits its child, stores the result in its own copy and returns that. The path needs at
// least one step, as takeFirst() requires a non-empty list. A missing object on the way reads as
// empty, so setting "a.b" in a document without "a" creates both.
QJsonValue editValue(const QJsonValue &node, QStringList path, const std::optional<QJsonValue> &value)
{
    const QString step = path.takeFirst();
    if (step.startsWith(QLatin1Char('['))) {
        QJsonArray array = node.toArray();
        // "[2]" loses its brackets through mid(1, 3 - 2) and gives 2. The index must exist
        // already; a path cannot make an array longer.
        const int i = step.mid(1, step.size() - 2).toInt();
        if (path.isEmpty()) {
            if (value)
                array[i] = *value;
            else
                array.removeAt(i);
        } else {
            array[i] = editValue(array.at(i), path, value);
        }
        return array;
    }
    QJsonObject obj = node.toObject();
    if (path.isEmpty()) {
        if (value)
            obj[step] = *value;
        else
            obj.remove(step);
    } else {
        obj[step] = editValue(obj.value(step), path, value);
    }
    return obj;
}

} // namespace

QJsonObject barcodeDocument()
{
    // In the raw string the \n of the notes stays two characters; the JSON parser turns it into
    // the line break.
    return parse(R"({
      "format": "miratos-ticket", "version": 1, "width": 200, "height": 160,
      "prints": {"date": true, "time": true, "route": true, "stopName": false, "barcode": true},
      "barcode": {"count": 1, "mode": "route-flag", "maxRoute": 999, "stopFrom": 1, "stopTo": 99},
      "notes": "first line\nsecond line",
      "companies": ["ミラトス交通", "ミラトス観光"],
      "elements": [
        {"type": "box", "x": 0, "y": 0, "width": 200, "height": 160, "lineWidth": 2},
        {"type": "line", "x1": 0, "y1": 100, "x2": 199, "y2": 100},
        {"type": "text", "x": 10, "y": 10, "width": 180, "height": 80, "text": "{ticket}", "size": 60,
         "bold": true, "align": "center"},
        {"type": "barcode", "x": 10, "y": 110, "width": 180, "height": 40, "data": "{routecode}{stopcode}"}
      ]})");
}

QJsonObject plainDocument()
{
    return parse(R"({
      "format": "miratos-ticket", "version": 1, "width": 100, "height": 80,
      "prints": {"date": false, "time": false, "route": false, "stopName": true, "barcode": false},
      "elements": [
        {"type": "text", "x": 0, "y": 0, "width": 100, "height": 80, "text": "{stopname}"}
      ]})");
}

QJsonObject edited(QJsonObject doc, const QString &path, const std::optional<QJsonValue> &value)
{
    QString spaced = path;
    // Makes the index a step of its own: "elements[2].size" becomes "elements.[2].size" and splits
    // into "elements", "[2]" and "size".
    spaced.replace(QLatin1Char('['), QLatin1String(".["));
    return editValue(doc, spaced.split(QLatin1Char('.'), Qt::SkipEmptyParts), value).toObject();
}

QByteArray bytesOf(const QJsonObject &doc)
{
    return QJsonDocument(doc).toJson();
}

QString writePlugin(const QByteArray &bytes, const QString &name)
{
    const QString path = testsupport::tempFolder() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The file is closed, and so flushed, when f goes out of scope; the caller can read it at
    // once.
    return path;
}

QString samplePath(const QString &name)
{
    return QStringLiteral(MIRATOS_SOURCE_DIR "/data/demo/plugins/") + name;
}

int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    // pixel() needs coordinates inside the image, hence the clipping. right() and bottom() are
    // inclusive, so the loops use <=; without an overlap they do not run and the count is 0.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

} // namespace plugintest
