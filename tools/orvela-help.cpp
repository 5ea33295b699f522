// Builds the user guide the program shows from its sources (see src/help/GuideBuild.h):
//
//   orvela-help SOURCE_FOLDER TARGET_FOLDER
//
// Every problem found is printed and fails the build: a page that is not well-formed XHTML, a
// chapter without an id, a window given two topics, a link or picture that leads nowhere.

#include "help/GuideBuild.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: orvela-help SOURCE_FOLDER TARGET_FOLDER\n");
        return 2;
    }
    const QStringList problems = BuildGuide(args[1], args[2]);
    for (const QString& problem : problems)
        std::fprintf(stderr, "orvela-help: %s\n", qPrintable(problem));
    return problems.isEmpty() ? 0 : 1;
}
