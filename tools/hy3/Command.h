#pragma once

// hy3: makes route files from CSV, turns them back into CSV and checks them.

#include <QStringList>

#include <cstdio>

namespace hy3 {

// Runs one command line (without the program name), printing to out and err, and returns the exit
// status: 0 success, 1 faulty data or an output that may not be replaced, 2 a usage error or a
// failure to read or write (standard output included).
int run(const QStringList &args, FILE *out, FILE *err);

} // namespace hy3
