#pragma once

#include "vantrel_pantrix/features/transfer/account_import.h"
#include "vantrel_pantrix/features/transfer/list_export.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ListScreenState;
Q_MOC_INCLUDE("vantrel_pantrix/features/items/screen/list_screen.h")

/// The list screen's print, export and import: it lays the screen's list out,
/// writes the files the view's file dialogs chose, and reports how it went
/// through the screen's messages.
class ListTransfer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ListScreenState* screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString listName READ listName WRITE setListName NOTIFY screenChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(QUrl defaultFolder READ defaultFolder CONSTANT)

public:
    explicit ListTransfer(QObject* parent = nullptr);
    ~ListTransfer() override;

    ListScreenState* screen() const { return screenState; }
    void setScreen(ListScreenState* screen);
    QString listName() const { return name; }
    void setListName(const QString& listName);
    bool importing() const { return importRunning; }
    /// Where the file dialogs start: the user's documents folder.
    QUrl defaultFolder() const;

    /// The list as the screen shows it, nothing collapsed.
    ExportedList exported() const;

    /// A file name to offer for a format ("text", "markdown", "csv", "json").
    Q_INVOKABLE QString suggestedFileName(const QString& format) const;
    /// Writes the list as "text", "markdown" or "csv"; false (with a message) when it could not.
    Q_INVOKABLE bool exportList(const QString& format, const QUrl& file);
    /// Writes every list of the account as one JSON file.
    Q_INVOKABLE bool exportAccount(const QUrl& file);
    /// Reads an account export and makes its lists; the result comes as a message.
    Q_INVOKABLE void importAccount(const QUrl& file);
    /// Opens the print preview, from which the platform's print dialog prints.
    /// `window` is the window the preview belongs to.
    Q_INVOKABLE void print(QObject* window);

signals:
    void screenChanged();
    void importingChanged();
    /// An import ended with this report (also shown as a message).
    void imported(const QString& report);

private:
    bool write(const QUrl& file, const QByteArray& bytes);
    void tell(const QString& text);
    QCoro::Task<> runImport(AccountBackup backup);

    QPointer<ListScreenState> screenState;
    QString name;
    bool importRunning = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
