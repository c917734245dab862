#pragma once

#include "vantrel_pantrix/features/transfer/list_export.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>

#include <vector>

class QPagedPaintDevice;
class QPainter;

/// One block of a printed page, placed in points (1/72 inch) from the top left
/// of the page's printable area.
struct PrintBlock {
    enum class Kind { Title, Store, Section, Item, Footer };
    Kind kind = Kind::Item;
    QString text;
    QString notes; ///< items only, printed under the name
    QRectF box;
};

/// The unchecked items of a list on pages: the list's name, each store with
/// its sections, one row with a check box per item; a heading never ends a page.
struct PrintLayout {
    QSizeF body; ///< the printable area, in points
    std::vector<std::vector<PrintBlock>> pages;
};

/// Lays the unchecked items out on pages whose printable area is `body` points.
PrintLayout layoutForPrint(const ExportedList& list, QSizeF body);

/// Paints one page with the painter's units in points and its origin at the
/// top left of the printable area: black on white, whatever the app's colours.
void paintPrintPage(QPainter& painter, const PrintLayout& layout, int page);

/// Prints every page on a printer or PDF writer, laid out for its page layout.
/// False when painting could not start.
bool printList(const ExportedList& list, QPagedPaintDevice& device);

/// One page as an image of the whole sheet at `dpi` (a preview, or a test's look).
QImage renderPrintPage(const PrintLayout& layout, int page, const QPageLayout& pageLayout, double dpi);

/// The page layout the app prints with unless the print dialog changes it:
/// portrait, 15 mm margins.
QPageLayout defaultPrintPageLayout(QPageSize::PageSizeId size);
