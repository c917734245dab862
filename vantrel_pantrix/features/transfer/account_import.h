#pragma once

#include "vantrel_pantrix/features/transfer/account_backup.h"

#include <QCoroTask>

#include <memory>

class OfflineSync;

/// What an import added, for the message that reports it.
struct ImportReport {
    int lists = 0;
    int stores = 0;
    int items = 0;
    /// Lists that could not be made, with the reason.
    QStringList failures;

    /// "Imported 2 lists with 3 stores and 14 items." and the failures after it.
    QString text() const;
};

/// Makes every list of the backup as a new list of the engine's account, with
/// its stores, sections and items, through the engine's ordinary edit
/// commands (so the edits sync as any other). Items keep their notes, store,
/// section and checked state; a checked item's time becomes the import's.
QCoro::Task<ImportReport> importBackup(std::shared_ptr<OfflineSync> engine, AccountBackup backup);
