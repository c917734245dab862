#pragma once

#include <QStringList>
#include <QTextStream>

/// Runs one command of the catalog tool with its arguments (without the program
/// name), reading standard input from `in`; returns the exit code.
int runCatalogTool(const QStringList& arguments, QTextStream& in, QTextStream& out,
                   QTextStream& err);
