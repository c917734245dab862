/*
 * Connects the list screen to files and the printer: it takes the screen's current list or its
 * sync, turns that into text, a backup or a print preview, and reports through the screen's
 * messages. Exports build their bytes first and then go through write, which also tells the
 * outcome. An import checks the file and the account before runImport starts, and ends later, when
 * the coroutine resumes. The screen is held weakly, so the methods test it before use.
 */
#include "vantrel_pantrix/features/transfer/list_transfer.h"

#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"
#include "vantrel_pantrix/features/transfer/list_print_layout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWindow>

ListTransfer::ListTransfer(QObject* parent) : QObject(parent) {}

// A running import holds a copy of this flag and learns from it that the object is gone.
ListTransfer::~ListTransfer()
{
    *alive = false;
}

void ListTransfer::setScreen(ListScreenState* screen)
{
    if (screenState == screen)
        return;
    screenState = screen;
    emit screenChanged();
}

void ListTransfer::setListName(const QString& listName)
{
    if (name == listName)
        return;
    name = listName;
    emit screenChanged();
}

QUrl ListTransfer::defaultFolder() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QUrl::fromLocalFile(QDir(documents).exists() ? documents : QDir::homePath());
}

// Gives an empty list while no screen is set. The leading :: reaches the free function, which the
// member exportList would otherwise hide.
ExportedList ListTransfer::exported() const
{
    if (!screenState)
        return {};
    return ::exportList(name, screenState->listId(), screenState->projection(), screenState->savedOrder(),
                      screenState->currentTime());
}

// Characters other than letters, digits, "-" and "_" become spaces, and runs of spaces become one
// hyphen: "Week 12: Milk/Eggs" as csv gives "Week-12-Milk-Eggs.csv". A name with nothing left
// gives "list", and an unknown format ends in ".txt".
QString ListTransfer::suggestedFileName(const QString& format) const
{
    if (format == u"json")
        return QStringLiteral("pantrix-lists.json");
    QString base;
    for (const QChar c : name.trimmed())
        base += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : QChar(u' ');
    base = base.simplified().replace(QLatin1Char(' '), QLatin1Char('-'));
    if (base.isEmpty())
        base = QStringLiteral("list");
    const QString suffix = format == u"markdown" ? QStringLiteral(".md")
                           : format == u"csv"    ? QStringLiteral(".csv")
                                                 : QStringLiteral(".txt");
    return base + suffix;
}

void ListTransfer::tell(const QString& text)
{
    if (screenState)
        screenState->showError(text);
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves an existing file as it was.
bool ListTransfer::write(const QUrl& file, const QByteArray& bytes)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    QSaveFile out(path);
    if (path.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        tell(QStringLiteral("The file could not be written: ") + (out.errorString().isEmpty() ? path : out.errorString()));
        return false;
    }
    tell(QStringLiteral("Saved ") + QFileInfo(path).fileName());
    return true;
}

bool ListTransfer::exportList(const QString& format, const QUrl& file)
{
    if (!screenState || !screenState->sync())
        return false;
    const ExportedList list = exported();
    QString text;
    if (format == u"text")
        text = toPlainText(list);
    else if (format == u"markdown")
        text = toMarkdown(list);
    else if (format == u"csv")
        text = toCsv(list);
    else
        return false;
    return write(file, text.toUtf8());
}

bool ListTransfer::exportAccount(const QUrl& file)
{
    if (!screenState || !screenState->sync())
        return false;
    return write(file, AccountBackup::of(*screenState->sync()).toFile(screenState->currentTime()));
}

// Only one import runs at a time; a call during another returns silently. Reading and parsing
// finish here, so a bad file is reported before importing turns true.
void ListTransfer::importAccount(const QUrl& file)
{
    if (!screenState || !screenState->sync() || importRunning)
        return;
    QFile in(file.isLocalFile() ? file.toLocalFile() : file.toString());
    if (!in.open(QIODevice::ReadOnly)) {
        tell(QStringLiteral("The file could not be read: ") + in.errorString());
        return;
    }
    if (screenState->sync()->isGuest()) {
        tell(QStringLiteral("Sign in to import lists. A guest keeps one list on this device."));
        return;
    }
    AccountBackup backup;
    try {
        backup = AccountBackup::fromFile(in.readAll());
    } catch (const std::exception& error) {
        tell(QStringLiteral("The file is not a list export of this app."));
        return;
    }
    runImport(std::move(backup));
}

// The backup is taken by value because the coroutine outlives the call. The flag is copied before
// co_await, since after it this object may be destroyed and its members must not be touched until
// the copy has been checked. The screen may be gone too: then tell does nothing, but imported is
// still emitted.
QCoro::Task<> ListTransfer::runImport(AccountBackup backup)
{
    importRunning = true;
    emit importingChanged();
    const std::shared_ptr<bool> stillAlive = alive;
    const ImportReport report = co_await importBackup(screenState->sync()->shared_from_this(), std::move(backup));
    if (!*stillAlive)
        co_return;
    importRunning = false;
    emit importingChanged();
    tell(report.text());
    emit imported(report.text());
}

void ListTransfer::print(QObject* window)
{
    if (!screenState || !screenState->sync())
        return;
    // The preview and the print dialog are widgets: they need the app to run a
    // QApplication (the host does). They are made only when asked for.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        tell(QStringLiteral("Printing is not available here."));
        return;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer->setDocName(name);
    auto* dialog = new QPrintPreviewDialog(printer.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Print ") + name);
    // A copy taken once: the preview asks for painting again when its page settings change, and
    // lays out these same items for the new page even if the list has changed meanwhile.
    const ExportedList list = exported();
    connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
            [list](QPrinter* target) { printList(list, *target); });
    // The printer lives as long as the dialog that prints on it.
    connect(dialog, &QObject::destroyed, [printer] {});
    if (auto* parent = qobject_cast<QWindow*>(window)) {
        // Forces the native window into being; before that windowHandle returns null and there is
        // nothing to set the parent on.
        dialog->winId();
        if (QWindow* own = dialog->windowHandle())
            own->setTransientParent(parent);
        // The keyboard goes back to the list once the preview closes, also
        // where no window manager hands it back.
        connect(dialog, &QDialog::finished, parent, [parent] { parent->requestActivate(); });
    }
    dialog->resize(900, 700);
    dialog->open();
}
