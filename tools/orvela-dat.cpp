// Converts a readable directory source into a directory file of the program.
//
//   orvela-dat SOURCE.tsv TARGET.dat
//
// The source is UTF-8 text, tab-separated, its first line the column names; lines beginning with "#"
// are comments. The target is the exchange-file container the program reads directories from.

#include "directories/DirectoryFile.h"
#include "framework/Error.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: orvela-dat SOURCE.tsv TARGET.dat\n");
        return 2;
    }
    try {
        ConvertDirectorySource(args[1], args[2]);
    } catch (const Error& e) {
        std::fprintf(stderr, "orvela-dat: %s\n", e.what());
        QFile::remove(args[2]);
        return 1;
    }
    return 0;
}
