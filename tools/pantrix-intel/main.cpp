/*
 * Connects the process's standard streams and arguments to the catalog tool and passes its result
 * on as the exit status.
 */
#include "catalog_tool.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = runCatalogTool(app.arguments().mid(1), in, out, err);
    out.flush();
    err.flush();
    return code;
}
