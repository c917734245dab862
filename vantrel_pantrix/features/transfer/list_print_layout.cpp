/*
 * Flattens an exported list into a run of blocks, breaks the run into pages and paints them on a
 * paged device or into an image. layoutForPrint measures the blocks, fixes their boxes in points
 * and adds the footers last, once the page count is known. paintPrintPage only draws into those
 * boxes, so it has to keep to the fonts, indents and gaps that blockHeight measured with. The
 * recently checked items are not laid out.
 */
#include "vantrel_pantrix/features/transfer/list_print_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace {

// Sizes in points.
constexpr double titleSize = 18;
constexpr double storeSize = 14;
constexpr double sectionSize = 11;
constexpr double itemSize = 11;
constexpr double notesSize = 9;
constexpr double footerSize = 8;
constexpr double boxSize = 9;
// Where an item's text starts. The check box ends at 2 + 9 = 11, which leaves 7 points between
// them. Measuring and painting both subtract this indent, so that names wrap alike in both.
constexpr double itemIndent = 18;
constexpr double rowGap = 4;
constexpr double footerHeight = 18;

const QColor ink(0x11, 0x11, 0x11);
const QColor softInk(0x55, 0x55, 0x55);

QFont fontOf(double size, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Pixel sizes follow the painter's units (points here), whatever the device's resolution.
    font.setPixelSize(int(size));
    font.setBold(bold);
    return font;
}

QFont fontFor(PrintBlock::Kind kind)
{
    switch (kind) {
    case PrintBlock::Kind::Title: return fontOf(titleSize, true);
    case PrintBlock::Kind::Store: return fontOf(storeSize, true);
    case PrintBlock::Kind::Section: return fontOf(sectionSize, true);
    case PrintBlock::Kind::Item: return fontOf(itemSize);
    case PrintBlock::Kind::Footer: return fontOf(footerSize);
    }
    return fontOf(itemSize);
}

// The height of the text once wrapped to the width. The 1e6 is only room to grow downwards, so the
// width alone decides the wrapping.
double textHeight(const QFont& font, const QString& text, double width)
{
    const QFontMetricsF metrics(font);
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

// The height a block needs at a width, and where its text starts.
double blockHeight(const PrintBlock& block, double width)
{
    switch (block.kind) {
    case PrintBlock::Kind::Item: {
        const double textWidth = width - itemIndent;
        double h = textHeight(fontFor(block.kind), block.text, textWidth);
        if (!block.notes.isEmpty())
            h += textHeight(fontOf(notesSize), block.notes, textWidth);
        // A row is never lower than its check box plus 2 points: a name 13 high without notes
        // takes max(13, 11) + 4 = 17.
        return std::max(h, boxSize + 2) + rowGap;
    }
    case PrintBlock::Kind::Title: return textHeight(fontFor(block.kind), block.text, width) + 10;
    // 6 points lie between the name and the rule, 4 below the rule. paintPrintPage finds the rule
    // by going up 4 from the box's bottom, so change both together.
    case PrintBlock::Kind::Store: return textHeight(fontFor(block.kind), block.text, width) + 6 + 4;
    case PrintBlock::Kind::Section: return textHeight(fontFor(block.kind), block.text, width) + 3;
    case PrintBlock::Kind::Footer: return footerHeight;
    }
    return 0;
}

// Space kept above a heading that does not start a page.
double spaceAbove(PrintBlock::Kind kind)
{
    switch (kind) {
    case PrintBlock::Kind::Store: return 14;
    case PrintBlock::Kind::Section: return 6;
    default: return 0;
    }
}

bool isHeading(PrintBlock::Kind kind)
{
    return kind == PrintBlock::Kind::Title || kind == PrintBlock::Kind::Store || kind == PrintBlock::Kind::Section;
}

} // namespace

// Places the blocks from top to bottom in one pass and starts a new page when the next block, with
// what must stay with it, would pass the bottom. Blocks are not split. Even an empty list gives
// one page, since the title is there.
PrintLayout layoutForPrint(const ExportedList& list, QSizeF body)
{
    std::vector<PrintBlock> blocks;
    blocks.push_back({PrintBlock::Kind::Title, list.name, {}, {}});
    for (const ExportedStore& store : list.stores) {
        blocks.push_back({PrintBlock::Kind::Store, store.name, {}, {}});
        for (const ExportedBlock& block : store.blocks) {
            if (!block.heading.isEmpty())
                blocks.push_back({PrintBlock::Kind::Section, block.heading, {}, {}});
            for (const ListItem& item : block.items)
                blocks.push_back({PrintBlock::Kind::Item, item.name, item.notes.value_or(QString()), {}});
        }
    }

    PrintLayout layout;
    layout.body = body;
    const double width = body.width();
    const double bottom = body.height() - footerHeight;
    std::vector<PrintBlock> page;
    double y = 0;
    QString store;
    QString section;
    for (size_t i = 0; i < blocks.size(); ++i) {
        PrintBlock block = blocks[i];
        if (block.kind == PrintBlock::Kind::Store) {
            store = block.text;
            // Without this, items of a store without section headings would be continued under the
            // previous store's last section.
            section.clear();
        } else if (block.kind == PrintBlock::Kind::Section)
            section = block.text;
        double above = page.empty() ? 0 : spaceAbove(block.kind);
        const double height = blockHeight(block, width);
        // A heading keeps the headings under it and the first item with it.
        double kept = height;
        // Goes on while the block before is a heading, so it stops after the first item: a title
        // followed by a store, a section and an item adds those three. For an item it does not
        // run, and kept stays the item's own height.
        for (size_t j = i + 1; isHeading(blocks[j - 1].kind) && j < blocks.size(); ++j)
            kept += spaceAbove(blocks[j].kind) + blockHeight(blocks[j], width);
        // With bottom at 682 and y at 660, a section 16 high with 6 above it and a first item of
        // 17 would reach 699, so the section moves to a new page. An empty page takes any block,
        // which avoids a blank page before one too tall to fit.
        if (!page.empty() && y + above + kept > bottom) {
            layout.pages.push_back(std::move(page));
            page.clear();
            y = 0;
            above = 0;
            // A page that goes on with a store's sections or items says whose they are.
            const bool goesOn = block.kind == PrintBlock::Kind::Item || block.kind == PrintBlock::Kind::Section;
            if (goesOn && !store.isEmpty()) {
                // A moved item gets one line in the section style, such as "Market · Dairy
                // (continued)". A moved section brings its own heading, so only the store is
                // repeated, in the store style.
                const bool item = block.kind == PrintBlock::Kind::Item;
                PrintBlock heading{item ? PrintBlock::Kind::Section : PrintBlock::Kind::Store,
                                   (item && !section.isEmpty() ? store + QStringLiteral(" \u00B7 ") + section : store)
                                       + QStringLiteral(" (continued)"),
                                   {},
                                   {}};
                heading.box = QRectF(0, 0, width, blockHeight(heading, width));
                y = heading.box.height();
                page.push_back(heading);
            }
        }
        y += above;
        block.box = QRectF(0, y, width, height);
        y += height;
        page.push_back(block);
    }
    layout.pages.push_back(std::move(page));
    const int count = int(layout.pages.size());
    // Footers wait until here because they name the total; a single page shows just the list's
    // name.
    for (int p = 0; p < count; ++p) {
        const QString footer = count > 1 ? QStringLiteral("%1 \u00B7 page %2 of %3").arg(list.name).arg(p + 1).arg(count)
                                         : list.name;
        layout.pages[p].push_back(
            {PrintBlock::Kind::Footer, footer, {}, QRectF(0, body.height() - footerHeight, width, footerHeight)});
    }
    return layout;
}

// Pages count from 0, and a number out of range paints nothing. The caller's painter state is put
// back at the end.
void paintPrintPage(QPainter& painter, const PrintLayout& layout, int page)
{
    if (page < 0 || page >= int(layout.pages.size()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PrintBlock& block : layout.pages[page]) {
        const QFont font = fontFor(block.kind);
        painter.setFont(font);
        painter.setBrush(Qt::NoBrush);
        switch (block.kind) {
        case PrintBlock::Kind::Title:
        case PrintBlock::Kind::Section:
            painter.setPen(block.kind == PrintBlock::Kind::Title ? ink : softInk);
            painter.drawText(block.box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, block.text);
            break;
        case PrintBlock::Kind::Store: {
            painter.setPen(ink);
            painter.drawText(block.box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, block.text);
            painter.setPen(QPen(ink, 0.75));
            const double rule = block.box.bottom() - 4;
            painter.drawLine(QPointF(block.box.left(), rule), QPointF(block.box.right(), rule));
            break;
        }
        case PrintBlock::Kind::Item: {
            const QFontMetricsF metrics(font);
            const double boxTop = block.box.top() + (metrics.height() - boxSize) / 2;
            painter.setPen(QPen(ink, 0.9));
            painter.drawRoundedRect(QRectF(block.box.left() + 2, boxTop, boxSize, boxSize), 1.2, 1.2);
            const QRectF textRect = block.box.adjusted(itemIndent, 0, 0, -rowGap);
            painter.setPen(ink);
            // Receives the rectangle the name took, so the notes start below its last wrapped
            // line.
            QRectF used;
            painter.drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, block.text, &used);
            if (!block.notes.isEmpty()) {
                painter.setFont(fontOf(notesSize));
                painter.setPen(softInk);
                painter.drawText(textRect.adjusted(0, used.height(), 0, 0),
                                 Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, block.notes);
            }
            break;
        }
        case PrintBlock::Kind::Footer:
            painter.setPen(softInk);
            painter.drawText(block.box, Qt::AlignRight | Qt::AlignBottom, block.text);
            break;
        }
    }
    painter.restore();
}

bool printList(const ExportedList& list, QPagedPaintDevice& device)
{
    const QPageLayout pageLayout = device.pageLayout();
    const QRectF paint = pageLayout.paintRect(QPageLayout::Point);
    const PrintLayout layout = layoutForPrint(list, paint.size());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter starts at the printable area's top left in device pixels.
    const double scale = device.logicalDpiX() / 72.0;
    for (int p = 0; p < int(layout.pages.size()); ++p) {
        // A paged device begins with its first page open, so newPage is needed only between pages.
        if (p > 0)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPrintPage(painter, layout, p);
        painter.restore();
    }
    painter.end();
    return true;
}

QImage renderPrintPage(const PrintLayout& layout, int page, const QPageLayout& pageLayout, double dpi)
{
    const QSizeF paper = pageLayout.fullRect(QPageLayout::Point).size();
    const double scale = dpi / 72.0;
    QImage image((paper * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    // The image starts at the corner of the paper, so the origin moves in by the margins. This
    // follows the scaling, which makes the offset count in points.
    painter.translate(pageLayout.paintRect(QPageLayout::Point).topLeft());
    paintPrintPage(painter, layout, page);
    return image;
}

QPageLayout defaultPrintPageLayout(QPageSize::PageSizeId size)
{
    return QPageLayout(QPageSize(size), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}
