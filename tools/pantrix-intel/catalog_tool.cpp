/*
 * Implements a command-line tool for inspecting the suggestion catalog and the guesses made from
 * it. runCatalogTool parses the arguments, checks that the command and its operands fit, loads the
 * inputs that command needs and hands them to one function per command. Errors go to the error
 * stream and results to the output stream. The exit code is 2 for a wrong command line, 1 when an
 * input can't be loaded and 0 otherwise.
 */
#include "catalog_tool.h"

#include "catalog_eval.h"
#include "history_file.h"

#include "vantrel_pantrix/features/items/intelligence/category_guess.h"
#include "vantrel_pantrix/features/items/intelligence/stemmer.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QFile>

#include <optional>

namespace {

constexpr qsizetype defaultSuggestLimit = 20;

const char* usage =
    "usage: pantrix-intel [--catalog FILE] [--history FILE] COMMAND\n"
    "  stem         reads words, one a line, and prints the stem of each\n"
    "  guess        reads item names, one a line, and prints each name and its guessed\n"
    "               section, tab-separated (no section when there is no guess)\n"
    "  suggest [--limit N] TEXT\n"
    "               prints the suggestions for TEXT, one name and section a line\n"
    "  eval [--misses] SET\n"
    "               guesses every name of an evaluation set (name, tab, accepted\n"
    "               sections separated by |) and prints coverage, precision among\n"
    "               answers, precision per section, the worst confusions and how\n"
    "               often the set's common item words are offered while typed\n"
    "  stems        lists every stem that votes for a section on its own, with its\n"
    "               share and the catalog entries behind it\n"
    "  --catalog    the catalog file (default: the app's own catalog)\n"
    "  --history    a check-off history for guess, suggest and eval: one item a line,\n"
    "               oldest first, as name, tab, section (may be empty), tab, count\n";

struct Options {
    QString command;
    QString catalogPath = QString::fromLatin1(suggestionsAssetPath);
    QString historyPath;
    qsizetype limit = defaultSuggestLimit;
    bool misses = false;
    QStringList rest;
};

std::optional<Options> parseArguments(const QStringList& arguments, QTextStream& err)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Options are recognised before and after the command. The first other word becomes the
        // command and later ones its operands, so an unknown option is not reported here; it ends
        // up as one of those.
        if (arg == u"--misses") {
            options.misses = true;
        } else if (arg == u"--catalog" || arg == u"--limit" || arg == u"--history") {
            if (i + 1 >= arguments.size()) {
                err << "pantrix-intel: " << arg << " needs a value\n";
                return std::nullopt;
            }
            // Steps over the value so the loop doesn't read it again. It is taken as it stands:
            // "--catalog --misses" names a file called "--misses".
            const QString value = arguments[++i];
            if (arg == u"--catalog") {
                options.catalogPath = value;
            } else if (arg == u"--history") {
                options.historyPath = value;
            } else {
                bool ok = false;
                options.limit = value.toLongLong(&ok);
                // Refuses "12x", "-1" and numbers too large for the type; 0 is allowed.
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

// Reads the whole file as UTF-8. The word passed in `what` only serves the error message, so the
// user can tell which of the inputs failed.
std::optional<QString> readText(const QString& path, const char* what, QTextStream& err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "pantrix-intel: cannot read the " << what << " " << path << ": "
            << file.errorString() << "\n";
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

std::optional<QList<Suggestion>> readCatalog(const QString& path, QTextStream& err)
{
    const auto text = readText(path, "catalog", err);
    if (!text)
        return std::nullopt;
    return parseSuggestions(*text);
}

std::optional<HistoryFile> readHistory(const QString& path, QTextStream& err)
{
    // History is optional: without a path the commands run with an empty one. A path that was
    // given but can't be read is an error.
    if (path.isEmpty())
        return HistoryFile{};
    const auto text = readText(path, "history", err);
    if (!text)
        return std::nullopt;
    return parseHistoryFile(*text, err);
}

int stem(QTextStream& in, QTextStream& out)
{
    QString line;
    // Writes a line for every input line, blank ones included, so output and input can be matched
    // line by line. Words are lower-cased before stemming.
    while (in.readLineInto(&line))
        out << stemWord(line.trimmed().toLower()) << "\n";
    return 0;
}

int guess(const QList<Suggestion>& catalog, const HistoryFile& history, QTextStream& in,
          QTextStream& out)
{
    const CategoryGuesser guesser(catalog);
    QString line;
    while (in.readLineInto(&line)) {
        const QString name = line.trimmed();
        // Blank lines give no output here, unlike in the stem command, so the name is repeated in
        // each row to show what the guess belongs to.
        if (name.isEmpty())
            continue;
        // Without a guess the tab is still written and the section left empty, which keeps two
        // columns in every row.
        out << name << "\t" << guesser.guess(name, history.counts, history.places, {}).value_or(QString()) << "\n";
    }
    return 0;
}

int suggest(const QList<Suggestion>& catalog, const HistoryFile& history, const QString& text,
            qsizetype limit, QTextStream& out)
{
    // Rows come in the order buildSuggestions returns them. The history's counts and places are
    // passed along with the typed text, so the same text can give other results with another
    // history.
    for (const Suggestion& s :
         buildSuggestions(catalog, history.counts, text, {}, limit, history.places))
        out << s.name() << "\t" << s.sectionName() << "\n";
    return 0;
}

// Each dominant stem with its section and share, then the entries that hold the stem.
int stems(const QList<Suggestion>& catalog, QTextStream& out)
{
    const CategoryGuesser guesser(catalog);
    for (const auto& dominant : guesser.dominantStems()) {
        // These are indexes into the catalog, so they fit only the same list the guesser was built
        // from.
        const QList<qsizetype> positions = guesser.entriesWithStem(dominant.stem);
        qsizetype inSection = 0;
        // The comparison adds 1 for a match and 0 otherwise, ignoring case. A stem held by four
        // entries, three of them in its section, prints "3 of 4".
        for (qsizetype i : positions)
            inSection += catalog[i].sectionName().compare(dominant.section, Qt::CaseInsensitive) == 0;
        out << dominant.stem << "\t" << dominant.section << "\t"
            << QString::number(dominant.share, 'f', 2) << "\t" << inSection << " of "
            << positions.size() << "\n";
        // Lists the entries from other sections as well, so a reader can see what speaks against
        // the dominant section.
        for (qsizetype i : positions)
            out << "    " << catalog[i].name() << "\t" << catalog[i].sectionName() << "\n";
    }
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
    // Handled before any file is opened, because stemming needs neither catalog nor history and so
    // works when the catalog can't be read.
    if (command == u"stem" && options->rest.isEmpty())
        return stem(in, out);
    // Each command takes a fixed number of operands. A suggestion text of several words must be
    // quoted: suggest oat milk has two operands and prints the usage, while suggest "oat milk" has
    // one.
    const bool isGuess = command == u"guess" && options->rest.isEmpty();
    const bool isSuggest = command == u"suggest" && options->rest.size() == 1;
    const bool isEval = command == u"eval" && options->rest.size() == 1;
    const bool isStems = command == u"stems" && options->rest.isEmpty();
    // A missing command and an unknown one end here too, since neither sets a flag.
    if (!isGuess && !isSuggest && !isEval && !isStems) {
        err << usage;
        return 2;
    }
    const auto catalog = readCatalog(options->catalogPath, err);
    if (!catalog)
        return 1;
    // Runs before the history is read, so a history path given with this command is not opened.
    if (isStems)
        return stems(*catalog, out);
    const auto history = readHistory(options->historyPath, err);
    if (!history)
        return 1;
    if (isGuess)
        return guess(*catalog, *history, in, out);
    if (isSuggest)
        return suggest(*catalog, *history, options->rest.first(), options->limit, out);
    // Read last, so a problem with the catalog or the history is reported before one with the set.
    const auto set = readText(options->rest.first(), "evaluation set", err);
    if (!set)
        return 1;
    const auto cases = parseEvalSet(*set, err);
    if (!cases)
        return 1;
    // The values follow the order of the fields in EvalOptions: the number of item words to
    // measure, then whether to list the misses. Changing that order there means changing it here.
    // A low score is still a successful run with exit code 0.
    printEvaluation(*catalog, *history, *cases, EvalOptions{300, options->misses}, out);
    return 0;
}
