#pragma once

// Shared helpers of the ticket plug-in tests: a valid document to start from, edits by path, and
// writing plug-in files.

#include "companion/Plugin.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace plugintest {

// A valid plug-in with one NW-7 barcode (route-flag mode, routes 1..999, stops 1..99), two companies
// and one element of each kind.
QJsonObject barcodeDocument();
// A valid plug-in without barcodes or companies.
QJsonObject plainDocument();

// Sets (or with no value removes) the value at a path like "prints.date" or "elements[2].size".
QJsonObject edited(QJsonObject doc, const QString &path, const std::optional<QJsonValue> &value);

QByteArray bytesOf(const QJsonObject &doc);

// Writes bytes to a fresh file in a temporary folder; returns its path.
QString writePlugin(const QByteArray &bytes, const QString &name = QStringLiteral("test.4SP"));

QString samplePath(const QString &name);

// Counts pixels darker than mid-grey inside a rectangle of the image.
int darkPixels(const QImage &image, const QRect &area);

} // namespace plugintest
