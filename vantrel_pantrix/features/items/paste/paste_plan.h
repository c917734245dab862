#pragma once

#include "vantrel_pantrix/features/items/paste/pasted_lines.h"
#include "vantrel_pantrix/features/items/screen/add_field.h"

#include <QSet>

#include <functional>

/// One pasted line as it would be added: the add field's name, section and
/// store for its text, and whether it is offered ticked.
struct PasteRow {
    /// Why a line is left out by default.
    enum class Reason {
        None,
        OnList,      ///< an unchecked item of that name is on the list
        PastedTwice, ///< an earlier line adds the same name
        Ticked,      ///< ticked in the text ("[x] ")
        TooLong,     ///< longer than an item name or note may be (cannot be added)
    };

    PastedLine line;
    AddRequest request;              ///< name and section as added; the store as chosen
    std::optional<QString> notes;    ///< the line's quantity
    QString storeName;               ///< where it lands ("Grocery" when the list has no store yet)
    Reason reason = Reason::None;
    bool included = true;

    bool canInclude() const { return reason != Reason::TooLong; }
    bool operator==(const PasteRow&) const = default;
};

/// What a paste plan reads of the list.
struct PasteContext {
    /// What the add field adds for a text (`AddFieldPanel::requestFor`).
    std::function<AddRequest(const QString& text)> requestFor;
    /// The lower-cased names of the list's unchecked items.
    QSet<QString> uncheckedNames;
    /// The store an add without a known store goes to, and its name; none when
    /// the list has no store yet.
    std::optional<QString> defaultStoreId;
    /// The name of a store of the list; empty when it is not one.
    std::function<QString(const QString& storeId)> storeNameOf;
};

/// The name of the store the first add makes on a list without stores.
inline const QString firstStoreName = QStringLiteral("Grocery");

/// Most lines one paste offers.
inline constexpr qsizetype maxPastedLines = 1000;

/// The rows offered for the lines: every line gets the add field's name, section
/// and store; lines whose name is on the list unchecked, or came earlier in the
/// paste, and lines ticked in the text, start left out.
QList<PasteRow> planPaste(const QList<PastedLine>& lines, const PasteContext& context);

/// The text under a row's name: store and section, then the notes, joined by " · ".
QString placeOf(const PasteRow& row);
/// Why a row starts left out (empty for none).
QString reasonText(PasteRow::Reason reason);

/// The limit message when the included rows do not fit under 1000 unchecked
/// items (`room` more fit); empty when they fit.
QString limitMessage(int included, int room);
