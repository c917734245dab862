#include "catalog_tool.h"

#include "vantrel_pantrix/features/items/intelligence/category_guess.h"
#include "vantrel_pantrix/features/items/intelligence/stemmer.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QFile>

#include <optional>

namespace {

constexpr qsizetype defaultSuggestLimit = 20;

const char* usage =
    "usage: pantrix-intel [--catalog FILE] stem | guess | suggest [--limit N] TEXT\n"
    "  stem      reads words, one a line, and prints the stem of each\n"
    "  guess     reads item names, one a line, and prints each name and its guessed\n"
    "            section, tab-separated (no section when there is no guess)\n"
    "  suggest   prints the suggestions for TEXT, one name and section a line\n"
    "  --catalog the catalog file (default: the app's own catalog)\n";

struct Options {
    QString command;
    QString catalogPath = QString::fromLatin1(suggestionsAssetPath);
    qsizetype limit = defaultSuggestLimit;
    QStringList rest;
};

std::optional<Options> parseArguments(const QStringList& arguments, QTextStream& err)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == u"--catalog" || arg == u"--limit") {
            if (i + 1 >= arguments.size()) {
                err << "pantrix-intel: " << arg << " needs a value\n";
                return std::nullopt;
            }
            const QString value = arguments[++i];
            if (arg == u"--catalog") {
                options.catalogPath = value;
            } else {
                bool ok = false;
                options.limit = value.toLongLong(&ok);
                if (!ok || options.limit < 0) {
                    err << "pantrix-intel: --limit needs a whole number of 0 or more\n";
                    return std::nullopt;
                }
            }
        } else if (options.command.isEmpty()) {
            options.command = arg;
        } else {
            options.rest.append(arg);
        }
    }
    return options;
}

std::optional<QList<Suggestion>> readCatalog(const QString& path, QTextStream& err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "pantrix-intel: cannot read the catalog " << path << ": " << file.errorString()
            << "\n";
        return std::nullopt;
    }
    return parseSuggestions(QString::fromUtf8(file.readAll()));
}

int stem(QTextStream& in, QTextStream& out)
{
    QString line;
    while (in.readLineInto(&line))
        out << stemWord(line.trimmed().toLower()) << "\n";
    return 0;
}

int guess(const QList<Suggestion>& catalog, QTextStream& in, QTextStream& out)
{
    const CategoryGuesser guesser(catalog);
    QString line;
    while (in.readLineInto(&line)) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        out << name << "\t" << guesser.guess(name, {}, {}, {}).value_or(QString()) << "\n";
    }
    return 0;
}

int suggest(const QList<Suggestion>& catalog, const QString& text, qsizetype limit,
            QTextStream& out)
{
    for (const Suggestion& s : buildSuggestions(catalog, {}, text, {}, limit, {}))
        out << s.name() << "\t" << s.sectionName() << "\n";
    return 0;
}

} // namespace

int runCatalogTool(const QStringList& arguments, QTextStream& in, QTextStream& out,
                   QTextStream& err)
{
    const auto options = parseArguments(arguments, err);
    if (!options)
        return 2;
    const QString& command = options->command;
    if (command == u"stem" && options->rest.isEmpty())
        return stem(in, out);
    const bool isGuess = command == u"guess" && options->rest.isEmpty();
    const bool isSuggest = command == u"suggest" && options->rest.size() == 1;
    if (!isGuess && !isSuggest) {
        err << usage;
        return 2;
    }
    const auto catalog = readCatalog(options->catalogPath, err);
    if (!catalog)
        return 1;
    if (isGuess)
        return guess(*catalog, in, out);
    return suggest(*catalog, options->rest.first(), options->limit, out);
}
