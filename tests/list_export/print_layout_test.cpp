// The printed list: pages of A4 and Letter, laid out and painted by the same
// code that prints, turned into PDF and into images.
#include "vantrel_pantrix/features/transfer/list_print_layout.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

// In the global namespace, where argument-dependent lookup for QString finds it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Three stores with sections, long names that wrap and notes: several pages.
ExportedList longList()
{
    ExportedList list;
    list.name = "Weekly Shop";
    // Runs on across stores and sections, so the 108 items (3 x 4 x 9) have distinct names and a
    // lost, repeated or moved one shows up in the comparison.
    int n = 0;
    for (const char* storeName : {"Aldi", "Boots Pharmacy", "Market"}) {
        ExportedStore store{storeName, false, {}};
        for (const char* section : {"Dairy", "Bakery", "Fruit & Veg", "Unknown"}) {
            ExportedBlock block{section, QString(section) == "Unknown", {}};
            for (int i = 0; i < 9; ++i, ++n) {
                ListItem item{.id = QString::number(n), .name = QStringLiteral("Item %1").arg(n)};
                // Items 3, 10, 17 and so on get the long name; items 1, 6, 11 and so on get notes.
                // Item 31 has both.
                if (n % 7 == 3)
                    item.name += " with a rather long name that needs more than one line on a page of paper "
                                 "when it is printed at this size";
                if (n % 5 == 1)
                    item.notes = QStringLiteral("2 litres, organic");
                block.items.push_back(item);
            }
            store.blocks.push_back(block);
        }
        list.stores.push_back(store);
    }
    return list;
}

bool isHeading(PrintBlock::Kind kind)
{
    return kind == PrintBlock::Kind::Title || kind == PrintBlock::Kind::Store || kind == PrintBlock::Kind::Section;
}

struct Paper {
    const char* name;
    QPageSize::PageSizeId id;
};

// Runs each test once per paper. body() is the area inside the margins in points, the unit in
// which the tests hand it to layoutForPrint.
class PrintedPages : public ::testing::TestWithParam<Paper> {
protected:
    QPageLayout pageLayout() const { return defaultPrintPageLayout(GetParam().id); }
    QSizeF body() const { return pageLayout().paintRect(QPageLayout::Point).size(); }
};

TEST_P(PrintedPages, EveryItemOnceInOrderInsideTheMarginsAndNoHeadingEndsAPage)
{
    const ExportedList list = longList();
    const PrintLayout layout = layoutForPrint(list, body());
    // With a single page, the checks on page breaks and continued headings would test nothing.
    ASSERT_GE(layout.pages.size(), 2u);
    QStringList printed;
    for (size_t p = 0; p < layout.pages.size(); ++p) {
        SCOPED_TRACE(p);
        const auto& page = layout.pages[p];
        // The footer and at least one block before it; the index size() - 2 below relies on this.
        ASSERT_GE(page.size(), 2u);
        EXPECT_EQ(page.back().kind, PrintBlock::Kind::Footer);
        EXPECT_EQ(page.back().text, QStringLiteral("Weekly Shop \u00B7 page %1 of %2").arg(p + 1).arg(layout.pages.size()));
        // The footer is last, so the block before it is the last one of the list on this page.
        EXPECT_FALSE(isHeading(page[page.size() - 2].kind)) << "a heading is left at the bottom";
        EXPECT_TRUE(isHeading(page.front().kind)) << "a page starts with its store (and section)";
        // A later page that opens with a Store heading may be starting a new store. Any other
        // heading there has to be a repeated one, marked as continued.
        if (p > 0 && page.front().kind != PrintBlock::Kind::Store) {
            EXPECT_TRUE(page.front().text.endsWith(" (continued)")) << page.front().text.toStdString();
        }
        // Starts at 0 on each page, so the first block may not reach above the body either. The
        // 0.01 allows for rounding between blocks that touch.
        double lastBottom = 0;
        for (const PrintBlock& block : page) {
            EXPECT_GE(block.box.left(), 0);
            EXPECT_LE(block.box.right(), body().width() + 0.01);
            EXPECT_LE(block.box.bottom(), body().height() + 0.01);
            EXPECT_GE(block.box.top(), lastBottom - 0.01) << block.text.toStdString() << " overlaps";
            lastBottom = block.box.bottom();
            // The text of an Item block is the bare name, without the notes. A name that wraps
            // still has to be one block, or the comparison with the list below fails.
            if (block.kind == PrintBlock::Kind::Item)
                printed << block.text;
        }
    }
    QStringList expected;
    for (const ExportedStore& store : list.stores)
        for (const ExportedBlock& block : store.blocks)
            for (const ListItem& item : block.items)
                expected << item.name;
    EXPECT_EQ(printed, expected);
}

TEST_P(PrintedPages, ThePdfHasOnePagePerLaidOutPageOfThatPaper)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // The page count must not depend on the device: the layout it is compared with below was made
    // in points, not at 300 dpi.
    pdf.setResolution(300);
    pdf.setPageLayout(pageLayout());
    ASSERT_TRUE(printList(longList(), pdf));
    const QByteArray bytes = buffer.data();
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    // The page tree's root holds the total in /Count. [^>]* keeps the match inside that
    // dictionary, and Latin-1 turns each byte into one character, so binary data in the file does
    // no harm.
    const auto count = QRegularExpression(QStringLiteral("/Type\\s*/Pages\\b[^>]*/Count\\s+(\\d+)"))
                           .match(QString::fromLatin1(bytes));
    ASSERT_TRUE(count.hasMatch());
    EXPECT_EQ(count.captured(1).toULongLong(), layoutForPrint(longList(), body()).pages.size());
    // The sheet is the paper's size in points.
    const QSizeF paper = pageLayout().fullRect(QPageLayout::Point).size();
    // MediaBox is given in points, 1/72 inch; a difference of up to one point passes as rounding.
    const auto box = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"))
                         .match(QString::fromLatin1(bytes));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), paper.width(), 1);
    EXPECT_NEAR(box.captured(2).toDouble(), paper.height(), 1);
}

// The share of an image's pixels that are dark, in a rectangle (inches).
double darkShare(const QImage& image, QRectF inches, double dpi)
{
    // Clipped to the image, so that pixel() is not called outside it.
    const QRect r = QRectF(inches.topLeft() * dpi, inches.size() * dpi).toRect() & image.rect();
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    // An empty rectangle counts as 1 pixel here, which gives a share of 0 instead of a division by
    // zero.
    return double(dark) / std::max(1, r.width() * r.height());
}

TEST_P(PrintedPages, PaperIsWhiteWithDarkInkInLightAndDarkAppColours)
{
    const double dpi = 96;
    // Laid out once, before the palette changes, so both passes paint the same layout and only the
    // colours could differ.
    const PrintLayout layout = layoutForPrint(longList(), body());
    const QPalette original = QGuiApplication::palette();
    const QString dir = qEnvironmentVariable("PANTRIX_SCREENSHOT_DIR");
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPalette palette = original;
        if (dark) {
            // What a dark app theme does to the palette: light text on a dark window.
            for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
                palette.setColor(role, QColor(0x1A, 0x1C, 0x19));
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(role, QColor(0xE2, 0xE3, 0xDD));
        }
        // The palette belongs to the whole application. The checks in the loop are EXPECTs, which
        // do not leave the function, so a failure still reaches the line that restores it.
        QGuiApplication::setPalette(palette);
        for (int p = 0; p < int(layout.pages.size()); ++p) {
            const QImage image = renderPrintPage(layout, p, pageLayout(), dpi);
            const QSizeF paperInches = pageLayout().fullRect(QPageLayout::Inch).size();
            // Points to pixels: Letter is 612 x 792 points, which at 96 dpi makes 816 x 1056.
            EXPECT_EQ(image.size(), (pageLayout().fullRect(QPageLayout::Point).size() * dpi / 72).toSize());
            // The margins stay blank paper; the title and rows carry dark ink.
            EXPECT_EQ(darkShare(image, {0, 0, paperInches.width(), 0.5}, dpi), 0);
            EXPECT_EQ(image.pixel(2, image.height() - 2), qRgb(255, 255, 255));
            // About 288 x 192 pixels just inside the top left margin; over 1% of them must be
            // dark, which light text from the dark palette would not give.
            EXPECT_GT(darkShare(image, {0.6, 0.6, 3, 2}, dpi), 0.01);
            // Images are saved only when the variable names a directory, for example as
            // print-a4-dark-page1.png.
            if (!dir.isEmpty())
                image.save(QStringLiteral("%1/print-%2-%3-page%4.png")
                               .arg(dir, QString::fromLatin1(GetParam().name), dark ? "dark" : "light")
                               .arg(p + 1));
        }
    }
    QGuiApplication::setPalette(original);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ.
INSTANTIATE_TEST_SUITE_P(Papers, PrintedPages,
                         ::testing::Values(Paper{"a4", QPageSize::A4}, Paper{"letter", QPageSize::Letter}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
