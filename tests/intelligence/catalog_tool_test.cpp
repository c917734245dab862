/*
 * Runs a command line tool as a child process and checks what a user would see of it: the exit
 * code, standard output and standard error of the commands stem, guess, suggest, eval and stems.
 * The fixture gives each test its own temporary directory with a five-entry catalog, and tests add
 * history, evaluation or other catalog files beside it. The tests exist only in builds that define
 * PANTRIX_INTEL_TOOL, a string literal with the program to start.
 */
#include "qstring_printer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef PANTRIX_INTEL_TOOL

namespace {

// Keeps the two streams apart, so a failure test can ask for a message in err and at the same time
// for an empty out.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

// Uses EXPECT rather than ASSERT because the fatal macros need a function that returns void. A
// failed start or a run of more than 30 seconds therefore fails the test but still returns a
// ToolRun.
ToolRun runTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(PANTRIX_INTEL_TOOL), arguments);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    // Gives the tool the end of its input once the bytes above are written; a command that reads
    // to the end would otherwise wait until the timeout.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return ToolRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
               QString::fromUtf8(process.readAllStandardError())};
}

class CatalogToolTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without its catalog. The file is
    // closed, and so flushed, when SetUp returns, before a tool can read it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        catalogPath = dir.filePath(QStringLiteral("catalog.tsv"));
        QFile file(catalogPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The literal is split before "che" because a hex escape takes in every hex digit that
        // follows, and "c" is one.
        file.write("name\tsection\nMilk\tDairy\nOat milk\tDairy\nCr\xc3\xa8me fra\xc3\xae" "che\tDairy\n"
                   "Apples\tProduce\nApple juice\tBeverages\n");
    }

    // Closes the file on return, so the path can go straight to runTool. A name used again
    // replaces the earlier content.
    QString writeFile(const char* name, const QByteArray& content)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
    QString catalogPath;
};

TEST_F(CatalogToolTest, StemsOneWordALine)
{
    // The empty line comes back as an empty line, so output lines stay in step with input lines.
    const ToolRun run = runTool({"stem"}, "Apples\nponies\n\ncaresses\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "appl\nponi\n\ncaress\n");
    EXPECT_EQ(runTool({"stem"}).out, "");
}

TEST_F(CatalogToolTest, GuessesWithTheGivenCatalog)
{
    // Unlike stem, guess drops the empty line. A name without a guess, "zyrtec", keeps its line
    // with an empty section after the tab.
    const ToolRun run = runTool({"--catalog", catalogPath, "guess"},
                            "apple\nskim milk\n\nzyrtec\ncr\xc3\xa8me fra\xc3\xae" "che\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QString::fromUtf8("apple\tProduce\nskim milk\tDairy\nzyrtec\t\n"
                                         "crème fraîche\tDairy\n"));
    // Options are also accepted after the command, and no input gives no output.
    EXPECT_EQ(runTool({"guess", "--catalog", catalogPath}).out, "");
}

TEST_F(CatalogToolTest, SuggestsFromTheCatalog)
{
    // "mil" starts the second word of "Oat milk", so a match need not be at the start of the name.
    const ToolRun run = runTool({"--catalog", catalogPath, "suggest", "mil"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Milk\tDairy\nOat milk\tDairy\n");
    // "Apple juice" matches "appl" too and is cut off by the limit.
    EXPECT_EQ(runTool({"--catalog", catalogPath, "suggest", "--limit", "1", "appl"}).out,
              "Apples\tProduce\n");
}

TEST_F(CatalogToolTest, UsesTheAppCatalogByDefault)
{
    // The fixture's catalog has no bananas, so this answer can only come from the default one.
    const ToolRun run = runTool({"guess"}, "Bananas\n");
    EXPECT_EQ(run.out, "Bananas\tProduce\n");
}

TEST_F(CatalogToolTest, GuessesAndSuggestsWithAHistoryFile)
{
    // An exact history item outweighs the exact catalog entry; comments, empty
    // lines and a missing count are allowed, a repeated name adds up.
    const QString history = writeFile("history.tsv", "# earlier shopping\n\napple\tPantry\n"
                                                     "oat milk\t\t2\napple\tSnacks\t1\n");
    // The later "apple" row gives the section, Snacks instead of Pantry. "oat milk" has an empty
    // section in the history and takes Dairy from the catalog.
    const ToolRun guessed = runTool({"--catalog", catalogPath, "--history", history, "guess"},
                                    "apple\noat milk\nmilk\n");
    EXPECT_EQ(guessed.exitCode, 0) << guessed.err.toStdString();
    EXPECT_EQ(guessed.out, "apple\tSnacks\noat milk\tDairy\nmilk\tDairy\n");
    EXPECT_EQ(runTool({"--catalog", catalogPath, "guess"}, "apple\n").out, "apple\tProduce\n");

    // Without a history Milk comes first; two check-offs move "oat milk" ahead of it, spelled as
    // in the history file.
    const ToolRun suggested =
        runTool({"--catalog", catalogPath, "--history", history, "suggest", "mil"});
    EXPECT_EQ(suggested.out, "oat milk\tDairy\nMilk\tDairy\n");
}

TEST_F(CatalogToolTest, RejectsAHistoryLineWithABadCount)
{
    // One count is not a number, the other is zero and follows a valid line. Both stop the run
    // before a guess is printed, though the catalog knows "apple".
    for (const char* content : {"apple\tProduce\tmany\n", "milk\tDairy\t1\napple\t\t0\n"}) {
        const QString history = writeFile("bad.tsv", content);
        const ToolRun run = runTool({"--catalog", catalogPath, "--history", history, "guess"}, "apple\n");
        EXPECT_NE(run.exitCode, 0) << content;
        EXPECT_TRUE(run.err.contains("history line")) << run.err.toStdString();
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CatalogToolTest, EvaluatesASetOfNamesWithTheirAcceptedSections)
{
    const QString set = writeFile("set.tsv", "# name, accepted sections\n"
                                             "Apples 3 lb\tProduce\n"
                                             "Skim milk\tBeverages|Dairy\n"
                                             "Apple juice 64 oz\tProduce\n"
                                             "Zyrtec\tHealth & Pharmacy\n");
    // Zyrtec gets no guess, so 3 of 4 names are answered (0.750). Skim milk is right because Dairy
    // is one of its two accepted sections; the juice is guessed as Beverages but only Produce is
    // accepted, which leaves 2 right of 3 (0.667).
    const ToolRun run = runTool({"--catalog", catalogPath, "eval", set});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("names\t4\nanswered\t3\tcoverage\t0.750\n"
                                   "right\t2\tprecision among answers\t0.667\n"))
        << run.out.toStdString();
    // Rows are grouped by the guessed section: the single Beverages guess is the wrong one.
    EXPECT_TRUE(run.out.contains("  Beverages\t0 / 1\t0.000\n  Dairy\t1 / 1\t1.000\n"))
        << run.out.toStdString();
    // The guessed section stands left of the arrow, the accepted one right of it.
    EXPECT_TRUE(run.out.contains("  1\tBeverages <- Produce\tApple juice 64 oz\n"))
        << run.out.toStdString();
    // Item words: apples, milk, juice, zyrtec. "app" and "apples" offer Apples,
    // "mil" and "milk" offer Milk, "jui" and "juice" offer Apple juice.
    EXPECT_TRUE(run.out.contains("  first 3 letters\t3\t0.750\n  whole word\t3\t0.750\n"))
        << run.out.toStdString();

    // Each miss gives its kind, the name, the guess and the accepted sections; the guess is empty
    // for "none".
    const ToolRun misses = runTool({"--catalog", catalogPath, "eval", "--misses", set});
    EXPECT_TRUE(misses.out.contains("none\tZyrtec\t\tHealth & Pharmacy\n"));
    EXPECT_TRUE(misses.out.contains("wrong\tApple juice 64 oz\tBeverages\tProduce\n"));

    // The second line has no section, and the message must name that line.
    const QString broken = writeFile("broken.tsv", "Apples\tProduce\nMilk\n");
    const ToolRun bad = runTool({"--catalog", catalogPath, "eval", broken});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains("evaluation line 2")) << bad.err.toStdString();
}

TEST_F(CatalogToolTest, ListsTheStemsThatVoteForASectionWithTheEntriesBehindThem)
{
    // "milk" is in four entries, three of them Dairy; "chocol" is in only two.
    const QString catalog = writeFile("stems.tsv", "name\tsection\nMilk\tDairy\nOat milk\tDairy\n"
                                                   "Chocolate milk\tDairy\nMilk chocolate\tSnacks\n"
                                                   "Apples\tProduce\n");
    const ToolRun run = runTool({"--catalog", catalog, "stems"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "milk\tDairy\t0.75\t3 of 4\n"
                       "    Milk\tDairy\n    Oat milk\tDairy\n    Chocolate milk\tDairy\n"
                       "    Milk chocolate\tSnacks\n");
}

TEST_F(CatalogToolTest, FailsClearlyOnAMissingCatalogOrBadArguments)
{
    const ToolRun missing = runTool({"--catalog", dir.filePath("none.tsv"), "guess"}, "milk\n");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("cannot read the catalog")) << missing.err.toStdString();
    EXPECT_EQ(missing.out, "");

    // In turn: an unknown command, no text to suggest for, an option without its value, no
    // evaluation file, and one argument too many.
    EXPECT_NE(runTool({"frobnicate"}).exitCode, 0);
    EXPECT_NE(runTool({"suggest"}).exitCode, 0);
    EXPECT_NE(runTool({"guess", "--catalog"}).exitCode, 0);
    EXPECT_NE(runTool({"eval"}).exitCode, 0);
    EXPECT_NE(runTool({"stems", "extra"}).exitCode, 0);
    // The catalog is readable here, so only the history file can cause the failure.
    const ToolRun noHistory =
        runTool({"--catalog", catalogPath, "--history", dir.filePath("none.tsv"), "guess"}, "milk\n");
    EXPECT_NE(noHistory.exitCode, 0);
    EXPECT_TRUE(noHistory.err.contains("cannot read the history")) << noHistory.err.toStdString();
}

} // namespace

#endif
