#include "qstring_printer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef PANTRIX_INTEL_TOOL

namespace {

struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(PANTRIX_INTEL_TOOL), arguments);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return ToolRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
               QString::fromUtf8(process.readAllStandardError())};
}

class CatalogToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        catalogPath = dir.filePath(QStringLiteral("catalog.tsv"));
        QFile file(catalogPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name\tsection\nMilk\tDairy\nOat milk\tDairy\nCr\xc3\xa8me fra\xc3\xae" "che\tDairy\n"
                   "Apples\tProduce\nApple juice\tBeverages\n");
    }

    QTemporaryDir dir;
    QString catalogPath;
};

TEST_F(CatalogToolTest, StemsOneWordALine)
{
    const ToolRun run = runTool({"stem"}, "Apples\nponies\n\ncaresses\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "appl\nponi\n\ncaress\n");
    EXPECT_EQ(runTool({"stem"}).out, "");
}

TEST_F(CatalogToolTest, GuessesWithTheGivenCatalog)
{
    const ToolRun run = runTool({"--catalog", catalogPath, "guess"},
                            "apple\nskim milk\n\nzyrtec\ncr\xc3\xa8me fra\xc3\xae" "che\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QString::fromUtf8("apple\tProduce\nskim milk\tDairy\nzyrtec\t\n"
                                         "crème fraîche\tDairy\n"));
    EXPECT_EQ(runTool({"guess", "--catalog", catalogPath}).out, "");
}

TEST_F(CatalogToolTest, SuggestsFromTheCatalog)
{
    const ToolRun run = runTool({"--catalog", catalogPath, "suggest", "mil"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Milk\tDairy\nOat milk\tDairy\n");
    EXPECT_EQ(runTool({"--catalog", catalogPath, "suggest", "--limit", "1", "appl"}).out,
              "Apples\tProduce\n");
}

TEST_F(CatalogToolTest, UsesTheAppCatalogByDefault)
{
    const ToolRun run = runTool({"guess"}, "Bananas\n");
    EXPECT_EQ(run.out, "Bananas\tProduce\n");
}

TEST_F(CatalogToolTest, FailsClearlyOnAMissingCatalogOrBadArguments)
{
    const ToolRun missing = runTool({"--catalog", dir.filePath("none.tsv"), "guess"}, "milk\n");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("cannot read the catalog")) << missing.err.toStdString();
    EXPECT_EQ(missing.out, "");

    EXPECT_NE(runTool({"frobnicate"}).exitCode, 0);
    EXPECT_NE(runTool({"suggest"}).exitCode, 0);
    EXPECT_NE(runTool({"guess", "--catalog"}).exitCode, 0);
}

} // namespace

#endif
