#pragma once

// Route files as CSV: one header row "停留所名,整理券番号,1,2,…", then one row per stop with the name,
// the ticket number and up to 150 column values.

#include "route/RouteFile.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace hy3 {

// A fault in the CSV, at a 1-based line and column (field) of the file.
struct CsvProblem {
    int line = 0;
    int column = 0;
    QString message;
};

enum class CsvEncoding { Utf8, Utf8Bom, Cp932 };

struct CsvImport {
    std::vector<route::FileStop> stops;
    std::vector<CsvProblem> problems; // empty when the CSV is sound
    CsvEncoding encoding = CsvEncoding::Utf8;

    bool ok() const { return problems.empty(); }
};

// Reads CSV in UTF-8 (with or without BOM) or code page 932, whichever the bytes are. Every problem
// found is listed; the stops are meaningful only when there is none.
CsvImport importRouteCsv(const QByteArray &bytes);

// The stops as UTF-8 CSV with "\n" line ends: all rows as wide as the highest column that is not 0
// anywhere, at least 23. Importing the result gives the same stops back.
QByteArray exportRouteCsv(const std::vector<route::FileStop> &stops, bool withBom = false);

// The stop numbers (1-based) whose name bytes do not come back unchanged from code page 932 text:
// invalid bytes, or a second code of a character CP932 encodes twice.
std::vector<int> inexactNames(const std::vector<route::FileStop> &stops);

// "file:line:column: message".
QString formatProblem(const QString &fileName, const CsvProblem &problem);

} // namespace hy3
